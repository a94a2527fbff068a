// Scripts the program writes and starts: a private folder, an exclusive file
// of mode 0700, and a detached start that hands on only descriptors 0-2.
#include "comum/PastaScriptsTeste.h"
#include "platform/ScriptPrivado.h"
#include "platform/Sistema.h"
#include "platform/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// lstat reports a link as itself rather than following it; the zeroed struct is what comes back if
// the call fails.
struct stat Estado(const QString& p_Caminho)
{
    struct stat info{};
    ::lstat(QFile::encodeName(p_Caminho).constData(), &info);
    return info;
}

QString Le(const QString& p_Arquivo)
{
    QFile arquivo(p_Arquivo);
    arquivo.open(QIODevice::ReadOnly);
    return QString::fromUtf8(arquivo.readAll());
}

} // namespace

TEST(ScriptPrivado, ArquivoEPastaSoDoDonoMesmoComUmaskZero)
{
    // Provides the folder under which the scripts' "tavor" folder is expected for this test.
    TPastaScripts execucao;
    // With umask 0 nothing masks the modes, so 0700 must come from the code itself; the try/catch
    // lets umask be restored even when the call throws.
    const mode_t umaskAnterior = ::umask(0);
    QString caminho;
    QString proprio;
    try {
        // The callback receives the script's final path before its lines are written, so a script
        // can refer to itself.
        caminho = GravaScriptPrivado([&](const QString& p_Caminho) {
            proprio = p_Caminho;
            return QStringList{"#!/bin/sh", "echo ok"};
        });
    } catch (const Exception& e) {
        ADD_FAILURE() << e.Message().toStdString();
    }
    ::umask(umaskAnterior);
    ASSERT_FALSE(caminho.isEmpty());
    EXPECT_EQ(proprio, caminho) << "the lines know the script's own path";
    EXPECT_EQ(QFileInfo(caminho).absolutePath(), execucao.Pasta.path() + "/tavor");
    // The name is exactly four uppercase hexadecimal digits followed by .sh.
    EXPECT_TRUE(QFileInfo(caminho).fileName().contains(QRegularExpression("^[0-9A-F]{4}\\.sh$")));
    const struct stat script = Estado(caminho);
    const struct stat pasta = Estado(QFileInfo(caminho).absolutePath());
    EXPECT_TRUE(S_ISREG(script.st_mode));
    // Masking with 07777 keeps setuid, setgid and sticky bits too, so the mode must be exactly
    // 0700.
    EXPECT_EQ(script.st_mode & 07777, 0700u);
    EXPECT_EQ(script.st_uid, ::geteuid());
    EXPECT_TRUE(S_ISDIR(pasta.st_mode));
    EXPECT_EQ(pasta.st_mode & 07777, 0700u);
    EXPECT_EQ(pasta.st_uid, ::geteuid());
    EXPECT_EQ(Le(caminho), "#!/bin/sh\necho ok\n");
}

TEST(ScriptPrivado, PastaAbertaAosOutrosEFechadaDeNovo)
{
    TPastaScripts execucao;
    const QString pasta = execucao.Pasta.path() + "/tavor";
    // A folder left open to everyone; chmod follows mkdir because mkdir's mode is cut by the
    // umask.
    ASSERT_EQ(::mkdir(QFile::encodeName(pasta).constData(), 0777), 0);
    ::chmod(QFile::encodeName(pasta).constData(), 0777);
    // The open folder is reused at the same path, and narrowed to 0700.
    EXPECT_EQ(PastaPrivada(), pasta);
    EXPECT_EQ(Estado(pasta).st_mode & 07777, 0700u);
}

TEST(ScriptPrivado, RecusaLinkEPastaDeOutroUsuario)
{
    TPastaScripts execucao;
    QTemporaryDir alheia;
    const QString pasta = execucao.Pasta.path() + "/tavor";
    // The "tavor" path is a link to another folder: the write must throw and put nothing in the
    // link's target.
    ASSERT_TRUE(QFile::link(alheia.path(), pasta));
    EXPECT_THROW(GravaScriptPrivado([](const QString&) { return QStringList{"true"}; }), Exception);
    EXPECT_TRUE(QDir(alheia.path()).isEmpty()) << "nothing written through the link";
    QFile::remove(pasta);

    // Only root can hand a folder to another owner.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    ASSERT_EQ(::mkdir(QFile::encodeName(pasta).constData(), 0700), 0);
    ASSERT_EQ(::chown(QFile::encodeName(pasta).constData(), 65534, 65534), 0);
    // A folder of another owner is refused and nothing is written into it.
    EXPECT_THROW(PastaPrivada(), Exception);
    EXPECT_TRUE(QDir(pasta).isEmpty());
}

