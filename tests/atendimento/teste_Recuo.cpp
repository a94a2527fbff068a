// The pause of a desk before it tries again: growing, bounded and random.
#include "TRecuo.h"
#include "comum/SistemaTeste.h"

#include <QDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

TEST(Recuo, PausasCrescemAteOLimiteComAcaso)
{
    TSistemaInstalado sistema(QDir::tempPath());
    constexpr int Desks = 20;
    constexpr int Tentativas = 8;
    for (int mesa = 0; mesa < Desks; ++mesa) {
        TRecuo recuo;
        for (int i = 0; i < Tentativas; ++i)
            recuo.Espera();
    }
    std::lock_guard trava(sistema->Trava);
    ASSERT_EQ(sistema->Esperas.size(), Desks * Tentativas);
    std::set<int> primeiras;
    for (int mesa = 0; mesa < Desks; ++mesa) {
        int limite = TRecuo::LimiteInicialMs;
        for (int i = 0; i < Tentativas; ++i) {
            const int espera = sistema->Esperas[mesa * Tentativas + i];
            EXPECT_GE(espera, limite / 2) << "try " << i;
            EXPECT_LE(espera, limite) << "try " << i;
            limite = std::min(limite * 2, TRecuo::LimiteMaximoMs);
        }
        primeiras.insert(sistema->Esperas[mesa * Tentativas]);
    }
    // Desks that collided together do not all wait the same time.
    EXPECT_GT(primeiras.size(), 1u);
    // The last tries wait at least half the largest pause.
    EXPECT_GE(sistema->Esperas.back(), TRecuo::LimiteMaximoMs / 2);
}
