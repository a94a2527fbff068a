/*
 * Works out how long a WAV file plays from its RIFF chunks. It uses the byte rate of the "fmt "
 * chunk and the length of the "data" chunk that follows it. EsperaCampainhaMs adds the player's
 * start-up delay to that length, or to the beep's wait when the file cannot be measured.
 */
#include "untCampainha.h"

#include <QFile>
#include <QtEndian>

namespace {
// The player starts a little after it is asked to.
constexpr int FolgaInicioMs = 200;
// Stands in for the chime's length when DuracaoWavMs gives none.
constexpr int EsperaBipeMs = 500;
} // namespace

std::optional<int> DuracaoWavMs(const QString& p_Arquivo)
{
    QFile arquivo(p_Arquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray cabecalho = arquivo.read(12);
    // The 12-byte RIFF header: "RIFF", the file size, then "WAVE" at offset 8.
    if (cabecalho.size() < 12 || !cabecalho.startsWith("RIFF") || cabecalho.mid(8, 4) != "WAVE")
        return std::nullopt;
    quint32 bytesPorSegundo = 0;
    // Chunks: a four-letter name, a little-endian length, the data (padded to even).
    while (!arquivo.atEnd()) {
        const QByteArray bloco = arquivo.read(8);
        if (bloco.size() < 8)
            return std::nullopt;
        const quint32 tamanho = qFromLittleEndian<quint32>(bloco.constData() + 4);
        if (bloco.startsWith("fmt ")) {
            if (tamanho > 1024)
                return std::nullopt; // no real format chunk is that long
            const QByteArray formato = arquivo.read(tamanho);
            if (formato.size() < 16)
                return std::nullopt;
            // Offset 8 of the format chunk holds the average bytes per second.
            bytesPorSegundo = qFromLittleEndian<quint32>(formato.constData() + 8);
            if (tamanho % 2)
                arquivo.skip(1);
        } else if (bloco.startsWith("data")) {
            // A data chunk met before any format chunk cannot be timed.
            if (bytesPorSegundo == 0)
                return std::nullopt;
            // The 64-bit product keeps large chunks from overflowing. Example: 88200 bytes at
            // 88200 bytes/s (44.1 kHz, 16-bit mono) give 1000 ms.
            return int(qint64(tamanho) * 1000 / bytesPorSegundo);
        } else if (!arquivo.skip(qint64(tamanho) + tamanho % 2)) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

int EsperaCampainhaMs(const QString& p_Arquivo)
{
    return DuracaoWavMs(p_Arquivo).value_or(EsperaBipeMs) + FolgaInicioMs;
}
