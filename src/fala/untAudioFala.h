// One announcement made sound: mono 16-bit samples at the voice's rate.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

struct TAudioFala
{
    QString Texto; // what was said, for the log
    std::vector<std::int16_t> Amostras;
    int TaxaAmostragem = 0; // samples per second

    qint64 DuracaoMs() const
    {
        return TaxaAmostragem > 0 ? qint64(Amostras.size()) * 1000 / TaxaAmostragem : 0;
    }
};
