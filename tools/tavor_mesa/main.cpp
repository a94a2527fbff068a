// tavor_mesa: issue, list, call, attend, finish, skip, release and delete
// tickets from the command line, on the database of TAVOR_CLIENTE.INI beside
// the program.
#include "TMesa.h"
#include "TPaineis.h"
#include "data/udmDMClient.h"
#include "data/ufrmDMServer.h"
#include "data/untFirebird.h"
#include "data/untSQLConnection.h"
#include "diagnostics/untMensagem.h"
#include "platform/RaizFirebird.h"

#include <QCoreApplication>
#include <QScopeGuard>

namespace {

class TRelatorErroPadrao : public TRelatorMensagens
{
public:
    explicit TRelatorErroPadrao(QTextStream& p_Erros) : FErros(p_Erros) {}
    TRespostaMensagem Exibe(const TMensagem& p_Mensagem) override
    {
        QString texto = p_Mensagem.TextoComDetalhes();
        texto.replace("\r\n", "\n");
        FErros << "tavor_mesa: " << texto << "\n";
        FErros.flush();
        ++FRelatados;
        return RespostaSemInterface(p_Mensagem.Tipo.Botoes);
    }
    int Relatados() const { return FRelatados; }

private:
    QTextStream& FErros;
    int FRelatados = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication aplicacao(argc, argv);
    QTextStream saida(stdout);
    QTextStream erros(stderr);
    const QStringList argumentos = aplicacao.arguments().mid(1);
    // The screens' command (TPaineis) beside the desks' ones.
    const bool paineis = argumentos.value(0) == TPaineis::Comando;
    if (int codigo = 0; paineis ? TPaineis::TrataAjuda(argumentos.mid(1), saida, codigo)
                                : TMesa::TrataAjuda(argumentos, saida, erros, codigo)) {
        if (argumentos.value(0, "--help") == "--help")
            saida << "\n" << TPaineis::Ajuda();
        return codigo;
    }

    if (const QString aviso = PreparaRaizFirebird(QCoreApplication::applicationDirPath()); !aviso.isEmpty())
        erros << "tavor_mesa: " << aviso << "\n";
    // No windows here: messages go to standard error, and any failure
    // reported makes the command fail.
    TRelatorErroPadrao relator(erros);
    DefineRelatorMensagens(&relator);
    const auto restaura = qScopeGuard([] { DefineRelatorMensagens(nullptr); });
    TDMServer servidor;
    TDMClient cliente; // the process-wide date and number formats
    gv_LocalConnection = &servidor.LocalConnectionCS;
    gv_BancoDados = "CARREGAR";
    try {
        if (!TFirebird::CriaConexao(servidor.SQLConnectionServer, "ISO8859_1", false, QString(), true)) {
            erros << "tavor_mesa: não foi possível acessar o banco de dados\n";
            return 1;
        }
    } catch (const ESemArquivoConexao&) {
        return 1; // the reporter has said why
    }
    const int codigo = paineis ? TPaineis(servidor.SQLConnectionServer, saida, erros).Executa(argumentos.mid(1))
                               : TMesa(servidor, saida, erros).Executa(argumentos);
    return codigo == 0 && relator.Relatados() > 0 ? 1 : codigo;
}
