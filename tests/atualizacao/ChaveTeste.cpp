// This test program's own update key pair, made when it starts: the windows
// it opens take its public half for the built-in key, and the tests sign
// releases with the secret half.
#include "ChaveTeste.h"

const TParChaves& ParChavesTeste()
{
    static const TParChaves par = GeraParChaves();
    return par;
}

QByteArray ChavePublicaAtualizacao()
{
    return ParChavesTeste().Publica;
}
