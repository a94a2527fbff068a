// A copy's place in a row of starts that failed. The restart script gives the
// new copy its attempt (TAVOR_TENTATIVA_PARTIDA on its command line) and
// starts it at once; the copy itself waits before it tries the database
// again, longer at each attempt, while its screen says that it has no
// connection. A copy that reached the calls starts the row again.
#pragma once

#include <chrono>

namespace TentativasPartida {

// The environment variable that carries the attempt to the new copy.
inline constexpr char Variavel[] = "TAVOR_TENTATIVA_PARTIDA";
// The longest wait between two attempts.
inline constexpr std::chrono::seconds EsperaMaxima{30};

// This copy's attempt in the row: 1 for a first start (no variable, or one
// that is not a whole number from 1 up). Read at the first call, which takes
// the variable out of the environment, so that nothing this copy starts
// inherits it: main asks first, before any thread runs.
int Atual();
// This copy reached showing the calls: its restart starts a new row.
void MarcaPartidaBemSucedida();
// The attempt of the copy a restart starts now: 1 once this copy reached
// the calls, otherwise the one after this copy's.
int Proxima();
// How long attempt p_Tentativa waits before it tries: nothing for the first,
// then 1 s, 2 s, 4 s ... doubling up to EsperaMaxima.
std::chrono::milliseconds EsperaAntes(int p_Tentativa);

// Forgets what was read and marked: the next Atual() reads the environment
// again (tests).
void Reinicia();

} // namespace TentativasPartida
