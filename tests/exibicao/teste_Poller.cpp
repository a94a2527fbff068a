#include "comum/AmbienteJanela.h"

#include <algorithm>

namespace {

// What the window shows after one display update.
struct TQuadro
{
    QString Senha, Mesa, Banner, Local;
    QString Ult[3], UltMesa[3], UltPref[3];
};

} // namespace

class Poller : public AmbienteJanela
{
protected:
    TQuadro Fotografa() const
    {
        return {Texto("PnlNumeroSenha"), Texto("PnlNumeroMesa"), Texto("PnlPreferencial"), Texto("LblLocal"),
                {Texto("LblUltSenha1"), Texto("LblUltSenha2"), Texto("LblUltSenha3")},
                {Texto("LblUltMesa1"), Texto("LblUltMesa2"), Texto("LblUltMesa3")},
                {Texto("lblpPreferencial1"), Texto("lblpPreferencial2"), Texto("lblpPreferencial3")}};
    }
    // A (preferential, so first) and B called, waits as long as the office
    // says, 30 s per ticket; returns once A is shown.
    void MostraAComPausaLonga()
    {
        (*Sistema)->DivisorEspera = 1;
        Conexao->Executa("UPDATE PARAMETRO_ROZERERO SET TEMPOSENHA = 30");
        Chama(1, "A", 1, 0, 1);
        Chama(2, "B", 2, 1, 2);
        AbreJanela();
        ASSERT_TRUE(EsperaSenha("A-1"));
    }

    // Records every update that shows a ticket, until p_Quantos were seen.
    std::vector<TQuadro> Grava(int p_Quantos)
    {
        std::vector<TQuadro> quadros;
        auto conexao = QObject::connect(Janela.get(), &TFrmPrincipal::TelaAtualizada, Janela.get(), [&] {
            if (!Texto("PnlNumeroSenha").isEmpty())
                quadros.push_back(Fotografa());
        });
        QElapsedTimer relogio;
        relogio.start();
        while (int(quadros.size()) < p_Quantos && relogio.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QObject::disconnect(conexao);
        EXPECT_GE(int(quadros.size()), p_Quantos) << "the display stopped updating";
        while (int(quadros.size()) < p_Quantos)
            quadros.push_back({});
        return quadros;
    }
};

TEST_F(Poller, DuasSenhasAlternamComSomEHistorico)
{
    Chama(1, "A", 7, 0, 1); // preferential, first in each cycle
    Chama(2, "B", 12, 1, 2);
    AbreJanela();
    const auto quadros = Grava(6);
    // Skip to the first A so that the pattern is A, B, A, B...
    const auto primeiroA =
        std::find_if(quadros.begin(), quadros.end(), [](const TQuadro& p_Quadro) { return p_Quadro.Senha == "A-7"; });
    ASSERT_NE(primeiroA, quadros.end()) << "A-7 never shown";
    const size_t inicio = size_t(primeiroA - quadros.begin());
    ASSERT_LE(inicio + 4, quadros.size());
    const TQuadro& a = quadros[inicio + 2];
    const TQuadro& b = quadros[inicio + 3];
    EXPECT_EQ(a.Senha, "A-7");
    EXPECT_EQ(a.Mesa, "01");
    EXPECT_EQ(a.Banner, "PREFERENCIAL");
    EXPECT_EQ(a.Local, " Mesa");
    // Row 1: the call shown before; row 2: the one before it; row 3 equals row 1: empty.
    EXPECT_EQ(a.Ult[0], "B-12");
    EXPECT_EQ(a.UltMesa[0], "Guichê 123");
    EXPECT_EQ(a.UltPref[0], "");
    EXPECT_EQ(a.Ult[1], "A-7");
    EXPECT_EQ(a.UltMesa[1], "Mesa 01");
    EXPECT_EQ(a.UltPref[1], "Preferencial");
    EXPECT_EQ(a.Ult[2], "");
    EXPECT_EQ(a.UltMesa[2], "");
    EXPECT_EQ(b.Senha, "B-12");
    EXPECT_EQ(b.Mesa, "12"); // at most two characters of the desk number
    EXPECT_EQ(b.Banner, "");
    EXPECT_EQ(b.Local, " Guichê");
    EXPECT_EQ(b.Ult[0], "A-7");
    EXPECT_EQ(b.UltPref[0], "Preferencial");
    // Every change of ticket played the chime from the program's folder.
    EXPECT_GE((*Sistema)->QuantidadeSons(), 6);
    EXPECT_EQ((*Sistema)->Sons.front(), Pasta.filePath("senha.wav"));
}

TEST_F(Poller, UmaSenhaTocaUmaVezSemRepetir)
{
    Chama(1, "C", 3, 1, 1);
    AbreJanela();
    const auto quadros = Grava(4);
    EXPECT_EQ((*Sistema)->QuantidadeSons(), 1);
    const TQuadro& ultimo = quadros.back();
    EXPECT_EQ(ultimo.Senha, "C-3");
    EXPECT_EQ(ultimo.Ult[0], "C-3");
    EXPECT_EQ(ultimo.Ult[1], "");
    EXPECT_EQ(ultimo.Ult[2], "");
}

TEST_F(Poller, RepetirSomTocaEmCadaChamada)
{
    EscreveConfiguracao("REPETIR_SOM", "S");
    Chama(1, "C", 3, 1, 1);
    AbreJanela();
    const auto quadros = Grava(4);
    EXPECT_GE((*Sistema)->QuantidadeSons(), int(quadros.size()));
}

TEST_F(Poller, MudancasNoBancoAparecemNoProximoCiclo)
{
    Chama(1, "A", 1, 1, 1);
    AbreJanela();
    ASSERT_TRUE(EsperaSenha("A-1"));
    // A second desk calls; the first ticket goes back to the queue.
    Chama(2, "B", 2, 1, 2);
    Conexao->Executa("UPDATE ATEND_SENHA SET CODATEND_TERM = NULL, STATUS = 'A' WHERE CODATEND_SENHA = 1");
    ASSERT_TRUE(EsperaSenha("B-2"));
    const auto quadros = Grava(3);
    for (const TQuadro& q : quadros)
        EXPECT_EQ(q.Senha, "B-2");
    // Finished: nothing is called, the panels empty, the history stays.
    Conexao->Executa("UPDATE ATEND_SENHA SET STATUS = 'F' WHERE CODATEND_SENHA = 2");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Texto("PnlNumeroSenha").isEmpty(); }, 5000))
        << Texto("PnlNumeroSenha").toStdString();
    QTest::qWait(300);
    EXPECT_EQ(Texto("PnlNumeroSenha"), "");
    EXPECT_EQ(Texto("PnlNumeroMesa"), "");
    EXPECT_EQ(Texto("PnlPreferencial"), "");
    EXPECT_EQ(Texto("LblUltSenha1"), "B-2");
    EXPECT_EQ(Texto("LblLocal"), " Guichê");
}

