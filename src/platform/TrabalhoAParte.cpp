/*
 * Runs each task on its own detached thread and keeps a mutex-guarded count of tasks still
 * running, so callers can ask whether any still runs or wait, for a bounded time, until none does.
 */
#include "TrabalhoAParte.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {
std::mutex Trava;
std::condition_variable Fim;
int EmCurso = 0;
} // namespace

void ExecutaAParte(std::function<void()> p_Trabalho)
{
    {
        std::lock_guard trava(Trava);
        // Counted before the thread starts, so a wait begun right afterwards cannot miss it.
        ++EmCurso;
    }
    std::thread([trabalho = std::move(p_Trabalho)] {
        try {
            trabalho();
        } catch (...) {
            // Its own failures are its own to report; the count must go down.
        }
        std::lock_guard trava(Trava);
        --EmCurso;
        Fim.notify_all();
    }).detach();
}

bool TrabalhoAParteEmCurso()
{
    std::lock_guard trava(Trava);
    return EmCurso > 0;
}

bool EsperaTrabalhoAParte(int p_Ms)
{
    std::unique_lock trava(Trava);
    return Fim.wait_for(trava, std::chrono::milliseconds(p_Ms), [] { return EmCurso == 0; });
}
