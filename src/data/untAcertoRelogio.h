// The workstation's clock set from the database server's at start: to the
// millisecond, only when it is more than two seconds off, and never where
// network time keeps it. Every start logs the difference.
#pragma once

#include <QDateTime>
#include <QtGlobal>

enum class TAcertoRelogio {
    Acertar,              // off by more than the tolerance: set it
    DentroDaTolerancia,   // close enough: setting it would only make it jump
    SincronizadoPelaRede, // network time keeps it better than a single reading can
};

inline constexpr qint64 ToleranciaRelogioMs = 2000;

// What to do with a clock p_DiferencaMs behind the server's (ahead when
// negative).
TAcertoRelogio DecideAcertoRelogio(qint64 p_DiferencaMs, bool p_SincronizadoPelaRede);

// Compares the workstation's clock with p_Servidor (the server's time now),
// sets it through TSistema when DecideAcertoRelogio says so, and writes the
// difference and the outcome to the log. Never throws.
void AcertaRelogioPeloServidor(const QDateTime& p_Servidor);
