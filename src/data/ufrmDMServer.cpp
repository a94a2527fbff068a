/*
 * Implements the server data module: one Firebird connection, a fixed set of named query data
 * sets, and providers that each map a name to one of those data sets. The module's own queries go
 * through ExecutaProvedor. It looks up the provider, locks the connection, puts the statement on
 * the data set and returns the rows, so threads do not interleave on the connection. Writes go
 * through the script runner in a transaction. The ticket operations use the same two paths.
 */
#include "ufrmDMServer.h"

#include "untFirebird.h"
#include "diagnostics/untFalhaBanco.h"
#include "diagnostics/untLog.h"
#include "diagnostics/untMensagem.h"
#include "platform/Sistema.h"

#include <QRegularExpression>
#include <QScopeGuard>

// Starts null; the destructor below clears it only for the module it names.
std::atomic<TLocalConnection*> gv_LocalConnection{nullptr};

namespace {

// Data sets and the providers that expose them.
const std::pair<const char*, const char*> DataSetsComProvedor[] = {
    {"SQLDSConsultaPadrao", "DSPConsultaPadrao"},
    {"SQLDSConsulta", "DSPConsulta"},
    {"SQLDSConsulta1", "DSPConsulta1"},
    {"SQLDSConsulta2", "DSPConsulta2"},
    {"SQLDSConsulta3", "DSPConsulta3"},
    {"SQLDSConsulta4", "DSPConsulta4"},
    {"SQLDSConsulta5", "DSPConsulta5"},
    {"SQLDSConsulta6", "DSPConsulta6"},
    {"SQLDSConsultaF7", "DSPConsultaF7"},
    {"SQLDS_CarregaCombo", "DSPCarregaCombo"},
    {"SQLDS_CarregaObjeto", "DSPCarregaObjeto"},
    {"SQLDSNotificacao", "DSPNotificacao"},
    {"SQLDSConsulta_Agenda", "DSPConsulta_Agenda"},
    {"SQLDSGravaImagem", "DSPGravaImagem"},
    {"SQLDS_UC_USUARIOS", "DSP_UC_USUARIOS"},
    {"SQLDS_UC_NIVELSEGURANCA", "DSP_UC_NIVELSEGURANCA"},
    {"SQLDSGenerator", "DSPGenerator"},
    {"SQLDSSinalizaSemaforo", "DSPSinalizaSemaforo"},
    {"SQLDSConsulta_Data_Hora", "DSPConsulta_Data_Hora"},
};
// These data sets are created, but no provider reaches them.
const char* const DataSetsSemProvedor[] = {"SQLDSProximaLiberacao", "SQLDSRestricao_IP"};

} // namespace

QString NomeProvedor(TProviderServer p_Provider)
{
    // Adds one to the enum's position: ps_DSP3 (position 2) gives DSPConsulta3.
    return "DSPConsulta" + QString::number(int(p_Provider) + 1);
}

TDMServer::TDMServer(QObject* p_Dono) : QObject(p_Dono)
{
    for (const auto& [dataSet, provedor] : DataSetsComProvedor) {
        // Both maps are filled from the tables; emplace never overwrites, so a repeated name would
        // keep its first entry.
        FDataSets.emplace(dataSet, std::make_unique<TSQLDataSet>(dataSet));
        FProvedores.emplace(provedor, dataSet);
    }
    for (const char* dataSet : DataSetsSemProvedor)
        FDataSets.emplace(dataSet, std::make_unique<TSQLDataSet>(dataSet));
    // This is the only data set given a fixed statement; RetornaData_HoraServidor runs it.
    DataSet("SQLDSConsulta_Data_Hora").CommandText = "SELECT CURRENT_TIMESTAMP AS DATA_HORA FROM RDB$DATABASE";
    // Runs last, after every data set exists.
    DSServerModuleCreate();
}

TDMServer::~TDMServer()
{
    TLocalConnection* proprio = &LocalConnectionCS;
    // Clears the global only while it still names this module's own access point; another module's
    // pointer is left untouched.
    gv_LocalConnection.compare_exchange_strong(proprio, nullptr);
}

void TDMServer::DSServerModuleCreate()
{
    SQLConnectionServer.Close();
    // Without a known database location the connection stays closed and unconfigured.
    if (!gv_BancoDados.isEmpty())
        TFirebird::CriaConexao(SQLConnectionServer, "ISO8859_1", false, QString(), true);
}

TSQLDataSet& TDMServer::DataSet(const QString& p_Nome)
{
    // An unknown name throws std::out_of_range from map::at, not EDatabaseError.
    return *FDataSets.at(p_Nome);
}

