/*
 * Keeps the office's name in one process-wide instance. GetInfoEmpresa fills it, trimmed, from the
 * ROZERERO row with code 1.
 */
#include "untInfoEmpresa.h"

#include "udmDMClient.h"

TInfoEmpresa& TInfoEmpresa::GetInstance()
{
    static TInfoEmpresa instancia;
    return instancia;
}

void TInfoEmpresa::GetInfoEmpresa(TDMClient& p_DMClient)
{
    // The name is cleared first, so a failed query or a missing row leaves it empty rather than
    // stale.
    Nome.clear();
    auto consulta = p_DMClient.GetClientDataSet(nullptr, "SELECT NOME FROM ROZERERO WHERE CODROZERERO = 1",
                                                QString(), QString(), false, false);
    if (consulta && !consulta->Eof())
        Nome = consulta->FieldByName("NOME").AsString().trimmed();
}
