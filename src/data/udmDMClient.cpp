/*
 * Turns SQL text into open client result sets and forwards single requests to the server module.
 * Queries pick a provider name and go through AbreConsulta. AbreConsulta binds a new result set to
 * a local connection, opens it and reports any failure itself. That connection is either the
 * shared gv_LocalConnection or the one of a TDMServer built for the call. The other requests each
 * build a TDMServer through Proxy, call one method on it and free it before returning, so no
 * connection outlives the call. The constructor fixes the process-wide date and number formats.
 */
#include "udmDMClient.h"

#include "untAcertoRelogio.h"
#include "untInfoConexao.h"
#include "diagnostics/untFalhaBanco.h"
#include "diagnostics/untLog.h"
#include "diagnostics/untMensagem.h"
#include "platform/Sistema.h"
#include "platform/SysUtils.h"

#include <QCoreApplication>
#include <QElapsedTimer>

// Starts null; this file only defines it and never assigns or reads it.
TSQLConnection* gv_SQLConnection = nullptr;

TDMClient::TDMClient(QObject* p_Dono) : QObject(p_Dono)
{
    DataModuleCreate();
}

void TDMClient::DataModuleCreate()
{
    // These settings are shared by the whole program: dates are day/month/year with a four-digit
    // year, decimals use a comma and thousands a dot.
    TFormatSettings& formatos = FormatSettings();
    formatos.ShortDateFormat = "dd/MM/yyyy";
    formatos.DecimalSeparator = ',';
    formatos.ThousandSeparator = '.';
    // Left closed: no query in this file opens or uses this connection.
    DTSNPConexao.Close();
}

QString ExtraiNomeTabela(const QString& p_SQL)
{
    QString texto = p_SQL;
    // Each pass drops everything up to and including the next " FROM ", so the loop stops after
    // the last one. For SELECT (SELECT MAX(X) FROM A) FROM B WHERE ... it passes twice and leaves
    // "B WHERE ...". The tail kept by each pass is at most 1000 characters.
    for (int posicao; (posicao = texto.toUpper().indexOf(" FROM ")) >= 0;)
        texto = texto.mid(posicao + 6, 1000).toUpper().trimmed();
    texto = texto.left(100).trimmed().toUpper();
    // The first word is the name, so "CLIENTES C WHERE ..." gives CLIENTES. A statement without "
    // FROM " yields its own first word, such as SELECT.
    const int branco = texto.indexOf(' ');
    if (branco >= 0)
        texto = texto.left(branco).trimmed();
    return texto;
}

namespace {

// Opens p_SQL through p_Local's provider; a failure is shown and logged.
std::unique_ptr<TClientDataSet> AbreConsulta(TLocalConnection* p_Local, const QString& p_SQL,
                                             const QString& p_Provedor, bool p_AborarSistema)
{
    // The logging switch is read once for this call's progress entries; the failure entry ignores
    // it.
    const QString logAtivo = TInfoConexao::GetInstance().LogAtivo;
    auto dataSet = std::make_unique<TClientDataSet>();
    // A null p_Local is neither connected nor rejected: it becomes the result set's remote server
    // as it is.
    if (p_Local && !p_Local->Connected)
        p_Local->Connected = true;
    dataSet->RemoteServer = p_Local;
    GravaLog("GetClientDataSet - 2.Remote Server Definido = " + (p_Local ? p_Local->Name() : QString()) + "\r\n"
                 + "GetClientDataSet - 3.Abrir consulta com o seguinte SQL = " + p_SQL + " --> ProviderName="
                 + p_Provedor,
             logAtivo);
    dataSet->ProviderName = p_Provedor;
    dataSet->CommandText = p_SQL;
    try {
        dataSet->Open();
    } catch (const Exception& e) {
        // The statement goes to the log, not onto the waiting room's screen.
        const TFalhaDescrita falha = DescreveFalha(e);
        ExibeMensagem(0, "Erro ao abrir consulta:\r\n" + falha.Tela, TIconeMensagem::Erro | TBotoesMensagem::Ok,
                      QString(), QString(), EsperaMensagemMs, QStringList(), TBotaoPadrao::Primeiro, false, QString(),
                      falha.Detalhes);
        RegistraConsultaFalha("GetClientDataSet - 3a.ERRO " + TextoFalhaParaLog(e), p_SQL);
        // Only when asked does a failed query end the program, with SaidaFalhaPartida as the exit
        // code. nullptr is still returned to the caller either way.
        if (p_AborarSistema) {
            ExibeMensagem(0, "O Sistema será finalizado.", TIconeMensagem::Erro | TBotoesMensagem::Ok, QString(),
                          QString(), EsperaMensagemMs);
            // Queued: also ends a program whose event loop has not started yet
            // (the first show); the call still returns.
            if (QCoreApplication* aplicacao = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    aplicacao, [] { QCoreApplication::exit(SaidaFalhaPartida); }, Qt::QueuedConnection);
        }
        return nullptr;
    }
    GravaLog("GetClientDataSet - 4.Consulta aberta com sucesso - FIM", logAtivo);
    return dataSet;
}

} // namespace

