/*
 * Runs the reads the display needs before its first screen and hands every outcome back in a
 * TLeituraPartida instead of throwing. LeDadosDaPartida connects first, then, only if the
 * connection reports itself connected, reads in a fixed order inside one try, so the first
 * exception skips everything after it and is kept in Erro. LeParametrosDaPartida is a separate
 * step for the caller to run later with the server's date, and returns its failure as an
 * exception_ptr.
 */
#include "untLeituraPartida.h"

#include "data/udmDMClient.h"
#include "data/ufrmDMServer.h"
#include "data/untFirebird.h"
#include "data/untInfoConexao.h"
#include "data/untRozerero.h"
#include "diagnostics/untLog.h"
#include "mapping/untInfoEmpresa.h"
#include "platform/SysUtils.h"

namespace {

// Every terminal's location and desk; a failure is logged and leaves none.
QList<TTerminalExibido> LeTerminais(TDMClient& p_Cliente)
{
    QList<TTerminalExibido> terminais;
    try {
        auto consulta = p_Cliente.GetClientDataSet(nullptr, "SELECT LOCAL_ATEND, NUMERO_MESA FROM ATEND_TERMINAL",
                                                   QString(), QString(), false, false);
        // A null dataset gives the same empty list as a table with no rows.
        for (; consulta && !consulta->Eof(); consulta->Next())
            terminais.append({consulta->FieldByName("LOCAL_ATEND").AsString().trimmed(),
                              consulta->FieldByName("NUMERO_MESA").AsString().trimmed()});
    } catch (const std::exception& e) {
        GravaLog("Locais dos terminais não lidos: " + QString::fromUtf8(e.what()), "S");
    }
    return terminais;
}

} // namespace

TLeituraPartida LeDadosDaPartida(TDMServer& p_Servidor, TDMClient& p_Cliente)
{
    TLeituraPartida lida;
    try {
        // gv_BancoDados was read from the connection settings already.
        TFirebird::CriaConexao(p_Servidor.SQLConnectionServer, "ISO8859_1", false, QString(), true);
    } catch (const std::exception&) {
        // No return here: whether to go on is decided by the connection's state below, not by
        // whether CriaConexao threw.
        lida.ErroConexao = std::current_exception();
    }
    lida.Conectado = p_Servidor.SQLConnectionServer.Connected();
    if (!lida.Conectado)
        return lida;
    // Fields set before a failure keep their values, so DataServidor may be filled while Versao
    // and Terminais stay at their defaults.
    try {
        TInfoConexao& info = TInfoConexao::GetInstance();
        info.GetInfoConexao("CLIENTE", "CARTÓRIO MONITOR", false, false);
        GravaLog("Acesso ao sistema: FrmPrincipal.FormCreate Conectado", info.LogAtivo);
        GravaLog("Acesso ao sistema: FrmPrincipal.FormCreate Obtendo Links", info.LogAtivo);
        TInfoEmpresa::GetInstance().GetInfoEmpresa();
        lida.DataServidor = p_Cliente.RetornaData_Servidor(true);
        // Without the server's date no query can be built for the day.
        if (!lida.DataServidor)
            throw Exception("A data do servidor não foi obtida.");
        lida.Versao = LeVersaoRegistrada(p_Cliente);
        lida.Terminais = LeTerminais(p_Cliente);
    } catch (const std::exception&) {
        lida.Erro = std::current_exception();
    }
    return lida;
}

std::exception_ptr LeParametrosDaPartida(TDMClient& p_Cliente, const QDate& p_DataServidor)
{
    // nullptr means the parameters were read; any std::exception from the log or the parameter
    // read is captured and returned.
    try {
        const TInfoConexao& info = TInfoConexao::GetInstance();
        GravaLog("FrmPrincipal.FormShow Obter parâmetros do Cartório - Inicio", info.LogAtivo);
        TRozerero::GetInstance().GetParametrosRozerero(p_Cliente, info.NomeEstacao, p_DataServidor);
        GravaLog("FrmPrincipal.FormShow Parâmetros do Cartório Carregados - Final", info.LogAtivo);
    } catch (const std::exception&) {
        return std::current_exception();
    }
    return nullptr;
}
