// The real display under real Wayland compositors, headless: Weston with its
// desktop shell (a panel takes part of the screen, as in a desktop session)
// and cage, the kiosk compositor. Each is started and ended by its process
// id, with a runtime folder of its own; the display must stay up, full
// screen, and show a call. Under cage it runs once as cage's own client and
// once through the kiosk session's script (tavor_painel), as the session file
// starts it, which must run it on Wayland. On Weston's screen, shot twice,
// the footer must scroll and the clock change.
#include "comum/BancoTeste.h"
#include "comum/PastaScriptsTeste.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <QDirIterator>

#include <csignal>
#include <optional>
#include <utility>
#include <pwd.h>
#include <unistd.h>

namespace {

constexpr int PermanenciaMs = 30000;

struct TCompositor
{
    const char* Nome;
    const char* Programa;
    bool Sessao = false; // through the kiosk session's script
    bool SemViewport = false; // the display draws as where the compositor has no viewports (cage 0.1)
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
        if (GetParam().SemViewport)
            ambiente.insert("TAVOR_WAYLAND_SEM_VIEWPORT", "1");
        return ambiente;
    }

    // Weston's desktop shell on a 1920 × 1080 headless output; the display
    // started into it. p_Capturas: its screen may be shot (its debug protocol).
    void IniciaWeston(bool p_Capturas = false)
    {
        QProcessEnvironment ambiente = Ambiente();
        Compositor.setProcessEnvironment(ambiente);
        Compositor.setProcessChannelMode(QProcess::MergedChannels);
        QStringList argumentos = {"--backend=headless-backend.so", "--socket=tavor-teste", "--width=1920",
                                  "--height=1080", "--use-pixman", "--idle-time=0"};
        if (p_Capturas)
            argumentos << "--debug";
        Compositor.start("weston", argumentos);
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
                // Each entry as far as it goes: what matters is checked on the folders above.
                while (item.hasNext())
                    if (::lchown(qPrintable(item.next()), ninguem->pw_uid, ninguem->pw_gid) != 0)
                        continue;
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

    // Weston's whole screen, as its screenshooter client writes it.
    QImage CapturaTela()
    {
        QTemporaryDir pasta;
        QProcess cliente;
        QProcessEnvironment ambiente = Ambiente();
        ambiente.insert("WAYLAND_DISPLAY", "tavor-teste");
        cliente.setProcessEnvironment(ambiente);
        cliente.setWorkingDirectory(pasta.path());
        cliente.setProcessChannelMode(QProcess::MergedChannels);
        cliente.start("weston-screenshooter", {});
        if (!cliente.waitForFinished(10000))
            cliente.kill();
        cliente.waitForFinished(3000);
        const QStringList imagens = QDir(pasta.path()).entryList({"*.png"}, QDir::Files);
        EXPECT_EQ(imagens.size(), 1) << cliente.readAll().toStdString();
        return imagens.isEmpty() ? QImage()
                                 : QImage(pasta.filePath(imagens.front())).convertToFormat(QImage::Format_RGB32);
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

namespace {

// The rows of p_Area where the two pictures differ: their first and last
// ({-1, -1} when none does).
std::pair<int, int> LinhasDiferentes(const QImage& p_A, const QImage& p_B, const QRect& p_Area)
{
    std::pair<int, int> linhas{-1, -1};
    for (int y = p_Area.top(); y <= p_Area.bottom(); ++y)
        for (int x = p_Area.left(); x <= p_Area.right(); ++x)
            if ((p_A.pixel(x, y) ^ p_B.pixel(x, y)) & 0xFFFFFF) {
                linhas = {linhas.first < 0 ? y : linhas.first, y};
                break;
            }
    return linhas;
}

// Colours in p_Area, up to p_Ate.
int Cores(const QImage& p_Imagem, const QRect& p_Area, int p_Ate)
{
    QSet<QRgb> cores;
    for (int y = p_Area.top(); y <= p_Area.bottom() && cores.size() < p_Ate; ++y)
        for (int x = p_Area.left(); x <= p_Area.right(); ++x)
            cores.insert(p_Imagem.pixel(x, y) & 0xFFFFFF);
    return int(cores.size());
}

// The colours in p_Area other than p_Fundo, and the most common of them.
struct TContagemCores
{
    QSet<QRgb> Cores;
    std::optional<QRgb> MaisComum;
};

TContagemCores ContaCores(const QImage& p_Imagem, const QRect& p_Area, QRgb p_Fundo)
{
    QHash<QRgb, int> vezes;
    for (int y = p_Area.top(); y <= p_Area.bottom(); ++y)
        for (int x = p_Area.left(); x <= p_Area.right(); ++x)
            if (const QRgb cor = p_Imagem.pixel(x, y) & 0xFFFFFF; cor != p_Fundo)
                ++vezes[cor];
    TContagemCores contagem;
    for (auto it = vezes.cbegin(); it != vezes.cend(); ++it) {
        contagem.Cores.insert(it.key());
        if (!contagem.MaisComum || it.value() > vezes[*contagem.MaisComum])
            contagem.MaisComum = it.key();
    }
    return contagem;
}

} // namespace

// What reaches the screen of a compositor that renders without a GPU
// (Weston with pixman): the footer, which has a surface of its own there,
// scrolls on it with its fade at the edge, and the window's clock changes on
// it, in two shots of the whole screen taken more than a second apart. The
// footer's strip is kept by the compositor and cropped at each step; told to
// draw as where the compositor has no viewports, it paints each frame.
class NaTelaDoWayland : public NoWayland
{
};

TEST_P(NaTelaDoWayland, RodapeERelogioChegamATela)
{
    if (QStandardPaths::findExecutable("weston-screenshooter").isEmpty())
        GTEST_SKIP() << "weston-screenshooter is not installed.";
    QFile ini(Pasta.filePath("ROZERERO.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // A message some four screens long: its text enters at the right edge and
    // stays across it for more than two minutes.
    const QString mensagem = QString("Bem-vindos! Retire sua senha e aguarde ser chamado no painel. "
                                     "Obrigado pela visita. ")
                                 .repeated(4);
    ini.write("[MONITOR]\r\nMENSAGEM_RODAPE=" + mensagem.toLatin1()
              + "\r\nVELOCIDADE_MSG_RODAPE=30\r\nINC_VELOCIDADE_MSG_RODAPE=1\r\n");
    ini.close();
    IniciaWeston(true);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Log().contains("Chamada exibida: F-21 Mesa 01"); }, 30000))
        << Saida().toStdString() << Log().toStdString();
    QTest::qWait(1000); // the call's own redraw is over
    const QImage antes = CapturaTela();
    QTest::qWait(1500);
    const QImage depois = CapturaTela();
    ASSERT_EQ(antes.size(), QSize(1920, 1080));
    ASSERT_EQ(depois.size(), QSize(1920, 1080));
    // The full-screen window's footer takes its bottom rows (48 of them),
    // inside the window's border.
    const QRect rodape(20, 1080 - 30, 1880, 28);
    const QRect acima(0, 0, 1920, 1080 - 60);
    EXPECT_GE(Cores(antes, rodape, 2), 2) << "the footer shows no text";
    EXPECT_GE(LinhasDiferentes(antes, depois, rodape).first, 0) << "the footer did not move on the screen";
    // The text fades out at the right edge (the footer's last 15 columns,
    // x 1904 to 1918, the first of them in the font colour): there it never
    // has the font colour it has elsewhere, and it is there in a fade colour.
    const QRect borda(1905, rodape.top(), 14, rodape.height());
    const QRect meio(rodape.left(), rodape.top(), borda.left() - rodape.left(), rodape.height());
    for (const QImage* tela : {&antes, &depois}) {
        const QRgb fundo = tela->pixel(borda.right(), rodape.top()) & 0xFFFFFF;
        const TContagemCores noMeio = ContaCores(*tela, meio, fundo);
        ASSERT_TRUE(noMeio.MaisComum.has_value()) << "no text in the footer";
        const TContagemCores naBorda = ContaCores(*tela, borda, fundo);
        EXPECT_FALSE(naBorda.Cores.contains(*noMeio.MaisComum)) << "the text keeps its colour at the edge";
        EXPECT_FALSE(naBorda.Cores.isEmpty()) << "no text fading at the edge";
    }
    // Above it only the clock changes: its digits whole (some 40 rows tall),
    // not a strip of them.
    const auto [primeira, ultima] = LinhasDiferentes(antes, depois, acima);
    EXPECT_GE(ultima - primeira + 1, 20) << "the clock did not change on the screen (rows " << primeira << " to "
                                         << ultima << ")";
    EXPECT_EQ(BancoTeste::ProcessosDe(Executavel).size(), 1) << Saida().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Compositores, NaTelaDoWayland,
                         ::testing::Values(TCompositor{"Weston", "weston"},
                                           TCompositor{"WestonSemViewport", "weston", false, true}),
                         [](const auto& p_Info) { return std::string(p_Info.param.Nome); });

INSTANTIATE_TEST_SUITE_P(Compositores, NoWayland,
                         ::testing::Values(TCompositor{"Weston", "weston"}, TCompositor{"cage", "cage"},
                                           TCompositor{"SessaoCage", "cage", true}),
                         [](const auto& p_Info) { return std::string(p_Info.param.Nome); });
