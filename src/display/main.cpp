// The called-ticket display: one copy per workstation, full screen.
#include "TAplicacao.h"
#include "platform/TrabalhoAParte.h"
#include "ufrmPrincipal.h"
#include "data/untSQLConnection.h"
#include "MarcaPassos.h"
#include "platform/InstanciaUnica.h"
#include "platform/ScriptPrivado.h"
#include "platform/TentativasPartida.h"
#include "platform/PastaDados.h"
#include "platform/RaizFirebird.h"
#include "platform/SinaisEncerramento.h"
#include "platform/Sistema.h"
#include "diagnostics/ufrmMensagem.h"
#include "diagnostics/untLog.h"
#include "diagnostics/untMotivoEncerramento.h"
#include "platform/InterfaceGrafica.h"
#include "support/untDadosSuporte.h"

#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <string_view>

namespace {

// Well inside the session's 30 s of silence before it ends a display.
constexpr int IntervaloVidaMs = 2000;
// How long the end lets the connections' ends run on their own threads.
constexpr int EsperaFimAParteMs = 1500;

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

constexpr char Uso[] =
    "Uso: tavor_monitor_senha [--help | --version]\n"
    "\n"
    "O painel da sala de espera: mostra em tela cheia a senha chamada, a mesa, as\n"
    "chamadas anteriores, a data e a hora, lendo o banco de dados indicado no\n"
    "TAVOR_CLIENTE.INI da pasta de dados (ou ao lado do programa).\n"
    "\n"
    "  --help     mostra esta ajuda e termina\n"
    "  --version  mostra a versão e termina\n";

// --help and --version are answered before anything else: no display server,
// no window, no data folder, no database.
std::optional<int> RespondeOpcoes(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view opcao = argv[i];
        if (opcao == "--help" || opcao == "-h") {
            std::fputs(Uso, stdout);
            return 0;
        }
        if (opcao == "--version") {
            std::printf("tavor_monitor_senha %s\n", TAVOR_VERSAO);
            return 0;
        }
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> codigo = RespondeOpcoes(argc, argv))
        return *codigo;
    // Taken out of the environment before any thread runs.
    TentativasPartida::Atual();
    // Decided first: a copy still connecting holds the lock as well.
    TInstanciaUnica instancia("{TAVORMONIORSENHA0AEEEBCD-2742-4336-82C1-8B8423726F98}", NomeTravaExibicao);
    if (!instancia.Obtem()) {
        QCoreApplication avisa(argc, argv);
        instancia.PedeParaMostrar();
        return 0;
    }
    TAplicacao aplicacao(argc, argv);
    // Its path is read now, while the file is still the one that runs.
    TSistema::Instancia().CaminhoExecutavel();
    instancia.Escuta();
    // The window thread's sign of life, which the kiosk session watches.
    QTimer vida;
    QObject::connect(&vida, &QTimer::timeout, &instancia, &TInstanciaUnica::MarcaVida);
    vida.start(IntervaloVidaMs);
    AvisaInstalacao(PreparaPastaDados(QCoreApplication::applicationDirPath()));
    AvisaInstalacao(instancia.Aviso());
    if (!instancia.CaminhoTrava().isEmpty())
        RegistraMotivoEncerramentoAnterior(QFileInfo(instancia.CaminhoTrava()).absolutePath());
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
    int codigo = 0;
    {
        TFrmPrincipal janela;
        aplicacao.DefineManipulador(&janela.Excecoes());
        QObject::connect(&instancia, &TInstanciaUnica::OutraInstanciaIniciada, &janela,
                         &TFrmPrincipal::RestauraJanela);
        MarcaQuadros(janela);
        // A copy that follows failed starts waits first, showing that it has
        // no connection; one that reached the calls lets the next start at once.
        janela.Ciclo().DefineEsperaInicial(TentativasPartida::EsperaAntes(TentativasPartida::Atual()));
        QObject::connect(&janela.Ciclo(), &TCicloPainel::PrimeiraExibicao, &janela,
                         [] { TentativasPartida::MarcaPartidaBemSucedida(); });
        janela.show();
        codigo = aplicacao.exec();
        aplicacao.DefineManipulador(nullptr);
    }
    // The connections' ends, handed to threads of their own, get a moment to
    // finish in order. Then the process ends without its teardown, as a
    // signal's limit does: a thread still at its database work (held by a
    // silent network) or the Firebird library's own, unloading its engine,
    // must not meet the unloading of the process's libraries.
    EsperaTrabalhoAParte(EsperaFimAParteMs);
    std::fflush(nullptr);
    TSistema::Instancia().EncerraProcesso(codigo);
    return codigo;
}