TEST_F(Poller, TerminalSemLocalNemMesa)
{
    Chama(1, "D", 4, 1, 3); // terminal row with NULL location and desk
    Chama(2, "E", 5, 1, 99); // terminal that does not exist
    AbreJanela();
    const auto quadros = Grava(4);
    for (const TQuadro& q : quadros) {
        EXPECT_EQ(q.Local, " ");
        EXPECT_EQ(q.Mesa, "");
        if (q.Ult[0] == "D-4" || q.Ult[0] == "E-5") {
            EXPECT_EQ(q.UltMesa[0], " ");
        }
    }
}

TEST_F(Poller, FiltroDeSiglasDaEstacao)
{
    EscreveConfiguracao("TIPO_SENHA", "B");
    Chama(1, "A", 1, 0, 1);
    Chama(2, "B", 2, 1, 2);
    AbreJanela();
    for (const TQuadro& q : Grava(3))
        EXPECT_EQ(q.Senha, "B-2");
}

TEST_F(Poller, SenhasDeOutroDiaNaoAparecem)
{
    Conexao->Executa(BancoTeste::InsereSenha(1, "Z", 9, 1, "A", "1", "2020-01-01"));
    Chama(2, "A", 1, 1, 1);
    AbreJanela();
    for (const TQuadro& q : Grava(3))
        EXPECT_EQ(q.Senha, "A-1");
}