TResultado TDMServer::ExecutaProvedor(const QString& p_Provedor, const QString& p_SQL, bool p_Escrita)
{
    const auto provedor = FProvedores.find(p_Provedor);
    if (provedor == FProvedores.end())
        throw EDatabaseError("Provider not exported: " + p_Provedor);
    // The provider's data set and the connection form one unit of work: the
    // poller and the window thread must not interleave on them.
    std::lock_guard trava(SQLConnectionServer.Trava());
    TSQLDataSet& dataSet = DataSet(provedor->second);
    dataSet.CommandText = p_SQL;
    dataSet.Active = true;
    // All rows are fetched (or the query failed): the provider closes its data set.
    const auto fecha = qScopeGuard([&dataSet] { dataSet.Close(); });
    // The statement itself runs on the connection; p_Escrita asks for a transaction that writes.
    return SQLConnectionServer.Consulta(p_SQL, p_Escrita);
}

void RegistraConsultaFalha(const QString& p_Erro, const QString& p_SQL)
{
    try {
        // Always written, with "S" as the switch, whatever the configured logging.
        GravaLog(p_Erro + "\r\nSQL: " + p_SQL, "S");
    } catch (const Exception&) {
        // An unwritable log leaves the message on screen all the same.
    }
}

bool TDMServer::Open_Dataset(TClientDataSet& p_CDS)
{
    try {
        // Closing first makes Open run the statement again instead of keeping the old rows.
        if (p_CDS.Active())
            p_CDS.Close();
        p_CDS.Open();
        return true;
    } catch (const Exception& e) {
        // The statement goes to the log, not onto the waiting room's screen.
        RegistraConsultaFalha("Open_Dataset - ERRO " + TextoFalhaParaLog(e), p_CDS.CommandText);
        const TFalhaDescrita falha = DescreveFalha(e);
        ExibeMensagem(0, "Erro ocorrido:\r\n" + falha.Tela, TIconeMensagem::Erro | TBotoesMensagem::Ok, QString(),
                      QString(), EsperaMensagemMs, QStringList(), TBotaoPadrao::Primeiro, false, QString(),
                      falha.Detalhes);
        return false;
    } catch (const std::exception& e) {
        RegistraConsultaFalha("Open_Dataset - ERRO " + QString::fromLocal8Bit(e.what()), p_CDS.CommandText);
        ExibeMensagem(0, "Erro abrir CDS.", TIconeMensagem::Erro | TBotoesMensagem::Ok, QString(), QString(),
                      EsperaMensagemMs);
        return false;
    }
}

QDateTime TDMServer::RetornaData_HoraServidor()
{
    TSQLDataSet& dataSet = DataSet("SQLDSConsulta_Data_Hora");
    dataSet.Close();
    const TResultado resultado = ExecutaProvedor("DSPConsulta_Data_Hora", dataSet.CommandText);
    if (resultado.Linhas.empty())
        throw EDatabaseError("O servidor não informou a data e a hora");
    // The first column of the first row is read as DATA_HORA.
    return TField("DATA_HORA", resultado.Linhas.front().front()).AsDateTime();
}

QString TDMServer::RetornaUltimaVersaoModulo(const QString& p_NomeExecutavel)
{
    // The executable name is upper-cased and quoted; descending ID_VERSAO with ROWS 1 keeps only
    // the newest version.
    const TResultado resultado = ExecutaProvedor(
        "DSPConsulta2", "SELECT V.VERSAO FROM UC_VERSAO V JOIN UC_MODULOS M ON (V.UC_IDMODULO = M.UC_IDMODULO) WHERE "
                        "M.NOMEEXECUTAVEL = "
                            + QuotedStr(p_NomeExecutavel.toUpper()) + " ORDER BY V.ID_VERSAO DESC ROWS 1");
    // A module with no registered version gives an empty string.
    return resultado.Linhas.empty() ? QString() : TField("VERSAO", resultado.Linhas.front().front()).AsString();
}

QString TDMServer::RetornaConteudoConfiguracao(const QString& p_Maquina, const QString& p_Identificador,
                                               const QString& p_Parametro)
{
    // Only the non-empty parts become conditions, joined with AND. Maquina "PC1" and Parametro
    // "COR" give MAQUINA = 'PC1' AND PARAMETRO = 'COR'.
    QStringList condicoes;
    if (!p_Maquina.isEmpty())
        condicoes << " MAQUINA = " + QuotedStr(p_Maquina);
    if (!p_Identificador.isEmpty())
        condicoes << "IDENTIFICADOR = " + QuotedStr(p_Identificador);
    if (!p_Parametro.isEmpty())
        condicoes << "PARAMETRO = " + QuotedStr(p_Parametro);
    const TResultado resultado =
        ExecutaProvedor("DSPConsulta2", "SELECT FIRST 1 CONTEUDO FROM CONFIGURACAO WHERE " + condicoes.join(" AND "));
    return resultado.Linhas.empty() ? QString() : TField("CONTEUDO", resultado.Linhas.front().front()).AsString();
}

