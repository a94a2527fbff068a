// The called-ticket display: one copy per workstation, full screen.
#include "TAplicacao.h"
#include "ufrmPrincipal.h"
#include "data/untSQLConnection.h"
#include "platform/InstanciaUnica.h"
#include "platform/PastaDados.h"
#include "platform/RaizFirebird.h"
#include "platform/SinaisEncerramento.h"
#include "diagnostics/ufrmMensagem.h"
#include "diagnostics/untLog.h"
#include "platform/InterfaceGrafica.h"
#include "support/untDadosSuporte.h"

#include <cstdio>

namespace {

// A fault of the installation, found before any window: on standard error and
// in the log.
void AvisaInstalacao(const QString& p_Aviso)
{
    if (p_Aviso.isEmpty())
        return;
    std::fprintf(stderr, "tavor_monitor_senha: %s\n", qPrintable(p_Aviso));
    try {
        GravaLog(p_Aviso, "S");
    } catch (const std::exception&) {
        // Standard error has it.
    }
}

} // namespace

int main(int argc, char** argv)
{
    TAplicacao aplicacao(argc, argv);
    TInstanciaUnica instancia("{TAVORMONIORSENHA0AEEEBCD-2742-4336-82C1-8B8423726F98}");
    if (instancia.AvisaOutraInstancia())
        return 0;
    instancia.Escuta();
    AvisaInstalacao(PreparaPastaDados(QCoreApplication::applicationDirPath()));
    AvisaInstalacao(instancia.Aviso());
    AvisaInstalacao(PreparaRaizFirebird(QCoreApplication::applicationDirPath()));
    // After the Firebird library set up its own handlers: ours answer the
    // signals, and its shutdown callback hands them over too.
    EncerraAplicacaoAoSinal();
    SinaisEncerramento::Instala([] {
        try {
            GravaLog("Encerramento pedido por sinal", "S");
        } catch (const std::exception&) {
            // Standard error has it.
        }
    });

    InstalaMensagensDaExibicao();
    InstalaDadosSuporte();
    DefineFonteImpressoraPadrao(NomeImpressoraPadrao);
    TFrmPrincipal janela;
    aplicacao.DefineManipulador(&janela.Excecoes());
    QObject::connect(&instancia, &TInstanciaUnica::OutraInstanciaIniciada, &janela, &TFrmPrincipal::RestauraJanela);
    janela.show();
    const int codigo = aplicacao.exec();
    aplicacao.DefineManipulador(nullptr);
    return codigo;
}
