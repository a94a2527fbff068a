// The client data module: the query gateway that turns a SQL text into an
// open result set bound to the shared server module.
#pragma once

#include "ufrmDMServer.h"
#include "untClientDataSet.h"
#include "untSQLConnection.h"

#include <QObject>

#include <memory>

class TDMClient : public QObject
{
    Q_OBJECT
public:
    explicit TDMClient(QObject* p_Dono = nullptr);

    // Kept for callers that pass it; the gateway runs everything in process.
    TSQLConnection DTSNPConexao;

    // An open result set the caller owns, or nullptr after the failure has
    // been shown and logged. p_SQLConnection and p_ClonarSQLConn are ignored.
    std::unique_ptr<TClientDataSet> GetClientDataSet(TSQLConnection* p_SQLConnection, const QString& p_SQL,
                                                     const QString& p_ServerClassName,
                                                     const QString& p_ProviderName, bool p_ClonarSQLConn,
                                                     bool p_AborarSistema);
    void SetRemoteServer(TClientDataSet& p_ClientDataSet, TProviderServer p_Provider);

    // The server's date (time 00:00), asked through a server module of its
    // own; with p_AtualizaMaquinaLocal the workstation clock is set to the
    // server's. Any failure returns p_Data unchanged.
    TDateTime RetornaData_Servidor(TDateTime p_Data, bool p_AtualizaMaquinaLocal);

private:
    void DataModuleCreate();
};

// The first word after the last " FROM " of a statement, in upper case.
QString ExtraiNomeTabela(const QString& p_SQL);

// The client module's connection, passed by callers as p_SQLConnection.
extern TSQLConnection* gv_SQLConnection;
