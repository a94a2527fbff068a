// A wait that another thread can cut short: a stop ends it (and every later
// one) at once, a wake-up ends the current one (or the next, when nobody is
// waiting) without stopping. The timed part goes through TSistema::EsperaSinal,
// so tests can shorten it.
#pragma once

#include <condition_variable>
#include <mutex>

// What ended a wait.
enum class TFimEspera { Parada, Despertada, TempoEsgotado };

class TEsperaInterrompivel
{
public:
    // Waits up to p_Milissegundos; a stop or a wake-up ends it earlier.
    TFimEspera Espera(int p_Milissegundos);
    // Ends the current wait and makes every later one end at once.
    void Para();
    // Ends the current wait (or the next one) early, once.
    void Desperta();
    bool Parada() const;

private:
    mutable std::mutex FTrava;
    std::condition_variable FSinal;
    bool FParada = false;
    bool FDespertada = false;
};
