// Work that may wait on the network (a query, a detach, a listener's stop),
// run on a thread of its own that the window thread never waits for. The
// process's end lets it finish for a moment, then ends without meeting it.
#pragma once

#include <functional>

void ExecutaAParte(std::function<void()> p_Trabalho);
bool TrabalhoAParteEmCurso();
// True when none runs any more, waiting at most p_Ms for them.
bool EsperaTrabalhoAParte(int p_Ms);