std::unique_ptr<TClientDataSet> TDMClient::GetClientDataSet(TSQLConnection*, const QString& p_SQL,
                                                            const QString& p_ServerClassName,
                                                            const QString& p_ProviderName, bool,
                                                            bool p_AborarSistema)
{
    GravaLog("GetClientDataSet - 1.Início", TInfoConexao::GetInstance().LogAtivo);
    QString provedor;
    // The provider follows a fixed precedence. With no server class it is DSPConsultaPadrao,
    // whatever p_ProviderName says. Otherwise an explicit provider name is used, and failing that
    // DSP_ plus the table, so SELECT * FROM PACIENTE P gives DSP_PACIENTE.
    if (p_ServerClassName.isEmpty())
        provedor = "DSPConsultaPadrao";
    else if (!p_ProviderName.isEmpty())
        provedor = p_ProviderName;
    else
        provedor = "DSP_" + ExtraiNomeTabela(p_SQL);
    // The shared access point is always used: the passed connection and the clone flag play no
    // part.
    return AbreConsulta(gv_LocalConnection, p_SQL, provedor, p_AborarSistema);
}

std::unique_ptr<TClientDataSet> TDMClient::ConsultaEmConexaoPropria(const QString& p_SQL)
{
    GravaLog("GetClientDataSet - 1.Início", TInfoConexao::GetInstance().LogAtivo);
    TDMServer servidor; // attaches on creation; the rows stay with the result set
    // The module lives until the return, so its local connection serves the open and is torn down
    // afterwards. Its destructor clears gv_LocalConnection only when it points at this module.
    return AbreConsulta(&servidor.LocalConnectionCS, p_SQL, "DSPConsultaPadrao", false);
}

void TDMClient::SetRemoteServer(TClientDataSet& p_ClientDataSet, TProviderServer p_Provider)
{
    // Closed before rebinding so it does not stay open against its old provider; the caller must
    // open it again.
    p_ClientDataSet.Close();
    TLocalConnection* local = gv_LocalConnection;
    if (local && !local->Connected)
        local->Connected = true;
    p_ClientDataSet.RemoteServer = local;
    // ps_DSP1 maps to DSPConsulta1, and so on up to ps_DSP5 to DSPConsulta5.
    p_ClientDataSet.ProviderName = NomeProvedor(p_Provider);
}

template <typename F>
auto TDMClient::Proxy(F p_Metodo) -> decltype(p_Metodo(std::declval<TDMServer&>()))
{
    TDMServer servidor; // its creation opens a connection of its own
    // Whatever p_Metodo throws passes straight out, after servidor has been destroyed.
    return p_Metodo(servidor);
}

QDateTime TDMClient::DataHoraDoServidor(bool p_AtualizaMaquinaLocal)
{
    // The reading ages while the module and its connections are freed.
    QElapsedTimer desdeALeitura;
    const QDateTime momento = Proxy([&](TDMServer& s) {
        const QDateTime lido = s.RetornaData_HoraServidor();
        // The timer starts right after the read, so it also measures the time spent freeing the
        // module and its connection.
        desdeALeitura.start();
        return lido;
    });
    if (!momento.isValid())
        throw EDatabaseError("O servidor não informou a data e a hora");
    if (p_AtualizaMaquinaLocal)
        AcertaRelogioPeloServidor(momento.addMSecs(desdeALeitura.elapsed()));
    return momento;
}

std::optional<QDateTime> TDMClient::RetornaData_HoraServidor(bool p_AtualizaMaquinaLocal)
{
    try {
        return DataHoraDoServidor(p_AtualizaMaquinaLocal);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<QDate> TDMClient::RetornaData_Servidor(bool p_AtualizaMaquinaLocal)
{
    const std::optional<QDateTime> momento = RetornaData_HoraServidor(p_AtualizaMaquinaLocal);
    if (!momento)
        return std::nullopt;
    // Only the date part is returned; the clock is still set when asked.
    return momento->date();
}

QString TDMClient::RetornaUltimaVersaoModulo(const QString& p_NomeExecutavel)
{
    return Proxy([&](TDMServer& s) { return s.RetornaUltimaVersaoModulo(p_NomeExecutavel); });
}

QString TDMClient::RetornaConteudoConfiguracao(const QString& p_Maquina, const QString& p_Identificador,
                                               const QString& p_Parametro)
{
    return Proxy([&](TDMServer& s) { return s.RetornaConteudoConfiguracao(p_Maquina, p_Identificador, p_Parametro); });
}

bool TDMClient::GravaConfiguracao(const QString& p_Maquina, const QString& p_Identificador,
                                  const QString& p_Parametro, const QString& p_Conteudo)
{
    return Proxy(
        [&](TDMServer& s) { return s.GravaConfiguracao(p_Maquina, p_Identificador, p_Parametro, p_Conteudo); });
}

qint64 TDMClient::RetornaGenerator(const QString& p_NomeGenerator, int p_Incremento)
{
    return Proxy([&](TDMServer& s) { return s.RetornaValorGenerator(p_NomeGenerator, p_Incremento); });
}

QString TDMClient::EchoString(const QString& Value)
{
    return Proxy([&](TDMServer& s) { return s.EchoString(Value); });
}

bool TDMClient::SinalizaSemaforo(const QString& p_Operacao, const QString& p_Computador, const QString& p_Tipo,
                                 const QString&)
{
    // The server is sent "1" for taking (F) and "0" for any other operation.
    const QString codigo = p_Operacao == "F" ? "1" : "0";
    for (int tentativas = 1;; ++tentativas) {
        const QString retorno =
            Proxy([&](TDMServer& s) { return s.SinalizaSemaforo(codigo, p_Computador, p_Tipo); });
        // A call succeeds when the server echoes the code sent; for A, a reply of X also counts.
        if (retorno == codigo || (retorno == "X" && p_Operacao == "A"))
            return true;
        TSistema::Instancia().Dorme(1000);
        // The count is checked after the pause, so F makes six attempts with a one-second sleep
        // after each before giving up. Any other operation keeps looping until it succeeds.
        if (tentativas >= 6 && p_Operacao == "F")
            return false;
    }
}
