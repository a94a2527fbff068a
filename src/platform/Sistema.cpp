#include "Sistema.h"

#include "PastaDados.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <cstdlib>
#include <ctime>
#include <memory>

#include <sys/timex.h>

namespace {

// The services in force. Threads left running (a poller let go, work apart)
// may call them at any time, also while a test puts others in place: the
// pointer is swapped atomically, and services put out of force are kept
// until the process ends, never freed under such a call.
std::atomic<TSistema*>& Atual()
{
    static std::atomic<TSistema*> sistema{new TSistema};
    return sistema;
}

void Aposenta(TSistema* p_Sistema)
{
    static std::mutex trava;
    static auto* aposentados = new std::vector<std::unique_ptr<TSistema>>; // never destroyed, as the threads
    std::lock_guard guarda(trava);
    aposentados->emplace_back(p_Sistema);
}

// The started program's side of IniciaDestacado, in the forked copy: only
// async-signal-safe calls. Standard input, output and error read and write
// /dev/null, every other descriptor is closed, signals are back to their
// defaults. An exec that fails writes its errno to p_Aviso.
[[noreturn]] void ExecutaDestacado(char* const* p_Argumentos, const char* p_Pasta, int p_Aviso, int p_Limite)
{
    // The failure channel goes to descriptor 3 (close-on-exec), out of the
    // way of 0-2 even when the parent had them closed.
    const int aviso = ::fcntl(p_Aviso, F_DUPFD_CLOEXEC, 3);
    const int nulo = ::open("/dev/null", O_RDWR);
    if (aviso < 0 || nulo < 0)
        ::_exit(127);
    for (int padrao = 0; padrao <= 2; ++padrao)
        ::dup2(nulo, padrao);
    if (aviso != 3) {
        ::dup2(aviso, 3);
        ::fcntl(3, F_SETFD, FD_CLOEXEC);
    }
    if (::close_range(4, ~0U, 0) != 0)
        for (int fd = 4; fd < p_Limite; ++fd)
            ::close(fd);
    sigset_t nenhum;
    ::sigemptyset(&nenhum);
    ::sigprocmask(SIG_SETMASK, &nenhum, nullptr);
    struct sigaction padrao{};
    padrao.sa_handler = SIG_DFL;
    for (int sinal = 1; sinal < NSIG; ++sinal)
        ::sigaction(sinal, &padrao, nullptr);
    if (p_Pasta[0] == '\0' || ::chdir(p_Pasta) == 0)
        ::execv(p_Argumentos[0], p_Argumentos);
    const int erro = errno;
    [[maybe_unused]] const ssize_t escrito = ::write(3, &erro, sizeof erro);
    ::_exit(127);
}

} // namespace

TSistema::~TSistema() = default;

TSistema& TSistema::Instancia()
{
    return *Atual().load();
}

void TSistema::Substitui(TSistema* p_Sistema)
{
    Aposenta(Atual().exchange(p_Sistema ? p_Sistema : new TSistema));
}

QString TSistema::PastaExecutavel()
{
    static const QString pasta = [] {
        const QString executavel = QCoreApplication::applicationDirPath() + '/';
        const QString dados = PastaDadosInstalada(executavel);
        return dados.isEmpty() ? executavel : dados;
    }();
    return pasta;
}

QString TSistema::CaminhoExecutavel()
{
    // Learnt once, at the first call (main makes it early): once a new file
    // is renamed over the running one, /proc/self/exe no longer names a file.
    static const QString caminho = QCoreApplication::applicationFilePath();
    return caminho;
}

QString TSistema::ArquivoEmExecucao()
{
    return "/proc/self/exe";
}

QDateTime TSistema::Agora()
{
    return QDateTime::currentDateTime();
}

qint64 TSistema::Monotonico()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void TSistema::Dorme(int p_Milissegundos)
{
    if (p_Milissegundos > 0)
        QThread::msleep(static_cast<unsigned long>(p_Milissegundos));
}

