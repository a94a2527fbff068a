// The client data module: the query gateway that turns a SQL text into an
// open result set bound to the shared server module.
#pragma once

#include "ufrmDMServer.h"
#include "untClientDataSet.h"
#include "untSQLConnection.h"

#include <QDate>
#include <QDateTime>
#include <QObject>

#include <memory>
#include <optional>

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
    // The same default-provider query on a server module of its own (an
    // attachment made and let go inside the call), for a worker thread: it
    // never shares, nor waits on, the attachment the window thread uses. A
    // failure to query is shown and logged (nullptr); one to attach is thrown.
    static std::unique_ptr<TClientDataSet> ConsultaEmConexaoPropria(const QString& p_SQL);
    void SetRemoteServer(TClientDataSet& p_ClientDataSet, TProviderServer p_Provider);

    // The server's date, asked through a server module of its own; with
    // p_AtualizaMaquinaLocal the workstation clock is set to the server's.
    // Nothing when the server cannot tell.
    std::optional<QDate> RetornaData_Servidor(bool p_AtualizaMaquinaLocal);
    // The same with the time of day.
    std::optional<QDateTime> RetornaData_HoraServidor(bool p_AtualizaMaquinaLocal);

    // Proxies of the server methods: each runs on a server module (and
    // connection) of its own, created and freed within the call; errors
    // travel to the caller.
    QString RetornaUltimaVersaoModulo(const QString& p_NomeExecutavel);
    QString RetornaConteudoConfiguracao(const QString& p_Maquina, const QString& p_Identificador,
                                        const QString& p_Parametro);
    bool GravaConfiguracao(const QString& p_Maquina, const QString& p_Identificador, const QString& p_Parametro,
                           const QString& p_Conteudo);
    qint64 RetornaGenerator(const QString& p_NomeGenerator, int p_Incremento);
    QString EchoString(const QString& Value);
    // Takes ("F") or releases (any other) a semaphore, one attempt a second:
    // "F" gives up after six attempts; the others wait until they succeed.
    bool SinalizaSemaforo(const QString& p_Operacao, const QString& p_Computador, const QString& p_Tipo,
                          const QString& p_GeraLog);

private:
    // The server's date-time (clock set when asked); errors travel on.
    QDateTime DataHoraDoServidor(bool p_AtualizaMaquinaLocal);
    template <typename F>
    auto Proxy(F p_Metodo) -> decltype(p_Metodo(std::declval<TDMServer&>()));

    void DataModuleCreate();
};

// The first word after the last " FROM " of a statement, in upper case.
QString ExtraiNomeTabela(const QString& p_SQL);

// The client module's connection, passed by callers as p_SQLConnection.
extern TSQLConnection* gv_SQLConnection;
