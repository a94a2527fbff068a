// tavor_mesa: issue, list, call, attend, finish, skip, release and delete
// tickets from the command line, on the database of TAVOR_CLIENTE.INI beside
// the program.
#include "TMesa.h"
#include "data/udmDMClient.h"
#include "data/ufrmDMServer.h"
#include "data/untFirebird.h"
#include "data/untSQLConnection.h"
#include "diagnostics/ufrmMensagem.h"
#include "platform/RaizFirebird.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication aplicacao(argc, argv);
    QTextStream saida(stdout);
    QTextStream erros(stderr);
    const QStringList argumentos = aplicacao.arguments().mid(1);
    if (int codigo = 0; TMesa::TrataAjuda(argumentos, saida, erros, codigo))
        return codigo;

    PreparaRaizFirebird(QCoreApplication::applicationDirPath());
    // No windows here: messages go to standard error.
    DefineInterceptadorMensagem([&erros](const TMensagemExibida& p_Mensagem) {
        QString texto = p_Mensagem.Mensagem;
        texto.replace("\r\n", "\n");
        erros << "tavor_mesa: " << texto << "\n";
        erros.flush();
        return 1;
    });
    TDMServer servidor;
    TDMClient cliente;
    gv_LocalConnection = &servidor.LocalConnectionCS;
    gv_BancoDados = "CARREGAR";
    if (!TFirebird::CriaConexao(servidor.SQLConnectionServer, "ISO8859_1", false, QString(), true)) {
        erros << "tavor_mesa: the database cannot be reached\n";
        return 1;
    }
    return TMesa(servidor, cliente, saida, erros).Executa(argumentos);
}