bool TSistema::EsperaSinal(std::condition_variable& p_Sinal, std::unique_lock<std::mutex>& p_Trava,
                           int p_Milissegundos, const std::function<bool()>& p_Pronto)
{
    return p_Sinal.wait_for(p_Trava, std::chrono::milliseconds(std::max(0, p_Milissegundos)), p_Pronto);
}

bool TSistema::IniciaDestacado(const QString& p_Programa, const QStringList& p_Argumentos,
                               const QString& p_Pasta)
{
    const QString programa =
        p_Programa.contains('/') ? p_Programa : QStandardPaths::findExecutable(p_Programa);
    if (programa.isEmpty())
        return false;
    // Everything the child needs is made before the fork: after it, only
    // calls that are safe in a copy of a threaded process are allowed.
    std::vector<QByteArray> textos{QFile::encodeName(programa)};
    for (const QString& argumento : p_Argumentos)
        textos.push_back(QFile::encodeName(argumento));
    std::vector<char*> argumentos;
    for (QByteArray& texto : textos)
        argumentos.push_back(texto.data());
    argumentos.push_back(nullptr);
    const QByteArray pasta = QFile::encodeName(p_Pasta);
    const int limite = int(std::max(256L, ::sysconf(_SC_OPEN_MAX)));

    int aviso[2];
    if (::pipe2(aviso, O_CLOEXEC) != 0)
        return false;
    const pid_t intermediario = ::fork();
    if (intermediario == 0) {
        // A session of its own; the grandchild is adopted by init, so that
        // nobody has to wait for it and it outlives this program.
        ::setsid();
        const pid_t neto = ::fork();
        if (neto != 0)
            ::_exit(neto < 0 ? 1 : 0);
        ExecutaDestacado(argumentos.data(), pasta.constData(), aviso[1], limite);
    }
    ::close(aviso[1]);
    bool iniciado = false;
    if (intermediario > 0) {
        int estado = 0;
        while (::waitpid(intermediario, &estado, 0) < 0 && errno == EINTR) {
        }
        int erro = 0;
        ssize_t lidos;
        while ((lidos = ::read(aviso[0], &erro, sizeof erro)) < 0 && errno == EINTR) {
        }
        // Nothing came back: the descriptor closed on a successful exec.
        iniciado = WIFEXITED(estado) && WEXITSTATUS(estado) == 0 && lidos == 0;
    }
    ::close(aviso[0]);
    return iniciado;
}

bool TSistema::AjustaRelogio(const QDateTime& p_Momento)
{
    const qint64 ms = p_Momento.toMSecsSinceEpoch();
    timespec momento{};
    momento.tv_sec = time_t(ms / 1000);
    momento.tv_nsec = long(ms % 1000) * 1000000L;
    return clock_settime(CLOCK_REALTIME, &momento) == 0;
}

bool TSistema::RelogioSincronizadoPelaRede()
{
    // The kernel's own flag, which every network-time daemon keeps; reading it
    // (no mode bits set) needs no privilege.
    timex estado{};
    const int situacao = adjtimex(&estado);
    return situacao != -1 && situacao != TIME_ERROR && !(estado.status & STA_UNSYNC);
}

QList<QPair<qint64, QString>> TSistema::Processos()
{
    QList<QPair<qint64, QString>> processos;
    const QDir proc("/proc");
    for (const QString& nome : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numero = false;
        const qint64 id = nome.toLongLong(&numero);
        if (!numero)
            continue;
        // Processes of other users cannot be read: they are skipped.
        const QString executavel = QFileInfo(proc.filePath(nome + "/exe")).symLinkTarget();
        if (!executavel.isEmpty())
            processos.append({id, executavel});
    }
    return processos;
}

qint64 TSistema::IdProcesso()
{
    return QCoreApplication::applicationPid();
}

void TSistema::TerminaProcesso(qint64 p_Id)
{
    ::kill(pid_t(p_Id), SIGKILL);
}

void TSistema::EncerraProcesso(int p_Codigo)
{
    std::_Exit(p_Codigo);
}
