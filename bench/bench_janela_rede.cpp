// How long the window thread stalls while the network goes silent.
//
// The real main window, offscreen, in this process, on the private test
// server through the tests' relay (tests/exibicao/proxy_tcp.py), with a
// deadline of 3 s on every database call. At each moment the relay silences
// the connections open then (new ones get through): idle, a query on its
// way, the day end, the settings dialog opening, the close. A timer on the
// window thread beats every 20 ms; its longest gap from the silence until
// the fault is over (the deadline passed; at the day end and the close, the
// window gone) is the stall. The goal is under 100 ms. Also printed: from the
// silence to the next call on screen, through a new connection, and, at the
// day end and the close, how long the window's destruction took once its
// event loop was over (the process's end).
//
// Needs the private server's variables (scripts/servidor_firebird.sh writes
// them to PASTA/ambiente).
//
// Usage: bench_janela_rede [--repeticoes N]
#include "ArgumentosBench.h"
#include "comum/AplicacaoTeste.h"
#include "comum/CenarioRedeSilenciosa.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <vector>

std::atomic<int> EncerramentosNoLaco{0};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("FIREBIRD", TAVOR_RAIZ_FIREBIRD_TESTE);
    QDir().mkpath(TAVOR_TRAVAS_TESTE);
    qputenv("FIREBIRD_LOCK", TAVOR_TRAVAS_TESTE);
    QTemporaryDir execucao; // the restart scripts and the single-instance lock
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(execucao.path()));
    // A restart the window asks for (day end, lost connection) is counted, as in the tests.
    TAplicacaoTeste aplicacao(argc, argv);
    const TArgumentosBench argumentos(argc, argv, {"--repeticoes"},
                                      "Usage: bench_janela_rede [--repeticoes N]\n"
                                      "  --repeticoes N  runs of each fault (default 3)");
    if (!BancoTeste::ServidorDisponivel()) {
        std::fprintf(stderr, "The private Firebird server's variables are not set (scripts/servidor_firebird.sh).\n");
        return 1;
    }
    const int repeticoes = std::max(1, argumentos.Valor("--repeticoes", "3").toInt());
    std::printf("%-28s %14s %14s %18s %16s\n", "silence", "stall max ms", "stall avg ms", "next call max ms",
                "end max ms");
    bool falhou = false;
    for (TMomentoSilencio momento : {TMomentoSilencio::Ocioso, TMomentoSilencio::Consulta,
                                     TMomentoSilencio::FimDoDia, TMomentoSilencio::Configuracoes,
                                     TMomentoSilencio::Fechamento, TMomentoSilencio::Partida}) {
        qint64 maior = 0;
        qint64 soma = 0;
        qint64 chamada = 0;
        qint64 fim = -1;
        for (int i = 0; i < repeticoes; ++i) {
            TCenarioRedeSilenciosa cenario;
            if (!cenario.Prepara()) {
                std::fprintf(stderr, "%s: %s\n", NomeMomento(momento), qPrintable(cenario.Erro));
                return 1;
            }
            const TResultadoSilencio resultado = cenario.Executa(momento);
            if (!cenario.Erro.isEmpty() || resultado.ChamadaMs < 0)
                falhou = true;
            // A start that gives up ends without another beat: its last gap counts.
            const qint64 lacuna = momento == TMomentoSilencio::Partida
                                      ? std::max(resultado.MaiorLacunaMs, resultado.LacunaAteOFimMs)
                                      : resultado.MaiorLacunaMs;
            maior = std::max(maior, lacuna);
            soma += lacuna;
            chamada = std::max(chamada, resultado.ChamadaMs);
            fim = std::max(fim, resultado.FimMs);
        }
        std::printf("%-28s %14lld %14lld %18lld %16s\n", NomeMomento(momento), static_cast<long long>(maior),
                    static_cast<long long>(soma / repeticoes), static_cast<long long>(chamada),
                    fim < 0 ? "-" : qPrintable(QString::number(fim)));
        std::fflush(stdout);
    }
    if (falhou)
        std::printf("some runs did not show the next call (or could not be set up)\n");
    return falhou ? 1 : 0;
}
