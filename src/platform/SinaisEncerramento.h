// SIGTERM, SIGINT and SIGHUP end the program in order: whatever thread the
// signal lands on, a thread of its own hears it through a pipe, asks the event
// loop to end and, should the program still be busy (a query that waits), ends
// the process itself after a grace time.
#pragma once

#include <functional>

namespace SinaisEncerramento {

// Installs the handlers (once; later calls only replace p_AoEncerrar).
// p_AoEncerrar runs on the event loop's thread when a signal came, before the
// loop is asked to end with exit code 0. p_LimiteMs: the process ends with
// exit code 0 that long after the signal even if the loop never returns.
void Instala(std::function<void()> p_AoEncerrar, int p_LimiteMs = 2500);

// Safe inside a signal handler or a library's callback: as if p_Sinal came.
void Avisa(int p_Sinal);

// True once an end was asked for: failures seen from then on are the end's
// own (closed connections), not faults to recover from.
bool Recebido();

} // namespace SinaisEncerramento
