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

namespace {

// The copies of the display running p_Executavel: the old copy's look at a new
// program file (it runs it with --version before restarting) is no copy.
QList<qint64> CopiasExibindo(const QString& p_Executavel)
{
    // ProcessosDe lists every process of the executable, so each id is checked again by its own
    // arguments.
    QList<qint64> copias;
    for (qint64 id : BancoTeste::ProcessosDe(p_Executavel)) {
        QFile linha("/proc/" + QString::number(id) + "/cmdline");
        // /proc/<id>/cmdline holds the arguments separated by NUL bytes, so splitting on '\0'
        // yields whole arguments. A process that ended between the listing and the open fails the
        // open and is left out.
        if (linha.open(QIODevice::ReadOnly) && !linha.readAll().split('\0').contains("--version"))
            copias << id;
    }
    return copias;
}

// The display started in its folder; returns once it is up and polling.
void IniciaExibicao(QProcess& p_Exibicao, const QString& p_Executavel, const QString& p_Pasta,
                    const QProcessEnvironment& p_Ambiente)
{
    p_Exibicao.setProcessEnvironment(p_Ambiente);
    p_Exibicao.setWorkingDirectory(p_Pasta);
    p_Exibicao.start(p_Executavel, {});
    // An ASSERT in a void helper only returns from the helper, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    ASSERT_TRUE(p_Exibicao.waitForStarted());
    // The fixed 3 s gives the display time to connect and begin polling; nothing in the log is
    // checked here.
    QTest::qWait(3000);
}

// A package upgrade: a new file renamed over the running program's.
void SubstituiPrograma(const QString& p_Executavel, const QString& p_Pasta)
{
    // The copy sits in the same folder as the program, so the rename below stays on one
    // filesystem.
    const QString novo = QDir(p_Pasta).filePath("novo");
    ASSERT_TRUE(QFile::copy(p_Executavel, novo));
    // ::rename replaces the directory entry in one step, and it overwrites an existing target,
    // which QFile::rename refuses to do. The running process keeps the old inode, which /proc then
    // reports with " (deleted)", while the path names the new file.
    ASSERT_EQ(::rename(QFile::encodeName(novo).constData(), QFile::encodeName(p_Executavel).constData()), 0);
}

} // namespace

