// The footer marquee's cost per frame at 1920 pixels wide, and the CPU the
// whole display uses while idle (no calls, marquee at speed 30, step 1) over
// 30 seconds at 1920 × 1080. Usage: bench_rodape [--segundos N] [google benchmark flags]
#include "ArgumentosBench.h"
#include "display/ALScrollingText.h"
#include "display/ufrmPrincipal.h"
#include "platform/RaizFirebird.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

const char* const Uso = "Usage: bench_rodape [--segundos N] [google benchmark flags]\n"
                        "  --segundos N  how long the idle display is measured (default 30)";

void Quadro(benchmark::State& p_Estado)
{
    TALScrollingText rodape(nullptr, "rodape");
    rodape.resize(1920, 33);
    QFont fonte("Caladea");
    fonte.setPixelSize(33);
    fonte.setBold(true);
    rodape.setFont(fonte);
    rodape.SetTextDirection(TTextDirection::tdRightToLeft);
    rodape.SetText("PEDIMOS SUA COMPREENSÃO! Entre os horários de 10h30min e 14h, nosso contingente de "
                   "colaboradores é reduzido em razão do intervalo de almoço. Obrigado.");
    QImage tela(1920, 33, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : p_Estado) {
        rodape.Position -= 1;
        if (rodape.Position <= 1920 - rodape.LarguraFaixa())
            rodape.Position = 0;
        rodape.Compoe(); // two block copies and the keyed draw
        QPainter pintor(&tela);
        pintor.drawImage(0, 0, rodape.Quadro());
    }
}
BENCHMARK(Quadro)->Unit(benchmark::kMillisecond);

double SegundosDeCpu()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return uso.ru_utime.tv_sec + uso.ru_stime.tv_sec + (uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
}

void ExibicaoOciosa(int p_Segundos)
{
    QTemporaryDir pasta;
    const QString banco = pasta.filePath("ROZERERO.FDB");
    QProcess::execute(QString(TAVOR_DIR_FONTE) + "/scripts/criar_banco.sh", {banco});
    QFile cliente(QCoreApplication::applicationDirPath() + "/TAVOR_CLIENTE.INI");
    const bool tinhaCliente = cliente.exists();
    const QString copia = pasta.filePath("cliente.ini");
    if (tinhaCliente)
        QFile::copy(cliente.fileName(), copia);
    cliente.open(QIODevice::WriteOnly | QIODevice::Truncate);
    cliente.write(("[CLIENTE]\r\nSERVIDOR=\r\nBANCO=" + banco + "\r\n").toUtf8());
    cliente.close();
    QFile monitor(QCoreApplication::applicationDirPath() + "/ROZERERO.ini");
    const bool tinhaMonitor = monitor.exists();
    if (tinhaMonitor)
        QFile::copy(monitor.fileName(), pasta.filePath("monitor.ini"));
    monitor.open(QIODevice::WriteOnly | QIODevice::Truncate);
    monitor.write("[MONITOR]\r\nMENSAGEM_RODAPE=Bem-vindos ao cartório. Aguarde ser chamado pelo painel.\r\n"
                  "VELOCIDADE_MSG_RODAPE=30\r\nINC_VELOCIDADE_MSG_RODAPE=1\r\n");
    monitor.close();
    {
        TFrmPrincipal janela;
        janela.show();
        QElapsedTimer relogio;
        relogio.start();
        while (relogio.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        janela.setGeometry(0, 0, 1920, 1080);
        const double inicio = SegundosDeCpu();
        QEventLoop laco;
        QTimer::singleShot(p_Segundos * 1000, &laco, &QEventLoop::quit);
        laco.exec();
        const double cpu = SegundosDeCpu() - inicio;
        std::printf("idle display at %dx%d for %d s: %.2f s of CPU = %.2f %% of one core (marquee %d px wide)\n",
                    janela.width(), janela.height(), p_Segundos, cpu, 100.0 * cpu / p_Segundos,
                    janela.findChild<QWidget*>("ALScrollingText1")->width());
    }
    QFile::remove(cliente.fileName());
    QFile::remove(monitor.fileName());
    if (tinhaCliente)
        QFile::copy(copia, cliente.fileName());
    if (tinhaMonitor)
        QFile::copy(pasta.filePath("monitor.ini"), monitor.fileName());
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication aplicacao(argc, argv);
    TArgumentosBench argumentos(argc, argv, {"--segundos"}, Uso);
    if (!argumentos.IniciaBenchmark())
        return 2;
    PreparaRaizFirebird(QCoreApplication::applicationDirPath());
    const int segundos = argumentos.Valor("--segundos", "30").toInt();
    benchmark::RunSpecifiedBenchmarks();
    ExibicaoOciosa(segundos);
    benchmark::Shutdown();
    return 0;
}
