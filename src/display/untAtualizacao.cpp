#include "untAtualizacao.h"

#include "ufrmAtualizaModulo.h"
#include "untRegistroAtualizacao.h"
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
bool AtualizacaoRevertida()
{
    const TNomesAtualizacao nomes = TNomesAtualizacao::De(TSistema::Instancia().CaminhoExecutavel());
    QFile marca(nomes.PastaTemp + nomes.MarcaReversao);
    if (!marca.open(QIODevice::ReadOnly))
        return false;
    const QString versao = QString::fromUtf8(marca.read(100)).trimmed();
    marca.close();
    marca.remove();
    QDir().rmdir(nomes.PastaTemp);
    RegistraAtualizacao("Atualização revertida: a versão " + versao
                        + " terminou logo depois de iniciada e a versão anterior voltou a ser usada");
    return true;
}

} // namespace

bool AtualizaVersao(const QString& p_NomeExecutavel, const QString& p_VersaoAtual, const QString& p_NovaVersao)
{
    TFrmAtualizaModulo janela;
    janela.MostraVersoes(QFileInfo(p_NomeExecutavel).fileName(), p_VersaoAtual, p_NovaVersao);
    janela.exec();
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
