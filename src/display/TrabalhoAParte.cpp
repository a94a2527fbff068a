/*
 * Starts each job on a detached std::thread and counts the jobs still running, so the process's
 * end can ask whether any remain.
 */
#include "TrabalhoAParte.h"

#include <atomic>
#include <thread>

namespace {
// Raised before the thread starts and lowered after the job returns, so the count never misses a
// job that is just starting.
std::atomic<int> EmCurso{0};
} // namespace

void ExecutaAParte(std::function<void()> p_Trabalho)
{
    ++EmCurso;
    std::thread([trabalho = std::move(p_Trabalho)] {
        trabalho();
        --EmCurso;
    }).detach();
}

bool TrabalhoAParteEmCurso()
{
    return EmCurso > 0;
}
