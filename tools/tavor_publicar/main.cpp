// tavor_publicar: packs a program into a release archive, signs it when given
// a key, and registers it in the database of the TAVOR_CLIENTE.INI beside the
// tool; or makes a pair of signing keys.
#include "TPublicador.h"
#include "platform/RaizFirebird.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication aplicacao(argc, argv);
    QTextStream saida(stdout);
    QTextStream erros(stderr);
    PreparaRaizFirebird(QCoreApplication::applicationDirPath());
    const int codigo = TPublicador(saida, erros).Executa(aplicacao.arguments().mid(1));
    saida.flush();
    erros.flush();
    return codigo;
}