TEST_F(Poller, ParadaDuranteAPausaNaoMostraOutraSenha)
{
    (*Sistema)->DivisorEspera = 4; // a pause of 250 ms per ticket
    Chama(1, "A", 1, 1, 1);
    Chama(2, "B", 2, 1, 2);
    AbreJanela();
    ASSERT_TRUE(EsperaSenha("A-1"));
    QSignalSpy parou(&Janela->Exibicao(), &TExibicaoSenhas::Parou);
    Janela->ParaExibicao(); // asked, not waited for
    ASSERT_TRUE(parou.wait(3000));
    EXPECT_EQ(ThChamaSenha::Ativos(), 0);
    EXPECT_FALSE(Janela->ConsultaAberta());
    QTest::qWait(500);
    EXPECT_EQ(Texto("PnlNumeroSenha"), "A-1");
}

TEST_F(Poller, ParadaNaoEsperaUmaPausaLonga)
{
    ASSERT_NO_FATAL_FAILURE(MostraAComPausaLonga());
    QElapsedTimer relogio;
    relogio.start();
    Janela->ParaExibicao();
    // Generous for a loaded machine; what counts is not waiting out 30 s.
    EXPECT_TRUE(QTest::qWaitFor([] { return ThChamaSenha::Ativos() == 0; }, 5000));
    EXPECT_LT(relogio.elapsed(), 5000);
    EXPECT_EQ(Texto("PnlNumeroSenha"), "A-1");
}

TEST_F(Poller, FecharDuranteUmaPausaLongaTerminaLogo)
{
    ASSERT_NO_FATAL_FAILURE(MostraAComPausaLonga());
    QElapsedTimer relogio;
    relogio.start();
    Janela->close();
    Janela.reset();
    EXPECT_LT(relogio.elapsed(), 5000);
    EXPECT_EQ(ThChamaSenha::Ativos(), 0);
}

TEST_F(Poller, DespertarSemChamadaNovaNaoEncurtaAPausa)
{
    ASSERT_NO_FATAL_FAILURE(MostraAComPausaLonga());
    Janela->DespertaPoller();
    QTest::qWait(1500);
    EXPECT_EQ(Texto("PnlNumeroSenha"), "A-1"); // the rest of its 30 s pause
    EXPECT_TRUE(Janela->PollerAtivo());
}

// The desk's commit posts the call event: the ticket it called is shown next,
// with its chime, before the rest of the rotation, which then goes on.
TEST_F(Poller, ChamadaNovaApareceAntesDoRestoDaRotacao)
{
    (*Sistema)->DivisorEspera = 1;
    Conexao->Executa("UPDATE PARAMETRO_ROZERERO SET TEMPOSENHA = 3");
    Chama(1, "A", 1, 0, 1); // preferential: first in each cycle
    Chama(2, "B", 2, 1, 2);
    AbreJanela();
    ASSERT_TRUE(EsperaSenha("A-1"));
    const int sons = (*Sistema)->QuantidadeSons();
    Chama(3, "C", 5, 1, 2);
    const auto quadros = Grava(3);
    EXPECT_EQ(quadros[0].Senha, "C-5"); // without the event: B-2, then a new cycle
    EXPECT_EQ(quadros[0].Ult[0], "A-1");
    EXPECT_EQ(quadros[1].Senha, "B-2");
    EXPECT_EQ(quadros[2].Senha, "A-1");
    EXPECT_GE((*Sistema)->QuantidadeSons(), sons + 3);
    EXPECT_TRUE(Janela->AvisosDeChamadaAtivos());
}

// An office database without the trigger: calls come by the one-second poll.
TEST_F(Poller, SemGatilhoAChamadaChegaPelaConsulta)
{
    (*Sistema)->DivisorEspera = 1;
    Conexao->Executa("DROP TRIGGER TRG_ATEND_SENHA_CHAMADA");
    Chama(1, "A", 1, 1, 1);
    AbreJanela();
    ASSERT_TRUE(EsperaSenha("A-1"));
    Chama(3, "C", 5, 1, 2);
    EXPECT_TRUE(EsperaSenha("C-5", 8000));
    EXPECT_FALSE(Janela->AvisosDeChamadaAtivos());
    // Nothing called: still the one-second poll, nothing tells of a call.
    Conexao->Executa("UPDATE ATEND_SENHA SET STATUS = 'F'");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Texto("PnlNumeroSenha").isEmpty(); }, 5000));
    QTest::qWait(1500);
    std::lock_guard trava((*Sistema)->Trava);
    EXPECT_FALSE((*Sistema)->Esperas.contains(ThChamaSenha::EsperaCicloOciosoMs));
}

