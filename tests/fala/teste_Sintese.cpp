/*
 * Exercises the espeak synthesizer on its own. An announcement has to come out as audible samples
 * of a plausible length, and a longer text has to give longer audio. A missing voice has to fail
 * with a reason that names it, without disturbing a working instance that shares the engine.
 */
#include "fala/untSintetizadorFala.h"
#include "fala/untTextoChamada.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Root mean square of the samples, or zero for an empty buffer, so the division never sees a zero
// count.
double Energia(const TAudioFala& p_Audio)
{
    double soma = 0;
    for (const std::int16_t amostra : p_Audio.Amostras)
        soma += double(amostra) * amostra;
    return p_Audio.Amostras.empty() ? 0 : std::sqrt(soma / double(p_Audio.Amostras.size()));
}

} // namespace

TEST(Sintese, AnuncioAudivelDeDuracaoPlausivel)
{
    TSintetizadorEspeak voz;
    TAudioFala audio;
    const QString texto = TextoAnuncio({"F", "32", "Guichê", "7"});
    ASSERT_TRUE(voz.Sintetiza(texto, audio)) << voz.Erro().toStdString();
    EXPECT_EQ(audio.Texto, texto);
    ASSERT_GT(audio.TaxaAmostragem, 0);
    EXPECT_GE(audio.DuracaoMs(), 500);
    EXPECT_LE(audio.DuracaoMs(), 6000);
    // Speech, not silence: full scale is 32767.
    EXPECT_GT(Energia(audio), 500.0);

    // A longer announcement takes longer to say; the buffer starts anew.
    TAudioFala longo;
    ASSERT_TRUE(voz.Sintetiza(TextoAnuncio({"PQ", "1234", "Sala de Atendimento", "12"}), longo));
    EXPECT_GT(longo.DuracaoMs(), audio.DuracaoMs());
    ASSERT_TRUE(voz.Sintetiza(texto, audio));
    EXPECT_LT(audio.DuracaoMs(), longo.DuracaoMs());
}

TEST(Sintese, VozAusenteFalhaComMotivoSemEstragarAOutra)
{
    TSintetizadorEspeak ausente("xx-voz-inexistente");
    TAudioFala audio;
    EXPECT_FALSE(ausente.Sintetiza("Senha F 32", audio));
    EXPECT_TRUE(ausente.Erro().contains("xx-voz-inexistente")) << ausente.Erro().toStdString();
    // A voice that could not load also yields no phonemes, rather than those of some other voice.
    EXPECT_TRUE(ausente.Fonemas("Senha F 32").isEmpty());

    TSintetizadorEspeak voz;
    ASSERT_TRUE(voz.Sintetiza("Senha F 32", audio)) << voz.Erro().toStdString();
    EXPECT_GT(Energia(audio), 500.0);
    // Instances take turns on the one engine: each speaks with its own voice.
    EXPECT_FALSE(ausente.Sintetiza("Senha F 32", audio));
    EXPECT_TRUE(voz.Sintetiza("Senha F 32", audio));
}
