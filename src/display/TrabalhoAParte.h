// Work that may wait on the network, run on a thread of its own that the
// window thread never waits for. The process's end asks whether any still
// runs: such a thread must not meet the process's teardown.
#pragma once

#include <functional>

void ExecutaAParte(std::function<void()> p_Trabalho);
bool TrabalhoAParteEmCurso();
