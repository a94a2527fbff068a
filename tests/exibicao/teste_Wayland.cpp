// The real display under real Wayland compositors, headless: Weston with its
// desktop shell (a panel takes part of the screen, as in a desktop session)
// and cage, the kiosk compositor. Each is started and ended by its process
// id, with a runtime folder of its own; the display must stay up, full
// screen, and show a call. Under cage it runs once as cage's own client and
// once through the kiosk session's script (tavor_painel), as the session file
// starts it, which must run it on Wayland.
#include "comum/BancoTeste.h"
#include "comum/PastaScriptsTeste.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <QDirIterator>

#include <csignal>
#include <pwd.h>
#include <unistd.h>

namespace {

constexpr int PermanenciaMs = 30000;

struct TCompositor
{
    const char* Nome;
    const char* Programa;
    bool Sessao = false; // through the kiosk session's script
};

// The processes cage started (its client, the display).
QList<qint64> Filhos(qint64 p_Pai)
{
    QFile arquivo(QString("/proc/%1/task/%1/children").arg(p_Pai));
    QList<qint64> ids;
    if (arquivo.open(QIODevice::ReadOnly))
        for (const QByteArray& id : arquivo.readAll().split(' '))
            if (!id.trimmed().isEmpty())
                ids << id.trimmed().toLongLong();
    return ids;
}

class NoWayland : public ::testing::TestWithParam<TCompositor>
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(GetParam().Programa).isEmpty())
            GTEST_SKIP() << GetParam().Programa << " is not installed.";
        ASSERT_TRUE(Pasta.isValid() && Runtime.isValid());
        QFile::setPermissions(Runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        Executavel = BancoTeste::InstalaPrograma(Pasta.path(), "tavor_monitor_senha");
        const QString banco = BancoTeste::CriaBanco(Pasta.path());
        BancoTeste::EscreveConexao(Pasta.path(), "", banco);
        QFile ini(Pasta.filePath("TAVOR_CLIENTE.INI"));
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write(("[GERAL]\r\nLOG_ATIVO=S\r\nDATA_LOG_ATIVO=" + QDate::currentDate().toString("dd/MM/yyyy") + "\r\n")
                      .toUtf8());
        ini.close();
        BancoTeste::TConexao conexao(banco);
        conexao.Executa(BancoTeste::DadosEscritorio());
        conexao.Executa(BancoTeste::InsereSenha(1, "F", 21, 0, "A", "1"));
    }

    void TearDown() override
    {
        // The session's script, the display, by their ids; then the
        // compositor, by its own.
        for (qint64 id : FSessao)
            ::kill(pid_t(id), SIGTERM);
        for (qint64 id : BancoTeste::ProcessosDe(Executavel))
            ::kill(pid_t(id), SIGTERM);
        Exibicao.waitForFinished(10000);
        if (Compositor.state() != QProcess::NotRunning && !Compositor.waitForFinished(5000)) {
            Compositor.terminate();
            if (!Compositor.waitForFinished(5000))
                Compositor.kill();
        }
        Compositor.waitForFinished(3000);
        for (qint64 id : BancoTeste::ProcessosDe(Executavel))
            ::kill(pid_t(id), SIGKILL);
    }

    QProcessEnvironment Ambiente() const
    {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.remove("DISPLAY"); // no X to fall back on
        ambiente.remove("FIREBIRD");
        ambiente.insert("XDG_RUNTIME_DIR", Runtime.path());
        ambiente.insert("QT_QPA_PLATFORM", "wayland");
        ambiente.insert("TAVOR_ESPERA_MENSAGEM_MS", "300");
        return ambiente;
    }

    // Weston's desktop shell on a 1920 × 1080 headless output; the display started into it.
    void IniciaWeston()
    {
        QProcessEnvironment ambiente = Ambiente();
        Compositor.setProcessEnvironment(ambiente);
        Compositor.setProcessChannelMode(QProcess::MergedChannels);
        Compositor.start("weston", {"--backend=headless-backend.so", "--socket=tavor-teste", "--width=1920",
                                    "--height=1080", "--use-pixman", "--idle-time=0"});
        ASSERT_TRUE(Compositor.waitForStarted(10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(Runtime.filePath("tavor-teste")); }, 15000))
            << Compositor.readAll().toStdString();
        ambiente.insert("WAYLAND_DISPLAY", "tavor-teste");
        Exibicao.setProcessEnvironment(ambiente);
        Exibicao.setWorkingDirectory(Pasta.path());
        Exibicao.setProcessChannelMode(QProcess::MergedChannels);
        Exibicao.start(Executavel, {});
        ASSERT_TRUE(Exibicao.waitForStarted(10000));
    }

    // cage on a headless output runs the display as its only client. cage
    // refuses to run as root: there it runs as nobody, in folders given to it.
    void IniciaCage()
    {
        QProcessEnvironment ambiente = Ambiente();
        ambiente.insert("WLR_BACKENDS", "headless");
        ambiente.insert("WLR_RENDERER", "pixman");
        ambiente.insert("WLR_LIBINPUT_NO_DEVICES", "1");
        QString programa = "cage";
        QStringList argumentos = {"--", Executavel};
        if (GetParam().Sessao) {
            // The script beside the display, as installed; it picks Wayland itself.
            const QString script = Pasta.filePath("tavor_painel");
            ASSERT_TRUE(QFile::copy(QString(TAVOR_DIR_FONTE) + "/instalacao/painel/tavor_painel", script));
            argumentos = QStringList{"--", script};
            ambiente.remove("QT_QPA_PLATFORM");
        }
        if (::geteuid() == 0) {
            const passwd* ninguem = ::getpwnam("nobody");
            ASSERT_NE(ninguem, nullptr);
            ASSERT_TRUE(QDir(Pasta.path()).mkpath("travas"));
            ambiente.insert("FIREBIRD_LOCK", Pasta.filePath("travas"));
            ambiente.insert("HOME", Pasta.path());
            for (const QString& caminho : {Pasta.path(), Runtime.path()}) {
                ASSERT_EQ(::chown(qPrintable(caminho), ninguem->pw_uid, ninguem->pw_gid), 0);
                QDirIterator item(caminho, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDirIterator::Subdirectories);
                while (item.hasNext())
                    ::lchown(qPrintable(item.next()), ninguem->pw_uid, ninguem->pw_gid);
            }
            argumentos = QStringList{"--reuid=nobody", "--regid=" + QString::number(ninguem->pw_gid),
                                     "--clear-groups", "cage"} + argumentos;
            programa = "setpriv";
        }
        Compositor.setProcessEnvironment(ambiente);
        Compositor.setWorkingDirectory(Pasta.path());
        Compositor.setProcessChannelMode(QProcess::MergedChannels);
        Compositor.start(programa, argumentos);
        ASSERT_TRUE(Compositor.waitForStarted(10000));
        // setpriv becomes cage; cage starts the display (or the script that does).
        ASSERT_TRUE(QTest::qWaitFor([&] { return BancoTeste::ProcessosDe(Executavel).size() == 1; }, 20000))
            << Saida().toStdString();
        if (GetParam().Sessao)
            FSessao = Filhos(Compositor.processId());
    }

    QString Log() const
    {
        QFile arquivo(Pasta.filePath("LOG/Log_" + QDate::currentDate().toString("ddMMyyyy") + ".txt"));
        return arquivo.open(QIODevice::ReadOnly) ? QString::fromLatin1(arquivo.readAll()) : QString();
    }
    QString Saida()
    {
        if (Exibicao.isOpen())
            FSaida += Exibicao.readAll();
        FSaida += Compositor.readAll();
        return QString::fromLocal8Bit(FSaida);
    }

    TPastaScripts Privada; // the display's single-instance socket and scripts
    QTemporaryDir Pasta;
    QTemporaryDir Runtime;
    QString Executavel;
    QProcess Compositor;
    QProcess Exibicao;
    QByteArray FSaida;
    QList<qint64> FSessao; // the session's script, under cage
};