bool TDMServer::GravaConfiguracao(const QString& p_Maquina, const QString& p_Identificador,
                                  const QString& p_Parametro, const QString& p_Conteudo)
{
    // UPDATE OR INSERT keyed on the three parts: an existing entry gets the new CONTEUDO,
    // otherwise a row is added.
    const QString sql = "UPDATE OR INSERT INTO CONFIGURACAO ( MAQUINA, IDENTIFICADOR, PARAMETRO, CONTEUDO) VALUES ("
                        + QuotedStr(p_Maquina) + ", " + QuotedStr(p_Identificador) + ", " + QuotedStr(p_Parametro)
                        + ", " + QuotedStr(p_Conteudo) + ") MATCHING (MAQUINA, IDENTIFICADOR, PARAMETRO)";
    // Any failure has already been shown by the script runner; only the flag comes back.
    return DMS_ExecutaScriptNoBanco(sql, true).Sucesso;
}

qint64 TDMServer::RetornaValorGenerator(const QString& p_NomeGenerator, int p_Incremento)
{
    // The name goes into the statement unquoted: only a plain identifier may.
    static const QRegularExpression identificador("^[A-Za-z][A-Za-z0-9_$]{0,62}$");
    TSQLDataSet& dataSet = DataSet("SQLDSGenerator");
    const auto leNovo = [&](const QString& p_SQL) {
        dataSet.Close();
        dataSet.CommandText = p_SQL;
        const TResultado resultado = ExecutaProvedor("DSPGenerator", p_SQL);
        dataSet.Close();
        if (resultado.Linhas.empty())
            throw EDatabaseError("O generator não devolveu valor");
        // Returns the first column of the first row, as a 64-bit integer.
        return resultado.Linhas.front().front().toLongLong();
    };
    // An Exception from this attempt is swallowed, and the procedure below is tried instead.
    try {
        if (!identificador.match(p_NomeGenerator).hasMatch())
            throw EDatabaseError("Nome de generator inválido: " + p_NomeGenerator);
        return leNovo("SELECT GEN_ID(" + p_NomeGenerator + ", " + QString::number(p_Incremento) + ") AS NOVO "
                      + "FROM RDB$DATABASE");
    } catch (const Exception&) {
    }
    try {
        // The fallback passes the name quoted to GERACODIGO, so it does not depend on the
        // identifier pattern.
        return leNovo("SELECT NOVO FROM GERACODIGO(" + QuotedStr(p_NomeGenerator) + ", "
                      + QString::number(p_Incremento) + ")");
    } catch (const Exception&) {
        ExibeMensagem(0, "Generator não existe no banco de dados: " + p_NomeGenerator,
                      TIconeMensagem::Erro | TBotoesMensagem::Ok, QString(), QString(), EsperaMensagemMs);
        // Both attempts failed: the message is shown and 0 is returned instead of throwing.
        return 0;
    }
}

QString TDMServer::SinalizaSemaforo(const QString& p_Operacao, const QString& p_Computador, const QString& p_Tipo)
{
    TSQLDataSet& dataSet = DataSet("SQLDSSinalizaSemaforo");
    dataSet.Close();
    dataSet.CommandText = "SELECT RETORNO FROM SP_SEMAFORO(" + QuotedStr(p_Operacao) + ", " + QuotedStr(p_Computador)
                          + ", " + QuotedStr(p_Tipo) + ")";
    // The procedure records the semaphore: it needs a transaction that writes.
    const TResultado resultado = ExecutaProvedor("DSPSinalizaSemaforo", dataSet.CommandText, true);
    dataSet.Close();
    // An empty result gives an empty string, which SinalizaSemaforo on the client treats as a
    // failed attempt.
    return resultado.Linhas.empty() ? QString() : TField("RETORNO", resultado.Linhas.front().front()).AsString();
}

TResultadoScript TDMServer::DMS_ExecutaScriptNoBanco(const QString& p_AScript, bool p_TimmerThread)
{
    TResultadoScript resultado;
    // The error is shown both when the runner throws, and then rethrown, and when it reports
    // failure.
    const auto mostra = [&] {
        ExibeMensagem(0, "Erro inesperado ao executar Script no banco.\r\n" + resultado.Erro,
                      TIconeMensagem::Erro | TBotoesMensagem::Ok, QString(), QString(), EsperaMensagemMs);
    };
    try {
        TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(p_AScript, SQLConnectionServer, p_TimmerThread, &resultado);
    } catch (...) {
        mostra();
        throw;
    }
    if (!resultado.Sucesso)
        mostra();
    return resultado;
}

TResultadoScript TDMServer::DMS_ExecutaScriptNoBanco(const QString& p_AScript,
                                                     const QList<TSQLDataSet*>& p_ObjListSQLDataSet,
                                                     bool p_TimmerThread)
{
    // Passes straight through: nothing is shown and errors travel to the caller.
    return TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(p_AScript, SQLConnectionServer, p_ObjListSQLDataSet,
                                                           p_TimmerThread);
}

QString TDMServer::EchoString(const QString& Value)
{
    // This exact text yields an empty string. Anything else comes back prefixed with the current
    // time in the long time format.
    if (Value == "Retorna Erro")
        return {};
    return TSistema::Instancia().Agora().time().toString(FormatSettings().LongTimeFormat) + Value;
}
