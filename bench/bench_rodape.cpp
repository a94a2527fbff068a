// What the footer marquee costs at 1920 × 1080.
//
// 1. Google Benchmark: one step (the move and the frame it paints) of a
//    1920-pixel-wide marquee.
// 2. The CPU of this process, measured with getrusage over --segundos seconds
//    of real, timer-driven running (speed 30, step 1, as the display's
//    defaults): the marquee alone in a 1920 × 1080 window, scrolling and off
//    (disabled, empty text, speed 0); then the whole idle display (its own
//    embedded database, no calls) with the marquee scrolling and off, and off
//    once more after a call event has come. Under X
//    the X server's CPU is printed beside it when its lock file names its pid.
//
// It runs under QT_QPA_PLATFORM (offscreen when unset); when it runs offscreen
// and DISPLAY is set, it runs the CPU part once more as a child under X (xcb).
//
// Usage: bench_rodape [--segundos N] [google benchmark flags]
#include "ArquivosExibicao.h"
#include "IsqlBench.h"
#include "display/ALScrollingText.h"
#include "display/ufrmPrincipal.h"
#include "platform/RaizFirebird.h"

#include <QApplication>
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

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

const QString TextoLongo = "PEDIMOS SUA COMPREENSÃO! Entre os horários de 10h30min e 14h, nosso contingente de "
                           "colaboradores é reduzido em razão do intervalo de almoço. Obrigado.";

// The display's footer at 1920 pixels wide (its font scaled as at 1080 lines).
void PreparaRodape(TALScrollingText& p_Rodape)
{
    p_Rodape.resize(1920, 33);
    QFont fonte("Caladea");
    fonte.setPixelSize(33);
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
    QImage tela(1920, 33, QImage::Format_ARGB32_Premultiplied);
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
    // 0: no X server to measure.
    const qint64 pidX = QGuiApplication::platformName() == "xcb" ? PidServidorX().value_or(0) : 0;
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
        std::printf("  X server %6.3f %% of a core", 100.0 * (*xFim - *xInicio) / decorrido);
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
    janela.setGeometry(0, 0, 1920, 1080);
    janela.setAutoFillBackground(true);
    auto* rodape = new TALScrollingText(&janela, "rodape");
    PreparaRodape(*rodape);
    rodape->move(0, 1080 - 33);
    janela.show();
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
    janela.setGeometry(0, 0, 1920, 1080);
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
    bool SoCpu = false; // the child run under X
};

TOpcoes SeparaOpcoes(int& p_Argc, char** p_Argv)
{
    TOpcoes opcoes;
    int j = 1;
    for (int i = 1; i < p_Argc; ++i) {
        if (std::strcmp(p_Argv[i], "--segundos") == 0 && i + 1 < p_Argc)
            opcoes.Segundos = std::max(1, std::atoi(p_Argv[++i]));
        else if (std::strcmp(p_Argv[i], "--so-cpu") == 0)
            opcoes.SoCpu = true;
        else
            p_Argv[j++] = p_Argv[i];
    }
    p_Argc = j;
    p_Argv[j] = nullptr;
    return opcoes;
}

// The CPU part once more, in a child under X.
int MedeSobX(int p_Segundos)
{
    QProcess filho;
    filho.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert("QT_QPA_PLATFORM", "xcb");
    filho.setProcessEnvironment(ambiente);
    filho.start(QCoreApplication::applicationFilePath(), {"--so-cpu", "--segundos", QString::number(p_Segundos)});
    if (!filho.waitForFinished(-1) || filho.exitCode() != 0) {
        std::fprintf(stderr, "the run under X failed\n");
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
    if (QGuiApplication::platformName() == "offscreen" && qEnvironmentVariableIsSet("DISPLAY"))
        return MedeSobX(opcoes.Segundos);
    return 0;
}
