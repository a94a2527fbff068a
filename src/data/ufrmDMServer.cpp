#include "ufrmDMServer.h"

#include "untFirebird.h"
#include "diagnostics/ufrmMensagem.h"

TLocalConnection* gv_LocalConnection = nullptr;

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
const char* const DataSetsSemProvedor[] = {"SQLDSProximaLiberacao", "SQLDSRestricao_IP"};

} // namespace

QString NomeProvedor(TProviderServer p_Provider)
{
    return "DSPConsulta" + QString::number(int(p_Provider) + 1);
}

TDMServer::TDMServer(QObject* p_Dono) : QObject(p_Dono)
{
    for (const auto& [dataSet, provedor] : DataSetsComProvedor) {
        FDataSets.emplace(dataSet, std::make_unique<TSQLDataSet>(dataSet));
        FProvedores.emplace(provedor, dataSet);
    }
    for (const char* dataSet : DataSetsSemProvedor)
        FDataSets.emplace(dataSet, std::make_unique<TSQLDataSet>(dataSet));
    DataSet("SQLDSConsulta_Data_Hora").CommandText = "SELECT CURRENT_TIMESTAMP AS DATA_HORA FROM RDB$DATABASE";
    DSServerModuleCreate();
}

TDMServer::~TDMServer()
{
    if (gv_LocalConnection == &LocalConnectionCS)
        gv_LocalConnection = nullptr;
}

void TDMServer::DSServerModuleCreate()
{
    SQLConnectionServer.Close();
    if (!gv_BancoDados.isEmpty())
        TFirebird::CriaConexao(SQLConnectionServer, "ISO8859_1", false, QString(), true);
}

TSQLDataSet& TDMServer::DataSet(const QString& p_Nome)
{
    return *FDataSets.at(p_Nome);
}

bool TDMServer::ExisteProvedor(const QString& p_Provedor) const
{
    return FProvedores.count(p_Provedor) > 0;
}

TResultado TDMServer::ExecutaProvedor(const QString& p_Provedor, const QString& p_SQL)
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
    TResultado resultado = SQLConnectionServer.Consulta(p_SQL);
    dataSet.Active = false; // all rows are fetched: the provider closes its data set
    return resultado;
}

bool TDMServer::Open_Dataset(TClientDataSet& p_CDS)
{
    try {
        if (p_CDS.Active())
            p_CDS.Close();
        p_CDS.Open();
        return true;
    } catch (const Exception& e) {
        ExibeMensagem(0, "Erro ocorrido:\r\n" + e.Message() + "\r\n" + p_CDS.CommandText, 16);
        return false;
    } catch (const std::exception&) {
        ExibeMensagem(0, "Erro abrir CDS: \r\n" + p_CDS.CommandText, 16);
        return false;
    }
}

TDateTime TDMServer::RetornaData_HoraServidor()
{
    TSQLDataSet& dataSet = DataSet("SQLDSConsulta_Data_Hora");
    dataSet.Close();
    const TResultado resultado = ExecutaProvedor("DSPConsulta_Data_Hora", dataSet.CommandText);
    if (resultado.Linhas.empty())
        throw EDatabaseError("O servidor não informou a data e a hora");
    return TField("DATA_HORA", resultado.Linhas.front().front()).AsDateTime();
}

void TDMServer::DefineComando(const QString& p_DataSet, const QString& p_Sql)
{
    TSQLDataSet& dataSet = DataSet(p_DataSet);
    dataSet.Close();
    dataSet.CommandText = p_Sql;
}

void TDMServer::ConsultaSQL(const QString& p_Sql) { DefineComando("SQLDSConsulta", p_Sql); }
void TDMServer::ConsultaSQL1(const QString& p_Sql) { DefineComando("SQLDSConsulta1", p_Sql); }
void TDMServer::ConsultaSQL2(const QString& p_Sql) { DefineComando("SQLDSConsulta2", p_Sql); }
void TDMServer::ConsultaSQL3(const QString& p_Sql) { DefineComando("SQLDSConsulta3", p_Sql); }
void TDMServer::ConsultaSQL4(const QString& p_Sql) { DefineComando("SQLDSConsulta4", p_Sql); }
void TDMServer::ConsultaSQL5(const QString& p_Sql) { DefineComando("SQLDSConsulta5", p_Sql); }
void TDMServer::ConsultaSQL6(const QString& p_Sql) { DefineComando("SQLDSConsulta6", p_Sql); }
void TDMServer::ConsultaAgenda(const QString& p_Sql) { DefineComando("SQLDSConsulta_Agenda", p_Sql); }
void TDMServer::ConsultaNotificacao(const QString& p_Sql) { DefineComando("SQLDSNotificacao", p_Sql); }
void TDMServer::ConsultaSQLCarregaObjeto(const QString& p_Sql) { DefineComando("SQLDS_CarregaObjeto", p_Sql); }
void TDMServer::ConsultaSQLCarrega_Combo(const QString& p_Sql) { DefineComando("SQLDS_CarregaCombo", p_Sql); }
void TDMServer::ConsultaSQLMetodoPadrao(const QString& p_Sql) { DefineComando("SQLDSConsultaPadrao", p_Sql); }
void TDMServer::ConsultaSQLUsuario(const QString& p_Sql) { DefineComando("SQLDS_UC_USUARIOS", p_Sql); }
void TDMServer::ConsultaSQLNivelSeguranca(const QString& p_Sql) { DefineComando("SQLDS_UC_NIVELSEGURANCA", p_Sql); }
void TDMServer::GravaImagem(const QString& p_Sql) { DefineComando("SQLDSGravaImagem", p_Sql); }
