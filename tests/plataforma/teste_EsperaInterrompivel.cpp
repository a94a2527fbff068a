#include "platform/EsperaInterrompivel.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Runs p_Acao on another thread 100 ms from now; the thread joins when dropped.
struct TDepois
{
    explicit TDepois(std::function<void()> p_Acao)
        : Thread(QThread::create([p_Acao] {
              QThread::msleep(100);
              p_Acao();
          }))
    {
        Thread->start();
    }
    ~TDepois() { Thread->wait(); }
    std::unique_ptr<QThread> Thread;
};

} // namespace

TEST(EsperaInterrompivel, SemSinalEsgotaOTempo)
{
    TEsperaInterrompivel espera;
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_EQ(espera.Espera(50), TFimEspera::TempoEsgotado);
    EXPECT_GE(relogio.elapsed(), 45);
    EXPECT_EQ(espera.Espera(0), TFimEspera::TempoEsgotado);
    EXPECT_FALSE(espera.Parada());
}

TEST(EsperaInterrompivel, ParadaDeOutraThreadTerminaUmaEsperaLonga)
{
    TEsperaInterrompivel espera;
    QElapsedTimer relogio;
    relogio.start();
    {
        TDepois para([&] { espera.Para(); });
        EXPECT_EQ(espera.Espera(30000), TFimEspera::Parada);
    }
    EXPECT_LT(relogio.elapsed(), 5000); // generous; the point is not waiting 30 s
    // Stopped for good: every later wait ends at once.
    relogio.restart();
    EXPECT_EQ(espera.Espera(30000), TFimEspera::Parada);
    EXPECT_LT(relogio.elapsed(), 1000);
    EXPECT_TRUE(espera.Parada());
}

TEST(EsperaInterrompivel, DespertarTerminaUmaEsperaUmaVez)
{
    TEsperaInterrompivel espera;
    {
        TDepois desperta([&] { espera.Desperta(); });
        EXPECT_EQ(espera.Espera(30000), TFimEspera::Despertada);
    }
    // A wake-up while nobody waits ends the next wait, and only that one.
    espera.Desperta();
    EXPECT_EQ(espera.Espera(30000), TFimEspera::Despertada);
    EXPECT_EQ(espera.Espera(20), TFimEspera::TempoEsgotado);
    EXPECT_FALSE(espera.Parada());
    // A stop wins over a pending wake-up.
    espera.Desperta();
    espera.Para();
    EXPECT_EQ(espera.Espera(30000), TFimEspera::Parada);
}
