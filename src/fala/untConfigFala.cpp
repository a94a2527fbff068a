/*
 * Reads whether calls are spoken and at what volume from section MONITOR of an INI file, by
 * default ROZERERO.ini beside the program.
 */
#include "untConfigFala.h"

#include "diagnostics/untLog.h"
#include "platform/IniFile.h"

#include <algorithm>

namespace {
const QString Secao = QStringLiteral("MONITOR");
}

TConfigFala LeConfigFala(const QString& p_Arquivo)
{
    const TIniFile ini(p_Arquivo);
    const TConfigFala padrao;
    TConfigFala config;
    config.FalarChamada = ini.ReadString(Secao, "FALAR_CHAMADA", "N") == "S";
    // The fallback comes from a default TConfigFala, so it always matches the struct's default.
    config.VolumeFala = std::clamp(ini.ReadInteger(Secao, "VOLUME_FALA", padrao.VolumeFala), 0, 100);
    return config;
}

TConfigFala LeConfigFala()
{
    return LeConfigFala(PastaDoExecutavel() + "ROZERERO.ini");
}
