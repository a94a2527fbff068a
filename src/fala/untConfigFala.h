// Whether calls are spoken and how loud: FALAR_CHAMADA and VOLUME_FALA in
// section MONITOR of the workstation's ROZERERO.ini.
#pragma once

#include <QString>

struct TConfigFala
{
    bool FalarChamada = false; // FALAR_CHAMADA: only an exact "S" turns it on
    int VolumeFala = 100;      // VOLUME_FALA: 0 (silent) to 100 (full)
};

// Reads the two keys of that file; a missing file or key, or a volume that is
// not an integer, gives the defaults; a volume outside 0-100 is clamped.
TConfigFala LeConfigFala(const QString& p_Arquivo);
// The same from ROZERERO.ini beside the program.
TConfigFala LeConfigFala();
