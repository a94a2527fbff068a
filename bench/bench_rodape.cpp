// What the footer marquee costs on a 3840 × 2160 screen (--tela WxH for another).
//
// 1. Google Benchmark: one step (the move and the frame it paints) of a
//    marquee as wide as the screen.
// 2. The CPU of this process, measured with getrusage over --segundos seconds
//    of real, timer-driven running (speed 30, step 1, as the display's
//    defaults): the marquee alone in a screen-sized window, scrolling and off
//    (disabled, empty text, speed 0); then the whole idle display (its own
//    embedded database, no calls) with the marquee scrolling and off, and off
//    once more after a call event has come. Under X the X server's CPU is
//    printed beside it when its lock file names its pid, under Wayland the
//    compositor's (the process holding the listening socket).
//
// It runs under QT_QPA_PLATFORM (offscreen when unset); when it runs offscreen
// it runs the CPU part once more as a child under X (xcb) when DISPLAY is set,
// and under Wayland when WAYLAND_DISPLAY is.
//
// Usage: bench_rodape [--segundos N] [--tela WxH] [google benchmark flags]
#include "ArquivosExibicao.h"
#include "IsqlBench.h"
#include "display/ALScrollingText.h"
#include "display/ufrmPrincipal.h"
#include "platform/RaizFirebird.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

const QString TextoLongo = "PEDIMOS SUA COMPREENSÃO! Entre os horários de 10h30min e 14h, nosso contingente de "
                           "colaboradores é reduzido em razão do intervalo de almoço. Obrigado.";

// The screen measured.
QSize Tela(3840, 2160);

// The display's footer as wide as the screen (33 pixels tall at 1080 lines).
int AlturaRodape()
{
    return int(std::lrint(33.0 * Tela.height() / 1080));
}

void PreparaRodape(TALScrollingText& p_Rodape)
{
    p_Rodape.resize(Tela.width(), AlturaRodape());
    QFont fonte("Caladea");
    fonte.setPixelSize(AlturaRodape());
    fonte.setBold(true);
    p_Rodape.setFont(fonte);
    p_Rodape.SetLayout(TTextLayout::tlBottom);
    p_Rodape.SetTextDirection(TTextDirection::tdRightToLeft);
    p_Rodape.SetText(TextoLongo);
    p_Rodape.SetSpeed(30);
    p_Rodape.SetPixelJump(1);
}

