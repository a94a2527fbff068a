// The program's own version, compiled into the executable as a marker text.
#pragma once

#include <QString>

// The four-part version of the executable at p_Caminho ("BUILD", any case) or
// its first three parts (any other mode); "0.0.0.0" / "0.0.0" without a marker.
QString VersaoExecutavel(const QString& p_Caminho, const QString& p_Modo);
// The marker this build carries (kept so that the linker keeps it).
const char* MarcadorVersao();
