// A display that hangs under the kiosk session is ended and started again.
// Runs on a private X screen (sob_xvfb.sh), as the session runs it.
#include "comum/BancoTeste.h"
#include "comum/PainelTeste.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// The process the display's single-instance lock names while it holds it.
qint64 Dono(const QString& p_Programa)
{
    QFile trava(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/tavor/tavor_monitor_senha.trava");
    if (!trava.open(QIODevice::ReadOnly))
        return 0;
    const qint64 id = trava.readAll().trimmed().toLongLong();
    return BancoTeste::ProcessosDe(p_Programa).contains(id) ? id : 0;
}

} // namespace

TEST(VigiaDoPainel, ExibicaoParadaESubstituida)
{
    QTemporaryDir pasta;
    const QString programa = BancoTeste::InstalaPrograma(pasta.path(), "tavor_monitor_senha");
    BancoTeste::EscreveConexao(pasta.path(), "", BancoTeste::CriaBanco(pasta.path()));
    QProcessEnvironment ambiente = BancoTeste::AmbientePrograma();
    if (ambiente.contains("DISPLAY"))
        ambiente.insert("QT_QPA_PLATFORM", "xcb");
    ambiente.insert("TAVOR_PAINEL_SILENCIO", "10");
    TPainelTeste painel(pasta.path(), ambiente);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Dono(programa) != 0; }, 30000));
    const qint64 parada = Dono(programa);
    QTest::qWait(3000); // well past its start-up

    // As a deadlock would leave it: no thread runs.
    ASSERT_EQ(::kill(pid_t(parada), SIGSTOP), 0);
    QElapsedTimer relogio;
    relogio.start();
    qint64 nova = 0;
    while (relogio.elapsed() < 45000 && (nova == 0 || nova == parada)) {
        QTest::qWait(200);
        nova = Dono(programa);
    }
    const qint64 levou = relogio.elapsed();
    QTest::qWait(2000);
    const QList<qint64> copias = BancoTeste::ProcessosDe(programa);
    const QString erros = painel.Encerra();

    EXPECT_NE(nova, 0);
    EXPECT_NE(nova, parada);
    EXPECT_LT(levou, 45000) << "replaced within 45 s";
    EXPECT_EQ(copias, QList<qint64>{nova}) << "one copy runs after";
    EXPECT_TRUE(erros.contains("sem sinal de vida")) << erros.toStdString();
}
