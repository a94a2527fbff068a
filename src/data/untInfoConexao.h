// The process-wide connection settings and workstation identity.
#pragma once

#include <QDate>
#include <QString>

class TInfoConexao
{
public:
    // The single instance; the first call works out the identity.
    static TInfoConexao& GetInstance();

    // Reads the connection file of the application kind. A missing file is
    // reported (message 1), the application is asked to end and EAbort is
    // thrown so that the start-up stops silently.
    void GetInfoConexao(const QString& p_TipoAplicacao, const QString& p_NomeModulo, bool p_TestaServidor,
                        bool p_GetLinks);
    void ValidaArquivoConexao(const QString& p_TipoAplicacao, const QString& p_Arquivo);
    // Whether a database location belongs to the system; sets NomeSistema.
    bool BancoConfereSistema(const QString& p_NomeSistema, const QString& p_Banco);

    QString TipoAplicacao = "CLIENTE";
    QString NomeSistema = "TAVOR Cartório";
    QString VersaoSistema;
    // "S" while diagnostic lines are written to the activity log.
    QString LogAtivo = "N";
    bool SessaoRemota = false;
    QString NomeEstacao;
    QString IPEstacao;
    QString MacAddress;
    QString IdentificacaoEstacao;
    QString ImpressoraPadrao;
    QString PastaSistema;
    QString VersaoWindows;
    QString NomeModulo;
    QString NomeExecutavel;

    // Values of the connection file.
    QString Servidor;
    QString Banco;
    QString HostName = "LOCALHOST";
    int PortaDataSnap = 211;
    int PortaSocket = 588;
    int PortaHttp = 8080;
    int PortaHttpWebBroker = 8081;
    QString Apelido;
    QString Ajuda;
    QString ServerCharSet = "ISO8859_1";

    // The log switch for a value of LOG_ATIVO and DATA_LOG_ATIVO on a day:
    // on only for "S" with a date at most 30 days away from today.
    static QString CalculaLogAtivo(const QString& p_LogAtivo, const QString& p_DataLogAtivo, const QDate& p_Hoje);
    // Forgets the instance, so that the next GetInstance works it out again.
    static void Reinicia();

private:
    TInfoConexao();
};
