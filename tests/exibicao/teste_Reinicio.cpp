// The real display loses its server and restarts itself through its script,
// also after a new file was renamed over its own.
#include "comum/BancoTeste.h"
#include "comum/PainelTeste.h"
#include "comum/PastaScriptsTeste.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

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

TEST(ReinicioForcado, ArquivoSubstituidoSobAExibicaoNoPainel)
{
    if (!BancoTeste::ServidorDisponivel())
        GTEST_SKIP() << "The private Firebird server was not started (run the test script).";
    const QString banco = BancoTeste::CriaBancoServidor("substituido.fdb");

    TPastaScripts privada;
    QTemporaryDir pasta;
    const QString executavel = BancoTeste::InstalaPrograma(pasta.path(), "tavor_monitor_senha");
    BancoTeste::EscreveConexao(pasta.path(), BancoTeste::Servidor(), banco, BancoTeste::SenhaServidor());
    QProcessEnvironment ambiente = BancoTeste::AmbientePrograma();
    ambiente.insert("TAVOR_ESPERA_MENSAGEM_MS", "300");
    // Time enough to bring the server back before the new copy connects.
    ambiente.insert("TAVOR_ESPERA_REINICIO_MS", "6000");
    TPainelTeste painel(pasta.path(), ambiente);
    ASSERT_TRUE(QTest::qWaitFor([&] { return BancoTeste::ProcessosDe(executavel).size() == 1; }, 20000));
    const qint64 antigo = BancoTeste::ProcessosDe(executavel).first();
    QTest::qWait(3000); // up and polling

    // A package upgrade: a new file renamed over the running program's.
    ASSERT_TRUE(QFile::copy(executavel, pasta.filePath("novo")));
    ASSERT_EQ(::rename(QFile::encodeName(pasta.filePath("novo")).constData(), QFile::encodeName(executavel).constData()),
              0);
    ASSERT_TRUE(BancoTeste::ParaServidor());

    // The old copy ends by its own id; the script starts the new file.
    QSet<QString> scripts;
    int maisDeUma = 0;
    bool servidorDeVolta = false;
    QList<qint64> novos;
    QElapsedTimer relogio;
    relogio.start();
    while (relogio.elapsed() < 40000) {
        for (const QString& script : privada.Scripts())
            scripts.insert(script);
        const bool antigoNoAr = ::kill(pid_t(antigo), 0) == 0 && !BancoTeste::ProcessosDe(executavel + " (deleted)").isEmpty();
        novos = BancoTeste::ProcessosDe(executavel);
        if (novos.size() + (antigoNoAr ? 1 : 0) > 1)
            ++maisDeUma;
        if (!antigoNoAr && !servidorDeVolta)
            servidorDeVolta = BancoTeste::IniciaServidor();
        if (servidorDeVolta && novos.size() == 1 && privada.Scripts().isEmpty() && relogio.elapsed() > 15000)
            break;
        QTest::qWait(50);
    }
    if (!servidorDeVolta)
        servidorDeVolta = BancoTeste::IniciaServidor();
    const QString erros = painel.Encerra();

    EXPECT_TRUE(servidorDeVolta) << "the old copy ended";
    EXPECT_EQ(novos.size(), 1) << "the new file runs";
    EXPECT_FALSE(novos.contains(antigo));
    EXPECT_EQ(scripts.size(), 1) << "one restart script";
    EXPECT_EQ(maisDeUma, 0) << "the kiosk session started no second copy meanwhile";
    EXPECT_FALSE(erros.contains("starting it again")) << erros.toStdString();
}