// With the call event heard and the trigger in the database, an idle display
// (nothing called) looks at the database less often from the start: the
// event tells it of the next call.
TEST_F(Poller, OciosoComEventoConsultaMenosVezes)
{
    (*Sistema)->DivisorEspera = 1;
    AbreJanela();
    auto esperasOciosas = [&] {
        std::lock_guard trava((*Sistema)->Trava);
        return (*Sistema)->Esperas.count(ThChamaSenha::EsperaCicloOciosoMs);
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return esperasOciosas() > 0; }, 5000));
    EXPECT_TRUE(Janela->AvisosDeChamadaAtivos());
    // A call still comes at once, not at the end of the 5 s.
    QTest::qWait(200);
    Chama(1, "A", 1, 1, 1);
    ASSERT_TRUE(EsperaSenha("A-1", 2000));
    // Called again and ended: the idle wait comes back.
    const int antes = esperasOciosas();
    Conexao->Executa("UPDATE ATEND_SENHA SET STATUS = 'F' WHERE CODATEND_SENHA = 1");
    EXPECT_TRUE(QTest::qWaitFor([&] { return esperasOciosas() > antes; }, 5000));
    QTest::qWait(200);
    Chama(2, "B", 2, 1, 2);
    EXPECT_TRUE(EsperaSenha("B-2", 2000));
}

// A pause below one second (the office's 0) holds each ticket for one second.
TEST_F(Poller, PausaZeroMostraCadaSenhaUmSegundo)
{
    (*Sistema)->DivisorEspera = 1;
    Conexao->Executa("UPDATE PARAMETRO_ROZERERO SET TEMPOSENHA = 0");
    Chama(1, "A", 1, 1, 1);
    Chama(2, "B", 2, 1, 2);
    AbreJanela();
    std::vector<qint64> trocas;
    QElapsedTimer relogio;
    relogio.start();
    QString anterior;
    auto conexao = QObject::connect(Janela.get(), &TFrmPrincipal::TelaAtualizada, Janela.get(), [&] {
        const QString senha = Texto("PnlNumeroSenha");
        if (!senha.isEmpty() && senha != anterior)
            trocas.push_back(relogio.elapsed());
        anterior = senha;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return trocas.size() >= 4; }, 15000));
    QObject::disconnect(conexao);
    for (size_t i = 1; i < trocas.size(); ++i)
        EXPECT_GE(trocas[i] - trocas[i - 1], 950) << i;
}

TEST_F(Poller, ConsultaQueFalhaEhTentadaDeNovo)
{
    // The first query fails (no table yet); once it exists, polling finds the call.
    Conexao->Executa(QStringList{"DROP TRIGGER TRG_ATEND_SENHA_CHAMADA", "DROP INDEX IX_ATEND_SENHA_DATA_STATUS",
                                 "DROP INDEX UQ_ATEND_SENHA_NUMERO"});
    Conexao->Executa("ALTER TABLE ATEND_SENHA ALTER COLUMN STATUS TO STATUS_ANTIGO");
    AbreJanela();
    // The first activation's query runs on a thread of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !MensagensRecebidas().empty(); }, 5000));
    EXPECT_TRUE(MensagensRecebidas().front().Texto.startsWith("Erro ao abrir consulta:"));
    // Not a lost connection: nothing else is shown, no restart is prepared.
    QTest::qWait(300);
    EXPECT_EQ(MensagensRecebidas().size(), 1u);
    EXPECT_TRUE((*Sistema)->Iniciados.isEmpty());
    {
        // A statement the display prepares while the rename commits can keep
        // the old names in its attachment's metadata cache (Firebird's, for
        // that attachment's life): keep the display's queries off meanwhile.
        QSignalSpy parou(&Janela->Exibicao(), &TExibicaoSenhas::Parou);
        Janela->Exibicao().Para();
        ASSERT_TRUE(parou.wait(5000));
        Conexao->Executa("ALTER TABLE ATEND_SENHA ALTER COLUMN STATUS_ANTIGO TO STATUS");
        Janela->Exibicao().Retoma();
    }
    Chama(1, "A", 1, 1, 1);
    EXPECT_TRUE(EsperaSenha("A-1"));
}
