// A copy's attempt in a row of failed starts, as the restart script hands it
// over, and the wait before each attempt.
#include "platform/TentativasPartida.h"

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <chrono>
#include <climits>

using namespace std::chrono_literals;

namespace {

// The variable as the restart script would set it (nothing: unset), read afresh.
void Parte(const char* p_Valor)
{
    if (p_Valor)
        qputenv(TentativasPartida::Variavel, QByteArray(p_Valor));
    else
        qunsetenv(TentativasPartida::Variavel);
    TentativasPartida::Reinicia();
}

class Tentativas : public ::testing::Test
{
protected:
    void TearDown() override { Parte(nullptr); }
};

} // namespace

TEST_F(Tentativas, EsperaDobraAteTrintaSegundos)
{
    const struct
    {
        int Tentativa;
        std::chrono::milliseconds Espera;
    } casos[] = {
        {-3, 0ms}, {0, 0ms}, {1, 0ms},  {2, 1s},  {3, 2s},   {4, 4s},      {5, 8s},
        {6, 16s},  {7, 30s}, {8, 30s}, {40, 30s}, {1000, 30s}, {INT_MAX, 30s},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(TentativasPartida::EsperaAntes(caso.Tentativa), caso.Espera) << caso.Tentativa;
}

TEST_F(Tentativas, LidaDoAmbienteUmaVezETiradaDele)
{
    const struct
    {
        const char* Valor;
        int Atual;
    } casos[] = {
        {nullptr, 1}, {"1", 1}, {"2", 2}, {"7", 7}, {"0", 1}, {"-4", 1}, {"x", 1}, {"", 1},
    };
    for (const auto& caso : casos) {
        Parte(caso.Valor);
        EXPECT_EQ(TentativasPartida::Atual(), caso.Atual) << (caso.Valor ? caso.Valor : "(none)");
        // What this copy starts does not inherit it.
        EXPECT_FALSE(qEnvironmentVariableIsSet(TentativasPartida::Variavel));
        // Later changes of the environment are not this copy's attempt.
        qputenv(TentativasPartida::Variavel, QByteArray("9"));
        EXPECT_EQ(TentativasPartida::Atual(), caso.Atual);
    }
}

TEST_F(Tentativas, ProximaContinuaARodadaAteUmaPartidaBemSucedida)
{
    // A first start that fails: the next copy is the second attempt, and so on.
    Parte(nullptr);
    EXPECT_EQ(TentativasPartida::Proxima(), 2);
    Parte("2");
    EXPECT_EQ(TentativasPartida::Proxima(), 3);
    Parte("6");
    EXPECT_EQ(TentativasPartida::Proxima(), 7);
    EXPECT_EQ(TentativasPartida::EsperaAntes(TentativasPartida::Proxima()), 30s);
    // This copy reached the calls: its restart (midnight, a lost connection)
    // starts a new row, with no wait.
    TentativasPartida::MarcaPartidaBemSucedida();
    EXPECT_EQ(TentativasPartida::Proxima(), 1);
    EXPECT_EQ(TentativasPartida::Atual(), 6);
    EXPECT_EQ(TentativasPartida::EsperaAntes(TentativasPartida::Proxima()), 0ms);
    // A number beyond any sensible row stays bounded: it grows no further.
    Parte("2147483647");
    EXPECT_EQ(TentativasPartida::Proxima(), TentativasPartida::Atual());
    EXPECT_EQ(TentativasPartida::EsperaAntes(TentativasPartida::Proxima()), 30s);
}
