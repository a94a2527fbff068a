#include "TentativasPartida.h"

#include <QtGlobal>

#include <algorithm>
#include <mutex>
#include <optional>

namespace TentativasPartida {

namespace {

// Beyond it the wait is the longest anyway; the bound keeps the count small.
constexpr int TentativaMaxima = 1000;

std::mutex Trava;
std::optional<int> Lida;
bool BemSucedida = false;

int LeDoAmbiente()
{
    bool ok = false;
    const int valor = qEnvironmentVariableIntValue(Variavel, &ok);
    qunsetenv(Variavel);
    return ok && valor >= 1 ? std::min(valor, TentativaMaxima) : 1;
}

int AtualComTrava()
{
    if (!Lida)
        Lida = LeDoAmbiente();
    return *Lida;
}

} // namespace

int Atual()
{
    std::lock_guard trava(Trava);
    return AtualComTrava();
}

void MarcaPartidaBemSucedida()
{
    std::lock_guard trava(Trava);
    BemSucedida = true;
}

int Proxima()
{
    std::lock_guard trava(Trava);
    return BemSucedida ? 1 : std::min(AtualComTrava() + 1, TentativaMaxima);
}

std::chrono::milliseconds EsperaAntes(int p_Tentativa)
{
    if (p_Tentativa <= 1)
        return std::chrono::milliseconds(0);
    // 2^(p_Tentativa - 2) seconds; from the seventh attempt on it is past the cap.
    const int expoente = std::min(p_Tentativa - 2, 6);
    return std::min<std::chrono::milliseconds>(std::chrono::seconds(1 << expoente), EsperaMaxima);
}

void Reinicia()
{
    std::lock_guard trava(Trava);
    Lida.reset();
    BemSucedida = false;
}

} // namespace TentativasPartida
