// The real display loses its server and restarts itself through its script.
#include "comum/BancoTeste.h"
#include "comum/PastaScriptsTeste.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

TEST(ReinicioForcado, ServidorQueSomeLevaAoReinicio)
{
    if (!BancoTeste::ServidorDisponivel())
        GTEST_SKIP() << "The private Firebird server was not started (run the test script).";
    const QString banco = BancoTeste::CriaBancoServidor("reinicio.fdb");

    TPastaScripts privada; // the display's scripts, inherited through the environment
    QTemporaryDir pasta;
    const QString executavel = BancoTeste::InstalaPrograma(pasta.path(), "tavor_monitor_senha");
    BancoTeste::EscreveConexao(pasta.path(), BancoTeste::Servidor(), banco, BancoTeste::SenhaServidor());

    QProcess exibicao;
    QProcessEnvironment ambiente = BancoTeste::AmbientePrograma();
    ambiente.insert("TAVOR_ESPERA_REINICIO_MS", "300");
    exibicao.setProcessEnvironment(ambiente);
    exibicao.setWorkingDirectory(pasta.path());
    exibicao.start(executavel, {});
    ASSERT_TRUE(exibicao.waitForStarted());
    const qint64 antigo = exibicao.processId();
    QTest::qWait(3000); // up and polling

    ASSERT_TRUE(BancoTeste::ParaServidor());
    // The lost connection is shown for 8 s, logged, and the script runs.
    bool scriptVisto = false;
    QList<qint64> novos;
    QElapsedTimer relogio;
    relogio.start();
    while (relogio.elapsed() < 40000) {
        if (!privada.Scripts().isEmpty())
            scriptVisto = true;
        novos = BancoTeste::ProcessosDe(executavel);
        novos.removeAll(antigo);
        if (!novos.isEmpty() && exibicao.state() == QProcess::NotRunning
            && privada.Scripts().isEmpty())
            break;
        QTest::qWait(20);
    }
    const bool servidorDeVolta = BancoTeste::IniciaServidor();
    for (qint64 id : BancoTeste::ProcessosDe(executavel))
        ::kill(pid_t(id), SIGKILL);

    EXPECT_TRUE(scriptVisto);
    EXPECT_EQ(exibicao.state(), QProcess::NotRunning);
    EXPECT_EQ(exibicao.exitCode(), 0);
    EXPECT_EQ(novos.size(), 1) << "a new copy of the program runs";
    EXPECT_TRUE(privada.Scripts().isEmpty()) << "the script removed itself";
    EXPECT_TRUE(QDir(pasta.path()).entryList({"*.sh"}, QDir::Files).isEmpty()) << "nothing in the working folder";
    QFile log(pasta.filePath("LOG/Log_" + QDate::currentDate().toString("ddMMyyyy") + ".txt"));
    log.open(QIODevice::ReadOnly);
    EXPECT_TRUE(log.readAll().contains("  Connection refused: "));
    EXPECT_TRUE(servidorDeVolta);
}
