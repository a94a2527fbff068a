// The black gap of a restart: from the old copy's last frame to the new
// copy's first frame over the whole screen.
//
// Runs the real display (build/bin's tavor_monitor_senha) on an X screen of
// its own (Xvfb through scripts/sob_xvfb.sh, 1920 x 1080 unless
// TAVOR_XVFB_TELA says otherwise; the program starts itself again under it
// when DISPLAY is not set), installed in a folder of its own with the demo
// office's database on the embedded engine. Each round forces a restart as a
// package upgrade does: a new copy of the program file is renamed over the
// running one; the display notices it, logs it and restarts through its
// restart script, which every kind of restart shares (midnight, a lost
// connection, an update). Each copy notes its frames (TAVOR_MARCA_QUADROS):
// the moment of its latest frame and of its first frame that covered the
// screen. The gap of a round runs from the old copy's last frame to the new
// copy's first full-screen frame; beside it, from the old process's end
// (seen by polling every 5 ms) to that frame.
//
// --espera-script MS gives the restart script a pause before the new copy
// (TAVOR_ESPERA_REINICIO_MS), as the script had when it slept 10 s: with
// 10000 it shows the gap as it was.
//
// Usage: bench_reinicio [--reinicios 5] [--espera-script 0]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

struct TOpcoes
{
    int Reinicios = 5;
    int EsperaScriptMs = 0;
};

TOpcoes LeOpcoes(const QStringList& p_Argumentos)
{
    TOpcoes opcoes;
    for (int i = 1; i + 1 < p_Argumentos.size(); i += 2) {
        if (p_Argumentos[i] == "--reinicios")
            opcoes.Reinicios = std::max(1, p_Argumentos[i + 1].toInt());
        else if (p_Argumentos[i] == "--espera-script")
            opcoes.EsperaScriptMs = std::max(0, p_Argumentos[i + 1].toInt());
        else
            qFatal("Uso: bench_reinicio [--reinicios N] [--espera-script MS]");
    }
    return opcoes;
}

qint64 AgoraUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void Executa(const QString& p_Programa, const QStringList& p_Argumentos, const QProcessEnvironment& p_Ambiente)
{
    QProcess processo;
    processo.setProcessEnvironment(p_Ambiente);
    processo.setProcessChannelMode(QProcess::MergedChannels);
    processo.start(p_Programa, p_Argumentos);
    processo.waitForFinished(-1);
    if (processo.exitStatus() != QProcess::NormalExit || processo.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(p_Programa), processo.readAll().constData());
}

void Escreve(const QString& p_Arquivo, const QByteArray& p_Conteudo)
{
    QFile arquivo(p_Arquivo);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("Cannot write %s", qPrintable(p_Arquivo));
    arquivo.write(p_Conteudo);
}

QByteArray Le(const QString& p_Arquivo)
{
    QFile arquivo(p_Arquivo);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll().trimmed() : QByteArray();
}

// Running, and not a zombie waiting for its parent.
bool Vivo(qint64 p_Pid)
{
    if (p_Pid <= 0 || ::kill(pid_t(p_Pid), 0) != 0)
        return false;
    return !Le(QString("/proc/%1/status").arg(p_Pid)).contains("\nState:\tZ");
}

double Mediana(std::vector<double> p_Valores)
{
    if (p_Valores.empty())
        return 0;
    std::sort(p_Valores.begin(), p_Valores.end());
    const size_t meio = p_Valores.size() / 2;
    return p_Valores.size() % 2 ? p_Valores[meio] : (p_Valores[meio - 1] + p_Valores[meio]) / 2;
}