// The environment a process was started with.
QByteArray AmbienteDe(qint64 p_Id)
{
    QFile arquivo(QString("/proc/%1/environ").arg(p_Id));
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

} // namespace

TEST_P(NoWayland, FicaNoArEMostraAChamada)
{
    if (QString(GetParam().Programa) == "weston")
        IniciaWeston();
    else
        IniciaCage();
    ASSERT_FALSE(HasFatalFailure());
    // The same copy stays up the whole time, and shows the call.
    std::optional<qint64> copia;
    QElapsedTimer relogio;
    relogio.start();
    while (relogio.elapsed() < PermanenciaMs) {
        const QList<qint64> copias = BancoTeste::ProcessosDe(Executavel);
        ASSERT_EQ(copias.size(), 1) << "the display is not up: " << Saida().toStdString() << Log().toStdString();
        if (!copia)
            copia = copias.front();
        ASSERT_EQ(copias.front(), *copia) << "the display started again";
        ASSERT_EQ(Compositor.state(), QProcess::Running) << Saida().toStdString();
        QTest::qWait(250);
    }
    EXPECT_TRUE(Log().contains("Chamada exibida: F-21 Mesa 01")) << Log().toStdString();
    const QString saida = Saida();
    EXPECT_FALSE(saida.contains("Protocol error") || saida.contains("does not match")) << saida.toStdString();
    EXPECT_FALSE(saida.contains("Setting cursor position is not possible")) << saida.toStdString();
    if (GetParam().Sessao) {
        // cage runs the script, the script the display, on Wayland.
        ASSERT_EQ(FSessao.size(), 1);
        EXPECT_EQ(Filhos(Compositor.processId()), FSessao);
        EXPECT_TRUE(Filhos(FSessao.front()).contains(*copia));
        EXPECT_TRUE(AmbienteDe(*copia).split('\0').contains("QT_QPA_PLATFORM=wayland"));
    } else if (QString(GetParam().Programa) == "cage") {
        EXPECT_EQ(Filhos(Compositor.processId()), QList<qint64>{*copia});
    }
}

INSTANTIATE_TEST_SUITE_P(Compositores, NoWayland,
                         ::testing::Values(TCompositor{"Weston", "weston"}, TCompositor{"cage", "cage"},
                                           TCompositor{"SessaoCage", "cage", true}),
                         [](const auto& p_Info) { return std::string(p_Info.param.Nome); });
