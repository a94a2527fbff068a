// The called-ticket display: one copy per workstation, full screen.
#include "TAplicacao.h"
#include "ufrmPrincipal.h"
#include "data/untSQLConnection.h"
#include "platform/InstanciaUnica.h"
#include "platform/RaizFirebird.h"
#include "diagnostics/ufrmMensagem.h"
#include "diagnostics/untLog.h"
#include "platform/InterfaceGrafica.h"

int main(int argc, char** argv)
{
    TAplicacao aplicacao(argc, argv);
    TInstanciaUnica instancia("{TAVORMONIORSENHA0AEEEBCD-2742-4336-82C1-8B8423726F98}");
    if (instancia.AvisaOutraInstancia())
        return 0;
    instancia.Escuta();
    PreparaRaizFirebird(QCoreApplication::applicationDirPath());
    EncerraAplicacaoAoSinal();

    InstalaJanelaMensagens();
    DefineFonteImpressoraPadrao(NomeImpressoraPadrao);
    TFrmPrincipal janela;
    aplicacao.DefineManipulador(&janela.Excecoes());
    QObject::connect(&instancia, &TInstanciaUnica::OutraInstanciaIniciada, &janela, &TFrmPrincipal::RestauraJanela);
    janela.show();
    const int codigo = aplicacao.exec();
    aplicacao.DefineManipulador(nullptr);
    return codigo;
}
