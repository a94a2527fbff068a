// The window thread never waits on the network: the real main window on the
// private server, through a relay that silences the connections open at one
// moment (idle, a query on its way, the day end, the settings dialog
// opening, the close), or every connection from before a new copy starts.
// The window thread answers all along, and the next call reaches the screen
// through a new connection.
#include "comum/CenarioRedeSilenciosa.h"

#include <gtest/gtest.h>

namespace {

// Far above a frame: a thread that waited on a call past its deadline (3 s)
// is seen at once.
constexpr qint64 LacunaMaximaMs = 200;

} // namespace

TEST(JanelaSemEsperaServidor, RedeSilenciosaEmCadaMomento)
{
    if (!BancoTeste::ServidorDisponivel())
        GTEST_SKIP() << "The private Firebird server was not started (run the test script).";
    for (TMomentoSilencio momento : {TMomentoSilencio::Ocioso, TMomentoSilencio::Consulta,
                                     TMomentoSilencio::FimDoDia, TMomentoSilencio::Configuracoes,
                                     TMomentoSilencio::Fechamento, TMomentoSilencio::Partida}) {
        SCOPED_TRACE(NomeMomento(momento));
        TCenarioRedeSilenciosa cenario;
        ASSERT_TRUE(cenario.Prepara()) << cenario.Erro.toStdString();
        const TResultadoSilencio resultado = cenario.Executa(momento);
        ASSERT_TRUE(cenario.Erro.isEmpty()) << cenario.Erro.toStdString();
        EXPECT_GE(resultado.MaiorLacunaMs, 0);
        EXPECT_LE(resultado.MaiorLacunaMs, LacunaMaximaMs) << "the window thread stopped answering";
        EXPECT_GE(resultado.ChamadaMs, 0) << "the next call was not shown";
        switch (momento) {
        case TMomentoSilencio::Configuracoes:
            EXPECT_TRUE(resultado.DialogoCarregando) << "the dialog opened with its types already read";
            EXPECT_TRUE(resultado.DialogoCarregou) << "the types did not come through a new connection";
            break;
        case TMomentoSilencio::Partida:
            EXPECT_TRUE(resultado.ProgramaEncerrado) << "the failed start did not restart";
            // Its reads wait apart: the window answered up to the restart.
            EXPECT_LE(resultado.LacunaAteOFimMs, LacunaMaximaMs) << "the start held the window thread";
            break;
        case TMomentoSilencio::FimDoDia:
        case TMomentoSilencio::Fechamento:
            EXPECT_TRUE(resultado.ProgramaEncerrado);
            // Its connections' ends are handed over, not waited for: a wait
            // on the silence would last the whole deadline.
            EXPECT_LT(resultado.FimMs, TCenarioRedeSilenciosa::PrazoS * 1000)
                << "the window's end waited on the silent network";
            break;
        default:
            break;
        }
    }
}
