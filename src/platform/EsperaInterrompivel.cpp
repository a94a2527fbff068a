/*
 * Both flags live under one mutex, and the condition variable is notified only after the lock is
 * released. The predicate given to EsperaSinal reads the flags under that same lock. When both are
 * set, a stop outranks a pending wake-up.
 */
#include "EsperaInterrompivel.h"

#include "Sistema.h"

TFimEspera TEsperaInterrompivel::Espera(int p_Milissegundos)
{
    std::unique_lock trava(FTrava);
    TSistema::Instancia().EsperaSinal(FSinal, trava, p_Milissegundos, [this] { return FParada || FDespertada; });
    if (FParada)
        return TFimEspera::Parada;
    if (FDespertada) {
        // Cleared here, so one Desperta ends exactly one wait.
        FDespertada = false;
        return TFimEspera::Despertada;
    }
    return TFimEspera::TempoEsgotado;
}

void TEsperaInterrompivel::Para()
{
    {
        std::lock_guard trava(FTrava);
        FParada = true;
    }
    FSinal.notify_all();
}

void TEsperaInterrompivel::Desperta()
{
    {
        std::lock_guard trava(FTrava);
        FDespertada = true;
    }
    FSinal.notify_all();
}

bool TEsperaInterrompivel::Parada() const
{
    std::lock_guard trava(FTrava);
    return FParada;
}
