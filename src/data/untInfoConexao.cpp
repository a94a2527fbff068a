#include "untInfoConexao.h"

#include "diagnostics/untLog.h"
#include "platform/Sistema.h"

#include <QHostInfo>

#include <cmath>

TInfoConexao& TInfoConexao::GetInstance()
{
    static TInfoConexao instancia;
    return instancia;
}

TInfoConexao::TInfoConexao()
{
    const QString arquivo = PastaDoExecutavel() + "TAVOR_CLIENTE.INI";
    const TDateTime hoje = DataParaTDateTime(TSistema::Instancia().Agora().date());
    LogAtivo = CalculaLogAtivo(LeIni(arquivo, "GERAL", "LOG_ATIVO", "N"), LeIni(arquivo, "GERAL", "DATA_LOG_ATIVO", "0"),
                               hoje);
    NomeEstacao = QHostInfo::localHostName().toUpper();
}

QString TInfoConexao::CalculaLogAtivo(const QString& p_LogAtivo, const QString& p_DataLogAtivo, TDateTime p_Hoje)
{
    const QString valor = p_LogAtivo.isEmpty() ? "N" : p_LogAtivo;
    if (valor != "S")
        return valor;
    TDateTime data = 0;
    if (!TryStrToDate(p_DataLogAtivo, data))
        data = 0;
    if (data == 0 || std::abs(std::trunc(p_Hoje - data)) > 30)
        return "N";
    return "S";
}