TEST(ReinicioForcado, ServidorQueSomeLevaAoReinicio)
{
    if (!BancoTeste::ServidorDisponivel())
        GTEST_SKIP() << "The private Firebird server was not started (run the test script).";
    const QString banco = BancoTeste::CriaBancoServidor("reinicio.fdb");

    TPastaScripts privada; // the display's scripts, inherited through the environment
    QTemporaryDir pasta;
    const QString executavel = BancoTeste::InstalaPrograma(pasta.path(), "tavor_monitor_senha");
    // The connection goes straight to the server with no relay, so stopping the server cuts the
    // display off.
    BancoTeste::EscreveConexao(pasta.path(), BancoTeste::Servidor(), banco, BancoTeste::SenhaServidor());

    QProcess exibicao;
    QProcessEnvironment ambiente = BancoTeste::AmbientePrograma();
    // The restart delay is kept short so that a new copy appears well within the 40 s loop below.
    ambiente.insert("TAVOR_ESPERA_REINICIO_MS", "300");
    ASSERT_NO_FATAL_FAILURE(IniciaExibicao(exibicao, executavel, pasta.path(), ambiente));
    // The old id is removed from each listing, so only a copy started by the script counts as new.
    const qint64 antigo = exibicao.processId();

    ASSERT_TRUE(BancoTeste::ParaServidor());
    // The lost connection is shown for 8 s, logged, and the script runs.
    bool scriptVisto = false;
    QList<qint64> novos;
    QElapsedTimer relogio;
    relogio.start();
    // The loop polls every 20 ms for up to 40 s. The script may exist only briefly, so scriptVisto
    // latches any sighting. The loop ends once a new copy runs, the old process has ended and the
    // scripts folder is empty again.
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
    // The server is restarted and every copy killed before any expectation, so a failed check
    // leaves neither the server down nor a display running.
    const bool servidorDeVolta = BancoTeste::IniciaServidor();
    for (qint64 id : BancoTeste::ProcessosDe(executavel))
        ::kill(pid_t(id), SIGKILL);

    EXPECT_TRUE(scriptVisto);
    EXPECT_EQ(exibicao.state(), QProcess::NotRunning);
    // Exit code 0 means the old copy left normally to be replaced, not through a crash.
    EXPECT_EQ(exibicao.exitCode(), 0);
    EXPECT_EQ(novos.size(), 1) << "a new copy of the program runs";
    EXPECT_TRUE(privada.Scripts().isEmpty()) << "the script removed itself";
    EXPECT_TRUE(QDir(pasta.path()).entryList({"*.sh"}, QDir::Files).isEmpty()) << "nothing in the working folder";
    QFile log(pasta.filePath("LOG/Log_" + QDate::currentDate().toString("ddMMyyyy") + ".txt"));
    log.open(QIODevice::ReadOnly);
    // The message is matched with its two leading spaces, as the log writes it.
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
    // The panel starts the display itself; the wait below holds until exactly one process runs the
    // installed file.
    TPainelTeste painel(pasta.path(), ambiente);
    ASSERT_TRUE(QTest::qWaitFor([&] { return BancoTeste::ProcessosDe(executavel).size() == 1; }, 20000));
    const qint64 antigo = BancoTeste::ProcessosDe(executavel).first();
    QTest::qWait(3000); // up and polling

    // The file is replaced first and the server stopped after, so the old copy loses its
    // connection while its path already names the new content.
    ASSERT_NO_FATAL_FAILURE(SubstituiPrograma(executavel, pasta.path()));
    ASSERT_TRUE(BancoTeste::ParaServidor());

    // The old copy ends by its own id; the script starts the new file.
    QSet<QString> scripts;
    // Counts the polls in which more than one copy was alive at once.
    int maisDeUma = 0;
    bool servidorDeVolta = false;
    QList<qint64> novos;
    QElapsedTimer relogio;
    relogio.start();
    while (relogio.elapsed() < 40000) {
        for (const QString& script : privada.Scripts())
            scripts.insert(script);
        // The old copy counts as alive only while its id answers signal 0 and some process still
        // runs the executable as "(deleted)", the form /proc gives the replaced file; a reused id
        // alone does not count.
        const bool antigoNoAr = ::kill(pid_t(antigo), 0) == 0 && !BancoTeste::ProcessosDe(executavel + " (deleted)").isEmpty();
        novos = CopiasExibindo(executavel);
        if (novos.size() + (antigoNoAr ? 1 : 0) > 1)
            ++maisDeUma;
        // The server comes back once the old copy is gone, within the 6 s restart delay, before
        // the new copy connects.
        if (!antigoNoAr && !servidorDeVolta)
            servidorDeVolta = BancoTeste::IniciaServidor();
        // The 15 s floor keeps the loop watching long enough for a second copy from the panel to
        // be seen.
        if (servidorDeVolta && novos.size() == 1 && privada.Scripts().isEmpty() && relogio.elapsed() > 15000)
            break;
        QTest::qWait(50);
    }
    if (!servidorDeVolta)
        servidorDeVolta = BancoTeste::IniciaServidor();
    // Encerra returns the panel's error output, which is checked below for a restart notice.
    const QString erros = painel.Encerra();

    EXPECT_TRUE(servidorDeVolta) << "the old copy ended";
    EXPECT_EQ(novos.size(), 1) << "the new file runs";
    EXPECT_FALSE(novos.contains(antigo));
    EXPECT_EQ(scripts.size(), 1) << "one restart script";
    EXPECT_EQ(maisDeUma, 0) << "the kiosk session started no second copy meanwhile";
    EXPECT_FALSE(erros.contains("a sessão o inicia de novo")) << erros.toStdString();
}

namespace {

// The machine's clock as the display sees it, set from a file (the Debian
// package libfaketime, preloaded): "@DATE TIME" starts it there and lets it
// run, "+0" is the real clock again.
const QString BibliotecaRelogio = "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1";

void DefineRelogio(const QString& p_Arquivo, const QByteArray& p_Momento)
{
    QFile arquivo(p_Arquivo);
    // Truncate leaves only the new line in the file; with FAKETIME_NO_CACHE set, the display
    // rereads it on each clock read.
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    arquivo.write(p_Momento + "\n");
}

} // namespace