// The display installed in a folder of its own, as on a workstation, with
// the demo office on the embedded engine.
class TInstalacao
{
public:
    explicit TInstalacao(int p_EsperaScriptMs)
    {
        const QString bin = QCoreApplication::applicationDirPath();
        FPrograma = Pasta() + "/tavor_monitor_senha";
        if (!QFile::copy(bin + "/tavor_monitor_senha", FPrograma))
            qFatal("No %s/tavor_monitor_senha: build it first", qPrintable(bin));
        QFile::link(bin + "/firebird", Pasta() + "/firebird");
        for (const char* pasta : {"privada", "quadros", "travas"})
            QDir().mkpath(Pasta() + "/" + pasta);
        QFile::setPermissions(Pasta() + "/privada",
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        FAmbiente = QProcessEnvironment::systemEnvironment();
        FAmbiente.insert("FIREBIRD", bin + "/firebird");
        FAmbiente.insert("FIREBIRD_LOCK", Pasta() + "/travas");
        const QString banco = Pasta() + "/ROZERERO.FDB";
        Executa(QString(TAVOR_DIR_FONTE) + "/scripts/criar_banco.sh", {banco, "--demo"}, FAmbiente);
        Escreve(Pasta() + "/TAVOR_CLIENTE.INI", "[CLIENTE]\r\nSERVIDOR=\r\nBANCO=" + banco.toUtf8() + "\r\n");
        Escreve(Pasta() + "/ROZERERO.ini", "[MONITOR]\r\nMENSAGEM_RODAPE=Bem-vindos! Aguarde a chamada no painel.\r\n"
                                           "VELOCIDADE_MSG_RODAPE=20\r\nINC_VELOCIDADE_MSG_RODAPE=2\r\n");
        // The display's own Firebird root beside it, as installed.
        FAmbiente.remove("FIREBIRD");
        FAmbiente.insert("XDG_RUNTIME_DIR", Pasta() + "/privada");
        FAmbiente.insert("TAVOR_MARCA_QUADROS", Pasta() + "/quadros");
        FAmbiente.insert("TAVOR_ESPERA_REINICIO_MS", QString::number(p_EsperaScriptMs));
    }
    ~TInstalacao()
    {
        // Only the copies this run started, by their ids.
        for (int i = 0; i < 50; ++i) {
            const qint64 pid = CopiaAtual();
            if (!Vivo(pid))
                break;
            ::kill(pid_t(pid), i < 25 ? SIGTERM : SIGKILL);
            QThread::msleep(200);
        }
    }
    TInstalacao(const TInstalacao&) = delete;
    TInstalacao& operator=(const TInstalacao&) = delete;

    QString Pasta() const { return FPasta.path(); }

    qint64 Inicia()
    {
        QProcess processo;
        processo.setProcessEnvironment(FAmbiente);
        processo.setProgram(FPrograma);
        processo.setWorkingDirectory(Pasta());
        processo.setStandardOutputFile(Pasta() + "/saida.txt", QIODevice::Append);
        processo.setStandardErrorFile(Pasta() + "/saida.txt", QIODevice::Append);
        qint64 pid = 0;
        if (!processo.startDetached(&pid))
            qFatal("The display did not start");
        return pid;
    }

    // The running copy, as the display's lock names it.
    qint64 CopiaAtual() const
    {
        return Le(Pasta() + "/privada/tavor/tavor_monitor_senha.trava").toLongLong();
    }

    // A package upgrade: a new file renamed over the running program's.
    void SubstituiPrograma() const
    {
        const QString novo = Pasta() + "/novo";
        QFile::remove(novo);
        if (!QFile::copy(QCoreApplication::applicationDirPath() + "/tavor_monitor_senha", novo)
            || ::rename(QFile::encodeName(novo).constData(), QFile::encodeName(FPrograma).constData()) != 0)
            qFatal("Could not replace the program");
    }

    std::optional<qint64> PrimeiroQuadro(qint64 p_Pid) const { return Marca(p_Pid, "primeiro"); }
    std::optional<qint64> UltimoQuadro(qint64 p_Pid) const { return Marca(p_Pid, "ultimo"); }

private:
    std::optional<qint64> Marca(qint64 p_Pid, const char* p_Tipo) const
    {
        bool ok = false;
        const qint64 us = Le(QString("%1/quadros/%2.%3").arg(Pasta()).arg(p_Pid).arg(p_Tipo)).toLongLong(&ok);
        return ok && us > 0 ? std::optional<qint64>(us) : std::nullopt;
    }

    QTemporaryDir FPasta;
    QString FPrograma;
    QProcessEnvironment FAmbiente;
};

// Waits until p_Condicao holds, polling every 5 ms; false after p_LimiteMs.
template <typename F>
bool Aguarda(F p_Condicao, int p_LimiteMs)
{
    QElapsedTimer relogio;
    relogio.start();
    while (!p_Condicao()) {
        if (relogio.elapsed() > p_LimiteMs)
            return false;
        QThread::msleep(5);
    }
    return true;
}

// Runs this program again under the private X screen, when it has none.
int SobXvfb(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("TAVOR_XVFB_TELA"))
        qputenv("TAVOR_XVFB_TELA", "1920x1080");
    std::vector<char*> argumentos;
    QByteArray script = QByteArray(TAVOR_DIR_FONTE) + "/scripts/sob_xvfb.sh";
    QByteArray bash = "/bin/bash";
    argumentos.push_back(bash.data());
    argumentos.push_back(script.data());
    for (int i = 0; i < argc; ++i)
        argumentos.push_back(argv[i]);
    argumentos.push_back(nullptr);
    ::execv("/bin/bash", argumentos.data());
    std::perror("bench_reinicio: sob_xvfb.sh");
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return SobXvfb(argc, argv);
    QCoreApplication aplicacao(argc, argv);
    const TOpcoes opcoes = LeOpcoes(aplicacao.arguments());
    TInstalacao instalacao(opcoes.EsperaScriptMs);

