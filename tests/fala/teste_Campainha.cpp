/*
 * Checks that a chime's length is read from its WAV file, that a file which is not really a WAV,
 * or does not exist, gives no length, and that the wait before the words is never shorter than the
 * chime.
 */
#include "comum/ArquivoWav.h"
#include "fala/untCampainha.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

TEST(Campainha, DuracaoLidaDoCabecalhoWav)
{
    QTemporaryDir pasta;
    ArquivoWav::Escreve(pasta.filePath("longa.wav"), 1650);
    ArquivoWav::Escreve(pasta.filePath("oito_bits.wav"), 250, 8);
    QFile texto(pasta.filePath("texto.wav"));
    ASSERT_TRUE(texto.open(QIODevice::WriteOnly));
    // This starts with the RIFF and WAVE markers but holds no sound data, so the reader has to
    // reject it rather than trust the first bytes.
    texto.write("RIFF....WAVE not really a sound file");
    texto.close();
    const struct
    {
        const char* Nome;
        std::optional<int> Ms;
    } casos[] = {{"longa.wav", 1650}, {"oito_bits.wav", 250}, {"texto.wav", std::nullopt}, {"falta.wav", std::nullopt}};
    for (const auto& caso : casos)
        EXPECT_EQ(DuracaoWavMs(pasta.filePath(caso.Nome)), caso.Ms) << caso.Nome;
    // The words wait for the whole chime, and for some time when its length is unknown.
    EXPECT_GE(EsperaCampainhaMs(pasta.filePath("longa.wav")), 1650);
    EXPECT_GT(EsperaCampainhaMs(pasta.filePath("falta.wav")), 0);
}
