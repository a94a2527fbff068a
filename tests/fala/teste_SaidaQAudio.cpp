#include "fala/untSaidaFala.h"
#include "fala/untSintetizadorFala.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSignalSpy>
#include <gtest/gtest.h>

// The real sink: with a device the audio is played to its end; without one
// (a display without speakers) it says why and reports no end.
TEST(SaidaQAudio, TocaAteOFimOuDizPorQueNao)
{
    TSintetizadorEspeak voz;
    TAudioFala audio;
    ASSERT_TRUE(voz.Sintetiza("Senha F 32", audio));
    TSaidaQAudio saida;
    QSignalSpy terminou(&saida, &TSaidaFala::Terminou);
    const bool tocou = saida.Toca(audio, 10);
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        EXPECT_FALSE(tocou);
        EXPECT_TRUE(saida.Erro().contains("dispositivo de som")) << saida.Erro().toStdString();
        EXPECT_FALSE(terminou.wait(200));
    } else {
        ASSERT_TRUE(tocou) << saida.Erro().toStdString();
        EXPECT_TRUE(terminou.wait(int(audio.DuracaoMs()) + 5000));
        EXPECT_EQ(terminou.count(), 1);
    }
}
