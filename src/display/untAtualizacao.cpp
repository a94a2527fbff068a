/*
 * Runs the version check at the first show and the confirmation a new program gives.
 * LeVersaoRegistrada reads the registered version and turns ordinary read errors into a
 * FalhaLeitura text; AtualizaSeHouverNovaVersao first reports any reversal the replacement script
 * marked, then logs, compares and skips a refused version before opening the update window through
 * AtualizaVersao. ConfirmaAtualizacao runs apart from these, when a started copy finds the
 * confirmation variable set.
 */
#include "untAtualizacao.h"

#include "ufrmAtualizaModulo.h"
#include "untRegistroAtualizacao.h"
#include "update/untLiberacao.h"
#include "update/untSubstituicao.h"
#include "update/untVersao.h"
#include "data/udmDMClient.h"
#include "data/untInfoConexao.h"
#include "diagnostics/untErros_E_Excecoes.h"
#include "diagnostics/untLog.h"
#include "platform/Sistema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The replacement script leaves a mark when it had to put the old program
// back; this start then says so and leaves that release alone until the next
// start.
void InformaReversao(const TNomesAtualizacao& p_Nomes)
{
    QFile marca(p_Nomes.PastaTemp + p_Nomes.MarcaReversao);
    // No mark file, or one that cannot be opened, means there is no reversal to report.
    if (!marca.open(QIODevice::ReadOnly))
        return;
    // At most 100 bytes are read, trimmed, as the failed version's text.
    const QString versao = QString::fromUtf8(marca.read(100)).trimmed();
    marca.close();
    // Removed so that the next start does not report the same reversal again.
    marca.remove();
    RegistraAtualizacao("Atualização revertida: a versão " + versao
                        + " falhou antes de mostrar a primeira tela e a versão anterior voltou a ser usada");
}

} // namespace

void ConfirmaAtualizacao()
{
    // An empty variable means no replacement is waiting for this copy's confirmation.
    const QString arquivo = qEnvironmentVariable(VariavelConfirmacao);
    if (arquivo.isEmpty())
        return;
    // Once; and copies this one starts later are not the new program on trial.
    qunsetenv(VariavelConfirmacao);
    QFile confirmacao(arquivo);
    // NewOnly makes the open fail when the file already exists, so a confirmation is never
    // rewritten or logged twice.
    if (confirmacao.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner))
        RegistraAtualizacao("Atualização confirmada: a versão " + TInfoConexao::GetInstance().VersaoSistema
                            + " mostrou a sua primeira tela");
}

bool AtualizaVersao(const QString& p_NomeExecutavel, const QString& p_VersaoAtual, const QString& p_NovaVersao)
{
    TFrmAtualizaModulo janela;
    janela.MostraVersoes(QFileInfo(p_NomeExecutavel).fileName(), p_VersaoAtual, p_NovaVersao);
    janela.exec();
    return janela.SubstituicaoIniciada();
}

bool AtualizaSeHouverNovaVersao(TDMClient& p_DMClient)
{
    return AtualizaSeHouverNovaVersao(LeVersaoRegistrada(p_DMClient));
}

TVersaoRegistrada LeVersaoRegistrada(TDMClient& p_DMClient)
{
    TVersaoRegistrada lida;
    try {
        lida.Versao = p_DMClient.RetornaUltimaVersaoModulo(TInfoConexao::GetInstance().NomeExecutavel);
    } catch (const std::exception& e) {
        // Exceptions that Classifica recognises (such as a lost connection) travel on; any other
        // becomes FalhaLeitura and the check is skipped.
        if (TErros_E_Excecoes::Classifica(e) != TCasoExcecao::Nenhum)
            throw;
        lida.FalhaLeitura = QString::fromUtf8(e.what());
    }
    return lida;
}

bool AtualizaSeHouverNovaVersao(const TVersaoRegistrada& p_Registrada,
                                const std::function<void(const QString&)>& p_AoAtualizar)
{
    const TInfoConexao& info = TInfoConexao::GetInstance();
    const TNomesAtualizacao nomes = TNomesAtualizacao::De(TSistema::Instancia().CaminhoExecutavel());
    // Called before the read failure is looked at, so a reversal is reported even when the read
    // failed.
    InformaReversao(nomes);
    if (!p_Registrada.FalhaLeitura.isEmpty()) {
        AvisaAtualizacaoNaoRealizada("a versão registrada não pôde ser lida: " + p_Registrada.FalhaLeitura);
        return false;
    }
    const QString& registrada = p_Registrada.Versao;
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
    // A newer version that matches the refused one is not offered again.
    if (registrada == VersaoRecusada(nomes)) {
        RegistraAtualizacao("Atualização não realizada: a versão " + registrada
                            + " já foi recusada; espera-se o registro de uma versão mais nova");
        return false;
    }
    GravaLog("Acesso ao sistema: FrmPrincipal.FormShow (Existe atualização de versão)", info.LogAtivo);
    if (p_AoAtualizar)
        p_AoAtualizar(registrada);
    // True here means the replacement started and the caller must end the program.
    return AtualizaVersao(TSistema::Instancia().CaminhoExecutavel(), info.VersaoSistema, registrada);
}
