// The process-wide connection settings and workstation identity.
#pragma once

#include "platform/SysUtils.h"

#include <QString>

class TInfoConexao
{
public:
    static TInfoConexao& GetInstance();

    // "S" while diagnostic lines are written to the activity log.
    QString LogAtivo = "N";
    QString NomeEstacao;

    // The log switch for a value of LOG_ATIVO and DATA_LOG_ATIVO on a day:
    // on only for "S" with a date at most 30 days away from today.
    static QString CalculaLogAtivo(const QString& p_LogAtivo, const QString& p_DataLogAtivo, TDateTime p_Hoje);

private:
    TInfoConexao();
};
