#include "SinaisEncerramento.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace SinaisEncerramento {

namespace {

std::atomic<bool> gv_Recebido{false};
int FPipe[2] = {-1, -1};
std::function<void()> FAoEncerrar;

void Manipulador(int p_Sinal)
{
    Avisa(p_Sinal);
}

void PedeFimDoLaco()
{
    QCoreApplication* aplicacao = QCoreApplication::instance();
    if (!aplicacao)
        return;
    QMetaObject::invokeMethod(
        aplicacao,
        [] {
            if (FAoEncerrar)
                FAoEncerrar();
            QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
}

// Reads the pipe; the first signal asks the loop to end and arms the limit.
void Ouvinte(int p_LimiteMs)
{
    for (;;) {
        unsigned char sinal = 0;
        const ssize_t lido = ::read(FPipe[0], &sinal, 1);
        if (lido < 0)
            continue; // EINTR
        if (lido == 0)
            return;
        std::fprintf(stderr, "tavor: sinal %d recebido, encerrando\n", int(sinal));
        PedeFimDoLaco();
        std::this_thread::sleep_for(std::chrono::milliseconds(p_LimiteMs));
        std::fprintf(stderr, "tavor: o programa não terminou a tempo depois do sinal; encerrado\n");
        std::fflush(stderr);
        ::_exit(0);
    }
}

} // namespace

void Instala(std::function<void()> p_AoEncerrar, int p_LimiteMs)
{
    FAoEncerrar = std::move(p_AoEncerrar);
    if (FPipe[0] >= 0)
        return;
    if (::pipe2(FPipe, O_CLOEXEC) != 0) {
        std::perror("tavor: pipe");
        return;
    }
    std::thread(Ouvinte, p_LimiteMs).detach();
    struct sigaction acao{};
    acao.sa_handler = Manipulador;
    sigemptyset(&acao.sa_mask);
    acao.sa_flags = SA_RESTART;
    for (int sinal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sinal, &acao, nullptr);
}

void Avisa(int p_Sinal)
{
    // Only the first one counts; write() is safe in a signal handler. It may
    // set errno, which the code the signal interrupted may be about to read:
    // kept as it was.
    const int erro = errno;
    if (!gv_Recebido.exchange(true) && FPipe[1] >= 0) {
        const unsigned char sinal = static_cast<unsigned char>(p_Sinal);
        [[maybe_unused]] const ssize_t escrito = ::write(FPipe[1], &sinal, 1);
    }
    errno = erro;
}

bool Recebido()
{
    return gv_Recebido;
}

} // namespace SinaisEncerramento