    qint64 atual = instalacao.Inicia();
    if (!Aguarda([&] { return instalacao.PrimeiroQuadro(atual).has_value(); }, 60000))
        qFatal("The display never covered the screen (see %s/saida.txt)", qPrintable(instalacao.Pasta()));
    std::printf("Restart gap of the display (%s, restart script pause %d ms), %d restarts by a replaced program file\n",
                qgetenv("TAVOR_XVFB_TELA").constData(), opcoes.EsperaScriptMs, opcoes.Reinicios);
    std::printf("%8s %22s %22s\n", "restart", "last -> first full (ms)", "old end -> first (ms)");
    std::vector<double> lacunas;
    std::vector<double> desdeOFim;
    for (int i = 1; i <= opcoes.Reinicios; ++i) {
        // The display settles (polling, its file watched) before each upgrade.
        QThread::msleep(3000);
        instalacao.SubstituiPrograma();
        // The watch takes the file once it is stable and answers --version,
        // then waits for a quiet moment: well within two minutes.
        if (!Aguarda([&] { return !Vivo(atual); }, 120000))
            qFatal("The display did not restart for the new file (see %s)", qPrintable(instalacao.Pasta()));
        const qint64 fimAntigo = AgoraUs();
        qint64 nova = 0;
        if (!Aguarda(
                [&] {
                    nova = instalacao.CopiaAtual();
                    return nova != atual && instalacao.PrimeiroQuadro(nova).has_value();
                },
                120000))
            qFatal("No new copy covered the screen (see %s/saida.txt)", qPrintable(instalacao.Pasta()));
        const std::optional<qint64> ultimo = instalacao.UltimoQuadro(atual);
        const qint64 primeiro = *instalacao.PrimeiroQuadro(nova);
        const double lacuna = ultimo ? double(primeiro - *ultimo) / 1000.0 : -1;
        const double apos = double(primeiro - fimAntigo) / 1000.0;
        lacunas.push_back(lacuna);
        desdeOFim.push_back(apos);
        std::printf("%8d %22.0f %22.0f\n", i, lacuna, apos);
        std::fflush(stdout);
        atual = nova;
    }
    std::printf("median: last frame -> first full-screen frame %.0f ms (max %.0f ms); old process end -> first "
                "full-screen frame %.0f ms\n",
                Mediana(lacunas), *std::max_element(lacunas.begin(), lacunas.end()), Mediana(desdeOFim));
    return 0;
}
