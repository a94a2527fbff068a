// Sound files for tests: a silent chime of a known length.
#pragma once

#include <QDataStream>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace ArquivoWav {

// A silent PCM WAV file of p_Ms milliseconds (8000 samples a second, mono,
// p_Bits 8 or 16 per sample).
inline void Escreve(const QString& p_Arquivo, int p_Ms, quint16 p_Bits = 16)
{
    const quint32 taxa = 8000;
    const quint16 bytes = p_Bits / 8;
    const quint32 dados = taxa * bytes * quint32(p_Ms) / 1000;
    QFile arquivo(p_Arquivo);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    QDataStream saida(&arquivo);
    saida.setByteOrder(QDataStream::LittleEndian);
    saida.writeRawData("RIFF", 4);
    saida << quint32(36 + dados);
    saida.writeRawData("WAVEfmt ", 8);
    saida << quint32(16) << quint16(1) << quint16(1) << taxa << quint32(taxa * bytes) << bytes << p_Bits;
    saida.writeRawData("data", 4);
    saida << dados;
    arquivo.write(QByteArray(int(dados), char(p_Bits == 8 ? 0x80 : 0)));
}

} // namespace ArquivoWav
