// Run once at configure time when the build machine has no update key pair:
// writes it where the build and the release tool look for it.
#include "update/untAssinatura.cpp"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    QString erro;
    if (!GravaParChaves(QString::fromLocal8Bit(argv[1]), GeraParChaves(), erro)) {
        std::fprintf(stderr, "%s\n", erro.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