TEST(ScriptPrivado, NuncaReaproveitaUmArquivo)
{
    TPastaScripts execucao;
    QStringList caminhos;
    // Twenty scripts with different contents: twenty paths left after removing duplicates, and
    // each file still holding its own number, show no file was reused or overwritten.
    for (int i = 0; i < 20; ++i)
        caminhos << GravaScriptPrivado([i](const QString&) { return QStringList{QString::number(i)}; });
    caminhos.removeDuplicates();
    EXPECT_EQ(caminhos.size(), 20);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Le(caminhos[i]), QString::number(i) + "\n");
}

TEST(ScriptPrivado, AspasDoShell)
{
    EXPECT_EQ(AspasShell("a b"), "'a b'");
    // Each single quote closes the quoting, is escaped and reopens it, so the semicolon stays
    // literal text.
    EXPECT_EQ(AspasShell("D'Ávila; rm -rf /"), "'D'\\''Ávila; rm -rf /'");
    // An empty argument becomes '' so it still counts as one argument.
    EXPECT_EQ(AspasShell(""), "''");
}

TEST(IniciaDestacado, SoOsDescritoresPadraoPassamAoProcessoIniciado)
{
    QTemporaryDir pasta;
    // Descriptors a careless start would hand on: one without close-on-exec.
    const int herdavel = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(herdavel, 3);
    const QString arquivoPid = pasta.filePath("pid");
    TSistema sistema;
    // The shell writes its pid to a .tmp file and renames it, so the pid file appears whole, then
    // exec keeps that pid for sleep.
    ASSERT_TRUE(sistema.IniciaDestacado(
        "/bin/sh", {"-c", "echo $$ > " + AspasShell(arquivoPid) + ".tmp && mv " + AspasShell(arquivoPid) + ".tmp "
                              + AspasShell(arquivoPid) + " && exec sleep 30"},
        pasta.path()));
    ::close(herdavel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(arquivoPid); }, 5000));
    const qint64 id = Le(arquivoPid).trimmed().toLongLong();
    ASSERT_GT(id, 0);
    // Once it runs sleep, the descriptors are the ones it was started with.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFileInfo("/proc/" + QString::number(id) + "/exe").symLinkTarget().endsWith("/sleep"); }, 5000));
    // The loader opens and closes the libraries just after the exec: only a
    // descriptor that stays counts.
    const auto lista = [&] {
        return QDir("/proc/" + QString::number(id) + "/fd").entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    };
    QStringList descritores = lista();
    // Retried up to 20 times, 50 ms apart, for libraries the loader still had open.
    for (int volta = 0; volta < 20 && descritores != QStringList{"0", "1", "2"}; ++volta) {
        QTest::qWait(50);
        descritores = lista();
    }
    const QString cwd = QFileInfo("/proc/" + QString::number(id) + "/cwd").symLinkTarget();
    const QString entrada = QFileInfo("/proc/" + QString::number(id) + "/fd/0").symLinkTarget();
    // Read before the kill, while the process still exists.
    const qint64 sessao = qint64(::getsid(pid_t(id)));
    ::kill(pid_t(id), SIGKILL);
    EXPECT_EQ(descritores, (QStringList{"0", "1", "2"}));
    EXPECT_EQ(entrada, "/dev/null");
    EXPECT_EQ(cwd, pasta.path());
    // A session id unlike the test's own shows the process was started in a new session.
    EXPECT_NE(sessao, qint64(::getsid(0))) << "a session of its own";
}

TEST(IniciaDestacado, ProgramaQueNaoExisteNaoInicia)
{
    TSistema sistema;
    // A missing absolute path and a name not found in the search path both fail to start.
    EXPECT_FALSE(sistema.IniciaDestacado("/nao/existe", {}, "/"));
    EXPECT_FALSE(sistema.IniciaDestacado("programa-que-nao-existe-em-lugar-algum", {}, "/"));
    // An existing program with a missing working folder also fails to start.
    EXPECT_FALSE(sistema.IniciaDestacado("/bin/true", {}, "/pasta/que/nao/existe"));
    EXPECT_TRUE(sistema.IniciaDestacado("true", {}, "/"));
}
