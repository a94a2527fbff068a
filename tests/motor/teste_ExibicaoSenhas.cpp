// The engine stopped while its poller's query waits on a network that went
// silent: the stop is asked and reported back, the caller's thread never
// waits, and polling starts again through a new connection.
#include "comum/AmbienteDados.h"
#include "comum/RelayTcp.h"
#include "display/ufrmPrincipal.h"
#include "motor/untExibicaoSenhas.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// The longest time the calling thread went without running its timer.
class TPulso
{
public:
    TPulso()
    {
        FRelogio.start();
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            MaiorIntervalo = std::max(MaiorIntervalo, FRelogio.restart());
        });
        FTimer.start();
    }
    qint64 MaiorIntervalo = 0;

private:
    QElapsedTimer FRelogio;
    QTimer FTimer;
};

} // namespace

class ExibicaoSenhasServidor : public AmbienteDados
{
protected:
    void SetUp() override
    {
        if (!BancoTeste::ServidorDisponivel())
            GTEST_SKIP() << "The private Firebird server was not started (run the test script).";
        AmbienteDados::SetUp();
        // The stop, not the deadline, is what this test looks at.
        PrazoAnterior = TPrazoComando::PrazoPadrao();
        TPrazoComando::DefinePrazoPadrao(std::chrono::seconds(60));
    }
    void TearDown() override
    {
        if (PrazoAnterior.count() > 0)
            TPrazoComando::DefinePrazoPadrao(PrazoAnterior);
        AmbienteDados::TearDown();
    }
    // An office database on the server with ticket A-1 called, and an engine
    // polling it through the relay until A-1 is on its steps.
    void MostraAPrimeiraChamada(const QString& p_Arquivo)
    {
        const QString caminho = BancoTeste::CriaBancoServidor(p_Arquivo);
        Direta = std::make_unique<BancoTeste::TConexao>(BancoTeste::Servidor() + ":" + caminho,
                                                        BancoTeste::SenhaServidor());
        Direta->Executa(BancoTeste::DadosEscritorio());
        Direta->Executa(BancoTeste::InsereSenha(1, "A", 1, 1, "A", "1"));
        ASSERT_TRUE(Relay.Inicia());
        Motor = std::make_unique<TExibicaoSenhas>();
        Motor->DefineConsulta({"Database=" + Relay.Servidor() + ":" + caminho, "User_Name=SYSDBA",
                               "Password=" + BancoTeste::SenhaServidor(), "ServerCharSet=ISO8859_1"},
                              TFrmPrincipal::SQLSenhasChamadas(QDate::currentDate(), QString()));
        Motor->DefineConfiguracao(0, false);
        QObject::connect(Motor.get(), &TExibicaoSenhas::Passo, Motor.get(),
                         [this](const TPassoExibicao& p_Passo) { Senhas << p_Passo.Senha; });
        Motor->Inicia();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Senhas.contains("A-1"); }, 15000));
    }

    std::chrono::milliseconds PrazoAnterior{0};
    // Ended in this order's reverse: the engine before the relay it polls through.
    std::unique_ptr<BancoTeste::TConexao> Direta;
    TRelay Relay;
    std::unique_ptr<TExibicaoSenhas> Motor;
    QStringList Senhas;
};

TEST_F(ExibicaoSenhasServidor, ParadaNaoEsperaAConsultaPresaNaRede)
{
    ASSERT_NO_FATAL_FAILURE(MostraAPrimeiraChamada("motor.fdb"));
    BancoTeste::TConexao& direta = *Direta;
    TRelay& relay = Relay;
    TExibicaoSenhas& motor = *Motor;
    QStringList& senhas = Senhas;

    TPulso pulso;
    ASSERT_TRUE(relay.Silencia());
    QTest::qWait(400); // the poller's next query now waits for an answer
    QSignalSpy parou(&motor, &TExibicaoSenhas::Parou);
    QElapsedTimer relogio;
    relogio.start();
    motor.Para();
    EXPECT_LT(relogio.elapsed(), 50) << "Para waited";
    EXPECT_EQ(motor.Estado(), TEstadoExibicao::Parando);
    ASSERT_TRUE(parou.wait(5000));
    const qint64 tempoParada = relogio.elapsed();
    EXPECT_EQ(motor.Estado(), TEstadoExibicao::Parada);
    // It was inside the query: the grace passed, the query was given up.
    EXPECT_GE(relogio.elapsed(), TExibicaoSenhas::CarenciaParada.count());
    EXPECT_TRUE(Log().contains("consulta abandonada ao parar")) << Log().toStdString();

    // Polling again, through a new connection, shows a call made meanwhile.
    direta.Executa(BancoTeste::InsereSenha(2, "B", 2, 1, "A", "2"));
    motor.Retoma();
    EXPECT_TRUE(QTest::qWaitFor([&] { return senhas.contains("B-2"); }, 20000)) << senhas.join(' ').toStdString();
    EXPECT_LT(pulso.MaiorIntervalo, 200) << "the calling thread stalled";
    RecordProperty("maior_intervalo_ms", int(pulso.MaiorIntervalo));
    RecordProperty("parada_ms", int(tempoParada));
    relay.LiberaSilenciadas();
}

// A stop whose poller ended at once leaves its grace timer running; a second
// stop within that time, of the poller started meanwhile, gets its own whole
// grace: the first stop's timer does not cut it short, even where the new
// poller took the old one's place in memory.
TEST_F(ExibicaoSenhasServidor, SegundaParadaTemSuaCarenciaInteira)
{
    ASSERT_NO_FATAL_FAILURE(MostraAPrimeiraChamada("motor_paradas.fdb"));
    TRelay& relay = Relay;
    TExibicaoSenhas& motor = *Motor;

    // The first stop finds the poller in its wait: it ends at once.
    QSignalSpy parou(&motor, &TExibicaoSenhas::Parou);
    QElapsedTimer primeira;
    primeira.start();
    motor.Para();
    ASSERT_TRUE(parou.wait(2000));
    ASSERT_LT(primeira.elapsed(), TExibicaoSenhas::CarenciaParada.count() / 2)
        << "the first stop took too long for its timer to matter";
    // The next poller's query waits on a network that went silent.
    ASSERT_TRUE(relay.Silencia());
    motor.Retoma();
    ASSERT_EQ(motor.Estado(), TEstadoExibicao::Exibindo);
    QTest::qWait(int(TExibicaoSenhas::CarenciaParada.count() / 2 - primeira.elapsed()));
    ASSERT_LT(primeira.elapsed(), TExibicaoSenhas::CarenciaParada.count());

    QElapsedTimer segunda;
    segunda.start();
    motor.Para();
    ASSERT_TRUE(parou.wait(5000));
    // Cancel after one grace, abandon after another, each counted from this stop.
    EXPECT_GE(segunda.elapsed(), 2 * TExibicaoSenhas::CarenciaParada.count() - 20);
    EXPECT_TRUE(Log().contains("consulta abandonada ao parar")) << Log().toStdString();
    relay.LiberaSilenciadas();
}