TEST(ReinicioForcado, FimDoDiaComArquivoSubstituido)
{
    if (!QFile::exists(BibliotecaRelogio))
        GTEST_SKIP() << "libfaketime is not installed (scripts/instalar_dependencias.sh)";
    TPastaScripts privada;
    QTemporaryDir pasta;
    const QString executavel = BancoTeste::InstalaPrograma(pasta.path(), "tavor_monitor_senha");
    // An empty server name gives the embedded database in the test folder.
    BancoTeste::EscreveConexao(pasta.path(), "", BancoTeste::CriaBanco(pasta.path()));
    const QString relogio = pasta.filePath("relogio");
    // Seconds before the day's restart, once the display is up.
    DefineRelogio(relogio, "@" + QDate::currentDate().toString("yyyy-MM-dd").toLatin1() + " 23:59:46");

    QProcess exibicao;
    QProcessEnvironment ambiente = BancoTeste::AmbientePrograma();
    ambiente.insert("TAVOR_ESPERA_REINICIO_MS", "1000");
    ambiente.insert("TAVOR_ESPERA_MENSAGEM_MS", "300");
    // The library is preloaded into the display alone; FAKETIME_DONT_FAKE_MONOTONIC keeps
    // monotonic clocks real, so timers and waits last their real time.
    ambiente.insert("LD_PRELOAD", BibliotecaRelogio);
    ambiente.insert("FAKETIME_TIMESTAMP_FILE", relogio);
    ambiente.insert("FAKETIME_NO_CACHE", "1");
    ambiente.insert("FAKETIME_DONT_FAKE_MONOTONIC", "1");
    ASSERT_NO_FATAL_FAILURE(IniciaExibicao(exibicao, executavel, pasta.path(), ambiente));
    const qint64 antigo = exibicao.processId();

    ASSERT_NO_FATAL_FAILURE(SubstituiPrograma(executavel, pasta.path()));

    QSet<QString> scripts;
    QList<qint64> novos;
    QElapsedTimer espera;
    espera.start();
    while (espera.elapsed() < 60000) {
        const QStringList agora = privada.Scripts();
        // On the first sighting of a script, the clock file goes back to the real clock, so the
        // copy the script starts does not meet the day end again.
        if (!agora.isEmpty() && scripts.isEmpty())
            DefineRelogio(relogio, "+0"); // the new copy starts on the real clock
        for (const QString& script : agora)
            scripts.insert(script);
        novos = BancoTeste::ProcessosDe(executavel);
        novos.removeAll(antigo);
        if (!novos.isEmpty() && exibicao.state() == QProcess::NotRunning && privada.Scripts().isEmpty())
            break;
        QTest::qWait(20);
    }
    // /proc/<id>/exe names the file the new copy runs; a replaced file would show " (deleted)", so
    // equality with the path shows it runs the new file.
    const QString exeNovo = novos.isEmpty() ? QString()
                                            : QFileInfo("/proc/" + QString::number(novos.front()) + "/exe").symLinkTarget();
    // The listing is taken again 2 s later; a second day end would add or swap a copy and break
    // the equality checked below.
    QTest::qWait(2000);
    const QList<qint64> depois = BancoTeste::ProcessosDe(executavel);
    for (qint64 id : BancoTeste::ProcessosDe(executavel))
        ::kill(pid_t(id), SIGKILL);
    exibicao.waitForFinished(3000);

    EXPECT_EQ(exibicao.state(), QProcess::NotRunning) << "the old copy ended";
    EXPECT_EQ(exibicao.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(scripts.size(), 1) << "one restart script";
    ASSERT_EQ(novos.size(), 1) << "a new copy of the program runs";
    EXPECT_EQ(exeNovo, executavel) << "the new file, not the replaced one";
    EXPECT_EQ(depois, novos) << "and it stays the only one: no second day end";
    QFile log(pasta.filePath("LOG/Log_" + QDate::currentDate().toString("ddMMyyyy") + ".txt"));
    log.open(QIODevice::ReadOnly);
    EXPECT_FALSE(log.readAll().contains("Falha no reinício do fim do dia"));
}