void PassoDoRodape(benchmark::State& p_Estado)
{
    TALScrollingText rodape(nullptr, "rodape");
    PreparaRodape(rodape);
    QImage tela(Tela.width(), AlturaRodape(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : p_Estado) {
        rodape.Avanca();
        rodape.render(&tela); // the frame the step asks for, through paintEvent
    }
}
BENCHMARK(PassoDoRodape)->Unit(benchmark::kMicrosecond);

double SegundosDeCpu()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return double(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) + (uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
}

// The pid of the local X server of DISPLAY, from its lock file.
std::optional<qint64> PidServidorX()
{
    const QRegularExpressionMatch m =
        QRegularExpression(R"(^:(\d+)(\.\d+)?$)").match(qEnvironmentVariable("DISPLAY"));
    if (!m.hasMatch())
        return std::nullopt;
    QFile trava("/tmp/.X" + m.captured(1) + "-lock");
    if (!trava.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    const qint64 pid = trava.readAll().trimmed().toLongLong(&ok);
    return ok ? std::optional(pid) : std::nullopt;
}

// The pid of the Wayland compositor of WAYLAND_DISPLAY: the process holding
// the socket that listens at its path.
std::optional<qint64> PidCompositor()
{
    const QString nome = qEnvironmentVariable("WAYLAND_DISPLAY", "wayland-0");
    const QString caminho = nome.startsWith('/') ? nome : qEnvironmentVariable("XDG_RUNTIME_DIR") + "/" + nome;
    QFile unix("/proc/net/unix");
    if (!unix.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray inode;
    for (const QByteArray& linha : unix.readAll().split('\n')) {
        const QList<QByteArray> campos = linha.simplified().split(' ');
        if (campos.size() >= 8 && campos[7] == caminho.toLocal8Bit())
            inode = campos[6];
    }
    if (inode.isEmpty())
        return std::nullopt;
    const QByteArray alvo = "socket:[" + inode + "]";
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 id = pid.toLongLong(&ok);
        if (!ok || id == QCoreApplication::applicationPid())
            continue;
        const QDir fds("/proc/" + pid + "/fd");
        for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
            char ligacao[64] = {};
            const ssize_t n = ::readlink(qPrintable(fds.filePath(fd)), ligacao, sizeof ligacao - 1);
            if (n > 0 && QByteArray(ligacao, int(n)) == alvo)
                return id;
        }
    }
    return std::nullopt;
}

// User and system CPU seconds of another process, from /proc.
std::optional<double> SegundosDeCpuDe(qint64 p_Pid)
{
    QFile stat(QString("/proc/%1/stat").arg(p_Pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray linha = stat.readAll();
    // The fields after the command name (which may hold blanks) in parentheses.
    const QList<QByteArray> campos = linha.mid(linha.lastIndexOf(')') + 2).split(' ');
    if (campos.size() < 13)
        return std::nullopt;
    return double(campos[11].toLongLong() + campos[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// Counts the marquee's steps (each draws a frame): the events of its timer.
class TContaQuadros : public QObject
{
public:
    int Quadros = 0;
    bool eventFilter(QObject*, QEvent* p_Evento) override
    {
        if (p_Evento->type() == QEvent::Timer)
            ++Quadros;
        return false;
    }
};

// Runs the event loop for p_Segundos and prints the CPU it took.
void MedeCpu(const char* p_Caso, int p_Segundos, QWidget* p_Rodape)
{
    TContaQuadros contador;
    QTimer* passo = p_Rodape->findChild<QTimer*>("passo");
    passo->installEventFilter(&contador);
    // 0: no X server or compositor to measure.
    const QString plataforma = QGuiApplication::platformName();
    const qint64 pidX = plataforma == "xcb"       ? PidServidorX().value_or(0)
                        : plataforma == "wayland" ? PidCompositor().value_or(0)
                                                  : 0;
    const std::optional<double> xInicio = pidX > 0 ? SegundosDeCpuDe(pidX) : std::nullopt;
    const double inicio = SegundosDeCpu();
    QElapsedTimer relogio;
    relogio.start();
    QEventLoop laco;
    QTimer::singleShot(p_Segundos * 1000, &laco, &QEventLoop::quit);
    laco.exec();
    const double decorrido = relogio.elapsed() / 1000.0;
    const double cpu = SegundosDeCpu() - inicio;
    passo->removeEventFilter(&contador);
    std::printf("%-9s %-42s %5.1f s  process %6.3f %% of a core  %6.1f frames/s", qPrintable(QGuiApplication::platformName()),
                p_Caso, decorrido, 100.0 * cpu / decorrido, contador.Quadros / decorrido);
    const std::optional<double> xFim = pidX > 0 ? SegundosDeCpuDe(pidX) : std::nullopt;
    if (xInicio && xFim)
        std::printf("  %s %6.3f %% of a core", plataforma == "xcb" ? "X server" : "compositor",
                    100.0 * (*xFim - *xInicio) / decorrido);
    std::printf("\n");
    std::fflush(stdout);
}

// Lets the window reach the screen and settle before a measurement.
void Assenta(int p_Milissegundos = 1500)
{
    QElapsedTimer relogio;
    relogio.start();
    while (relogio.elapsed() < p_Milissegundos)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

void RodapeSozinho(int p_Segundos)
{
    QWidget janela;
    janela.setGeometry(QRect(QPoint(0, 0), Tela));
    janela.setAutoFillBackground(true);
    auto* rodape = new TALScrollingText(&janela, "rodape");
    PreparaRodape(*rodape);
    rodape->move(0, Tela.height() - AlturaRodape());
    // On a screen, full screen and without a frame, as the display: a
    // compositor that places a framed window under its panel leaves the
    // footer off the screen, where it is neither shown nor painted.
    janela.setWindowFlag(Qt::FramelessWindowHint);
    if (QGuiApplication::platformName() == "offscreen")
        janela.show();
    else
        janela.showFullScreen();
    janela.activateWindow();
    Assenta();
    MedeCpu("footer alone, scrolling", p_Segundos, rodape);
    rodape->SetEnabled(false);
    Assenta(200);
    MedeCpu("footer alone, disabled", p_Segundos, rodape);
    rodape->SetText("");
    Assenta(200);
    MedeCpu("footer alone, disabled, empty text", p_Segundos, rodape);
    rodape->SetText(TextoLongo);
    rodape->SetEnabled(true);
    rodape->SetSpeed(0);
    Assenta(200);
    MedeCpu("footer alone, speed 0", p_Segundos, rodape);
}

void ExibicaoOciosa(int p_Segundos)
{
    QTemporaryDir pasta;
    const QString banco = pasta.filePath("ROZERERO.FDB");
    QProcess::execute(QString(TAVOR_DIR_FONTE) + "/scripts/criar_banco.sh", {banco});
    TArquivosDaExibicao arquivos("[CLIENTE]\r\nSERVIDOR=\r\nBANCO=" + banco.toUtf8() + "\r\n",
                                 "[MONITOR]\r\nMENSAGEM_RODAPE=" + TextoLongo.toUtf8()
                                     + "\r\nVELOCIDADE_MSG_RODAPE=30\r\nINC_VELOCIDADE_MSG_RODAPE=1\r\n");
    TFrmPrincipal janela;
    janela.show();
    janela.activateWindow();
    Assenta(2000);
    // A screen of that size takes the whole window by itself (X without a
    // window manager does not); offscreen the window is given that size.
    if (janela.size() != Tela)
        janela.setGeometry(QRect(QPoint(0, 0), Tela));
    Assenta();
    auto* rodape = janela.findChild<TALScrollingText*>("ALScrollingText1");
    std::printf("display %dx%d, footer %dx%d, poller %s\n", janela.width(), janela.height(), rodape->width(),
                rodape->height(), janela.PollerAtivo() ? "running" : "NOT running");
    MedeCpu("idle display, footer scrolling", p_Segundos, rodape);
    // What the window does with an empty footer message.
    rodape->SetText("");
    rodape->SetEnabled(false);
    Assenta(200);
    MedeCpu("idle display, footer off (no message)", p_Segundos, rodape);
    // Once a call event has come (a call made and ended), an idle display
    // with nothing called reads the database less often.
    Isql({"-q", "-user", "SYSDBA", banco},
         "SET TERM ^ ;\nEXECUTE BLOCK AS BEGIN POST_EVENT 'TAVOR_CHAMADA'; END^\nSET TERM ; ^\nCOMMIT;\n");
    QElapsedTimer espera;
    espera.start();
    while (!janela.AvisosDeChamadaAtivos() && espera.elapsed() < 10000)
        Assenta(100);
    Assenta(6000); // the cycle under way ends
    MedeCpu(janela.AvisosDeChamadaAtivos() ? "idle display, footer off, after an event"
                                           : "idle display, footer off, NO EVENT CAME",
            p_Segundos, rodape);
}

void MedeTudo(int p_Segundos)
{
    RodapeSozinho(p_Segundos);
    ExibicaoOciosa(p_Segundos);
}

// Takes this program's own options out of argv, leaving Google Benchmark's.
struct TOpcoes
{
    int Segundos = 10;
    bool SoCpu = false; // the child run under X or Wayland
};

TOpcoes SeparaOpcoes(int& p_Argc, char** p_Argv)
{
    TOpcoes opcoes;
    int j = 1;
    for (int i = 1; i < p_Argc; ++i) {
        if (std::strcmp(p_Argv[i], "--segundos") == 0 && i + 1 < p_Argc)
            opcoes.Segundos = std::max(1, std::atoi(p_Argv[++i]));
        else if (std::strcmp(p_Argv[i], "--tela") == 0 && i + 1 < p_Argc) {
            const QList<QByteArray> wh = QByteArray(p_Argv[++i]).split('x');
            if (wh.size() == 2 && wh[0].toInt() > 0 && wh[1].toInt() > 0)
                Tela = QSize(wh[0].toInt(), wh[1].toInt());
        } else if (std::strcmp(p_Argv[i], "--so-cpu") == 0)
            opcoes.SoCpu = true;
        else
            p_Argv[j++] = p_Argv[i];
    }
    p_Argc = j;
    p_Argv[j] = nullptr;
    return opcoes;
}

// The CPU part once more, in a child on another platform (xcb, wayland).
int MedeEm(const char* p_Plataforma, int p_Segundos)
{
    QProcess filho;
    filho.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert("QT_QPA_PLATFORM", p_Plataforma);
    filho.setProcessEnvironment(ambiente);
    filho.start(QCoreApplication::applicationFilePath(),
                {"--so-cpu", "--segundos", QString::number(p_Segundos), "--tela",
                 QString("%1x%2").arg(Tela.width()).arg(Tela.height())});
    if (!filho.waitForFinished(-1) || filho.exitCode() != 0) {
        std::fprintf(stderr, "the run on %s failed\n", p_Plataforma);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const TOpcoes opcoes = SeparaOpcoes(argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication aplicacao(argc, argv);
    PreparaRaizFirebird(QCoreApplication::applicationDirPath());
    if (opcoes.SoCpu) {
        MedeTudo(opcoes.Segundos);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    MedeTudo(opcoes.Segundos);
    int codigo = 0;
    if (QGuiApplication::platformName() == "offscreen" && qEnvironmentVariableIsSet("DISPLAY"))
        codigo |= MedeEm("xcb", opcoes.Segundos);
    if (QGuiApplication::platformName() == "offscreen" && qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        codigo |= MedeEm("wayland", opcoes.Segundos);
    return codigo;
}
