// A release that does not stay up: it carries a version marker (so that it
// can be published) and ends at once.
#include "update/untVersao.h"

int main()
{
    return MarcadorVersao()[0] == '\0' ? 1 : 0;
}
