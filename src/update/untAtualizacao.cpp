/*
 * Runs the update check made at start. A rollback mark left by the replacement script ends the
 * check at once. Otherwise the registered version is read through the database client and compared
 * with the running one, and a newer one opens the update window. Failures that let the program go
 * on are reported through AvisaAtualizacaoNaoRealizada, which logs them and shows a message that
 * closes by itself. The result tells the caller whether the replacement started and the program
 * must end.
 */
#include "untAtualizacao.h"

#include "ufrmAtualizaModulo.h"
#include "untSubstituicao.h"
#include "untVersao.h"
#include "data/udmDMClient.h"
#include "data/untInfoConexao.h"
#include "diagnostics/untErros_E_Excecoes.h"
#include "diagnostics/untLog.h"
#include "diagnostics/untMensagem.h"
#include "platform/Sistema.h"
#include "platform/Vcl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The time handed to ExibeMensagem for the notice that closes by itself.
constexpr int EsperaAvisoMs = 8000;

// The replacement script leaves a mark when it had to put the old program
// back; this start then says so and leaves that release alone until the next
// start.
bool AtualizacaoRevertida()
{
    const TNomesAtualizacao nomes = TNomesAtualizacao::De(TSistema::Instancia().CaminhoExecutavel());
    QFile marca(nomes.PastaTemp + nomes.MarcaReversao);
    if (!marca.open(QIODevice::ReadOnly))
        return false;
    // At most 100 bytes of the mark are read and trimmed of the newline, giving the version named
    // in the log.
    const QString versao = QString::fromUtf8(marca.read(100)).trimmed();
    marca.close();
    marca.remove();
    // rmdir removes only an empty folder, so TEMP stays when other files remain in it.
    QDir().rmdir(nomes.PastaTemp);
    RegistraAtualizacao("Atualização revertida: a versão " + versao
                        + " terminou logo depois de iniciada e a versão anterior voltou a ser usada");
    // True whenever the mark could be opened, so this start skips the update check entirely.
    return true;
}

} // namespace

void RegistraAtualizacao(const QString& p_Linha)
{
    try {
        // Passes a fixed flag where the other GravaLog calls here pass info.LogAtivo.
        GravaLog(p_Linha, "S");
    } catch (const std::exception&) {
        // The display goes on without its log.
    }
}

void AvisaAtualizacaoNaoRealizada(const QString& p_Motivo)
{
    RegistraAtualizacao("Atualização não realizada: " + p_Motivo);
    ExibeMensagem(0,
                  "Não foi possível atualizar o sistema:\r\n" + p_Motivo
                      + "\r\n\r\nO sistema continua na versão atual e tentará de novo no próximo início.",
                  TIconeMensagem::Erro | TBotoesMensagem::Ok, QString(), QString(), EsperaAvisoMs, QStringList(),
                  TBotaoPadrao::Primeiro, true);
}

bool AtualizaVersao(const QString& p_NomeExecutavel, const QString& p_VersaoAtual, const QString& p_NovaVersao)
{
    TFrmAtualizaModulo janela;
    janela.PnlModulo->SetCaption(QFileInfo(p_NomeExecutavel).fileName());
    janela.PnlVersaoAtual->SetCaption(p_VersaoAtual);
    janela.PnlNovaVersao->SetCaption(p_NovaVersao);
    janela.exec();
    // The window's own dialog result is not used; only whether the replacement started decides
    // whether the program ends.
    return janela.SubstituicaoIniciada();
}

bool AtualizaSeHouverNovaVersao(TDMClient& p_DMClient)
{
    const TInfoConexao& info = TInfoConexao::GetInstance();
    if (AtualizacaoRevertida())
        return false;
    QString registrada;
    try {
        registrada = p_DMClient.RetornaUltimaVersaoModulo(info.NomeExecutavel);
    } catch (const std::exception& e) {
        // Exceptions that TErros_E_Excecoes classifies as a known case are rethrown for the
        // caller; only unclassified ones become a notice.
        if (TErros_E_Excecoes::Classifica(e) != TCasoExcecao::Nenhum)
            throw;
        AvisaAtualizacaoNaoRealizada("a versão registrada não pôde ser lida: " + QString::fromUtf8(e.what()));
        return false;
    }
    GravaLog("Versão em execução: " + info.VersaoSistema + "   Versão registrada: " + registrada, info.LogAtivo);
    bool nova = false;
    try {
        nova = ExisteNovaVersao(info.VersaoSistema, registrada);
    } catch (const EConvertError& e) {
        AvisaAtualizacaoNaoRealizada("a versão registrada " + registrada + " não pode ser comparada com a versão "
                                     + info.VersaoSistema + " (" + e.Message() + ")");
        return false;
    }
    if (!nova)
        return false;
    GravaLog("Acesso ao sistema: FrmPrincipal.FormShow (Existe atualização de versão)", info.LogAtivo);
    return AtualizaVersao(TSistema::Instancia().CaminhoExecutavel(), info.VersaoSistema, registrada);
}
