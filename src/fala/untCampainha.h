// How long the call chime plays: an announcement starts once it has ended.
#pragma once

#include <QString>

#include <optional>

// The length of a PCM WAV file, from its header; none when the file is
// missing or not a WAV file the chime player reads.
std::optional<int> DuracaoWavMs(const QString& p_Arquivo);

// What an announcement waits after its call's chime starts: the chime's
// length and the player's start-up; the system beep's when the file cannot
// be read (the player beeps then).
int EsperaCampainhaMs(const QString& p_Arquivo);
