// A release that does not stay up: it carries a version marker (so that it
// can be published) and crashes at once.
#include "update/untVersao.h"

#include <cstdlib>

int main()
{
    if (MarcadorVersao()[0] != '\0')
        std::abort();
    return 1;
}
