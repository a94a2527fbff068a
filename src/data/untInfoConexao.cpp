/*
 * Holds the process's single TInfoConexao, which GetInstance builds on first use and Reinicia
 * drops so that the next call builds it again. The constructor works out the workstation's
 * identity from the network routines, sets the log switch from TAVOR_CLIENTE.INI and records the
 * default printer. GetInfoConexao must then be called to read the connection file of the
 * application kind. Before that file is read, ValidaArquivoConexao fills in missing server keys. A
 * missing file, or a database that does not match the system, ends the start-up with a message and
 * EAbort.
 */
#include "untInfoConexao.h"

#include "untLib_Rede.h"
#include "diagnostics/untMensagem.h"
#include "diagnostics/untLog.h"
#include "platform/IniFile.h"
#include "platform/SysUtils.h"
#include "platform/Sistema.h"
#include "update/untVersao.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<TInfoConexao>& Instancia()
{
    // A unique_ptr rather than a plain static, so that Reinicia can destroy the instance and
    // GetInstance can build a new one.
    static std::unique_ptr<TInfoConexao> instancia;
    return instancia;
}

bool EhTipoServidor(const QString& p_Tipo)
{
    // Both server kinds read TAVOR_SERVIDOR.INI and its SERVIDOR section; any other kind is
    // treated as a client.
    return p_Tipo == "SERVIDOR" || p_Tipo == "CLIENTSERVER";
}

} // namespace

TInfoConexao& TInfoConexao::GetInstance()
{
    if (!Instancia())
        Instancia().reset(new TInfoConexao);
    return *Instancia();
}

void TInfoConexao::Reinicia()
{
    Instancia().reset();
}

TInfoConexao::TInfoConexao()
{
    TSistema& sistema = TSistema::Instancia();
    PastaSistema = PastaDoExecutavel();
    VersaoSistema = VersaoExecutavel(sistema.CaminhoExecutavel(), "BUILD");
    // TipoAplicacao still holds its initial "CLIENTE" here, because nothing can change it before
    // construction. The remote-session checks therefore always run.
    NomeEstacao = RetornaNomeEstacao(TipoAplicacao);
    SessaoRemota = ConexaoRemota(TipoAplicacao);
    if (SessaoRemota) {
        GravaLog("Conexão por Sessão Remota", "S");
        // MacAddress also takes the remote client's IP, so IdentificacaoEstacao differs for each
        // remote client instead of repeating this machine's adapter address.
        IPEstacao = RetornaIPSessaoRemota();
        MacAddress = IPEstacao;
    } else {
        GravaLog("Conexão Não Remota", "S");
        IPEstacao = RetornaIPEstacao(TipoAplicacao);
        MacAddress = RetornaMacAddress();
    }
    GravaLog("IP: " + IPEstacao + "   MacAddress: " + MacAddress, "S");
    // The name is cut to 12 characters, e.g. "RECEPCAO-PRINCIPAL" becomes "RECEPCAO-PRI" after the
    // MAC and " : ".
    IdentificacaoEstacao = MacAddress + " : " + NomeEstacao.left(12);

    const QString arquivo = PastaSistema + "TAVOR_CLIENTE.INI";
    // The client file is read for every application kind, server kinds included.
    LogAtivo = CalculaLogAtivo(LeIni(arquivo, "GERAL", "LOG_ATIVO", "N"), LeIni(arquivo, "GERAL", "DATA_LOG_ATIVO", "0"),
                               sistema.Agora().date());

    const QString impressora = ::ImpressoraPadrao();
    // The printer routine returns either a name or an error text. The error is shown for 5 s, and
    // ImpressoraPadrao then stays empty.
    if (impressora.contains("Erro ao carregar impressoras do Windows"))
        ExibeMensagem(0, impressora, TIconeMensagem::Erro | TBotoesMensagem::Ok, QString(), QString(), 5000);
    else
        ImpressoraPadrao = impressora;
}

QString TInfoConexao::CalculaLogAtivo(const QString& p_LogAtivo, const QString& p_DataLogAtivo, const QDate& p_Hoje)
{
    // An empty value counts as "N", and any value other than "S" is returned as it is. "S" stays
    // on only when the date can be read and lies within 30 days either way. For example, a date 40
    // days back gives "N", and one 10 days ahead gives "S".
    const QString valor = p_LogAtivo.isEmpty() ? "N" : p_LogAtivo;
    if (valor != "S")
        return valor;
    const std::optional<QDate> data = LeData(p_DataLogAtivo);
    if (!data || std::abs(p_Hoje.daysTo(*data)) > 30)
        return "N";
    return "S";
}

void TInfoConexao::GetInfoConexao(const QString& p_TipoAplicacao, const QString& p_NomeModulo, bool,
                                  bool)
{
    VersaoWindows = RetornaVersaoWindows();
    GravaLog("Versão do Windows: " + VersaoWindows, LogAtivo);
    GravaLog("Obtendo informações da conexão com o banco", LogAtivo);
    // Validation comes first because, for server kinds, it may prompt the user and write keys into
    // this file.
    const QString arquivo =
        PastaSistema + (EhTipoServidor(p_TipoAplicacao) ? "TAVOR_SERVIDOR.INI" : "TAVOR_CLIENTE.INI");
    ValidaArquivoConexao(p_TipoAplicacao, arquivo);
    if (!QFileInfo::exists(arquivo)) {
        GravaLog("Arquivo de conexão não localizado: " + arquivo, "S");
        ExibeMensagem(1, "O arquivo de configuração de conexão não foi localizado:\r\n" + arquivo,
                      TIconeMensagem::Erro | TBotoesMensagem::Ok, QString(), QString(), EsperaMensagemMs);
        // quit asks the event loop to end, and the throw stops the start-up code that is running
        // now.
        QCoreApplication::quit();
        throw EAbort();
    }
    GravaLog("Arquivo de conexão validado", LogAtivo);
    const TIniFile ini(arquivo);
    Ajuda = ini.ReadString("GERAL", "AJUDA", QString());
    // Only the client branch sets NomeModulo, HostName, Apelido and Servidor. The server branch
    // sets ServerCharSet to ISO8859_1 whatever SERVERCHARSET says.
    if (!EhTipoServidor(p_TipoAplicacao)) {
        NomeModulo = p_NomeModulo;
        HostName = ini.ReadString("CLIENTE", "HOSTNAME", "LOCALHOST");
        PortaDataSnap = ini.ReadInteger("CLIENTE", "PORTA_DATASNAP", 211);
        PortaSocket = ini.ReadInteger("CLIENTE", "PORTA_SOCKET", 588);
        Apelido = ini.ReadString("CLIENTE", "APELIDO", QString());
        Servidor = ini.ReadString("CLIENTE", "SERVIDOR", QString());
        Banco = ini.ReadString("CLIENTE", "BANCO", QString());
    } else {
        Banco = ini.ReadString("SERVIDOR", "BANCO", QString());
        PortaDataSnap = ini.ReadInteger("SERVIDOR", "PORTA_DATASNAP", 211);
        PortaHttp = ini.ReadInteger("SERVIDOR", "PORTA_HTTP", 8080);
        PortaHttpWebBroker = ini.ReadInteger("SERVIDOR", "PORTA_HTTP_WEB_BROKER", 8081);
        PortaSocket = ini.ReadInteger("SERVIDOR", "PORTA_SOCKET", 588);
        ServerCharSet = "ISO8859_1";
        // Only CLIENTSERVER checks its database against the system; SERVIDOR accepts any.
        if (p_TipoAplicacao == "CLIENTSERVER" && !BancoConfereSistema(NomeSistema, Banco)) {
            ExibeMensagem(70,
                          "Banco de dados não corresponde a este Servidor de Aplicação:\r\nServidor de Aplicacação: "
                              + NomeModulo + "\r\n" + "Banco de dados: " + Banco + "\r\n"
                              + "Verifique o arquivo TAVOR_SERVIDOR.INI",
                          TIconeMensagem::Erro | TBotoesMensagem::Ok, QString(), QString(), EsperaMensagemMs);
            QCoreApplication::quit();
            throw EAbort();
        }
    }
    NomeExecutavel = QFileInfo(TSistema::Instancia().CaminhoExecutavel()).fileName();
    GravaLog("Informações da conexão concluidas", LogAtivo);
}

void TInfoConexao::ValidaArquivoConexao(const QString& p_TipoAplicacao, const QString& p_Arquivo)
{
    GravaLog("Validando arquivo de conexão: " + p_Arquivo, LogAtivo);
    // Client kinds only log the check.
    if (!EhTipoServidor(p_TipoAplicacao))
        return;
    TIniFile ini(p_Arquivo);
    if (ini.ReadString("SERVIDOR", "BANCO", QString()).isEmpty()) {
        const std::optional<QString> banco =
            PerguntaTexto("Informe a conexão com o banco de dados", "Banco:", "IP:\\CAMINHO\\BANCO.FDB");
        // A cancelled prompt writes an empty BANCO.
        ini.WriteString("SERVIDOR", "BANCO", banco.value_or(QString()));
    }
    if (ini.ReadString("SERVIDOR", "SERVERCHARSET", QString()).isEmpty())
        ini.WriteString("SERVIDOR", "SERVERCHARSET", "ISO8859_1");
    const std::pair<const char*, int> portas[] = {
        {"PORTA_DATASNAP", 211}, {"PORTA_HTTP", 8080}, {"PORTA_HTTP_WEB_BROKER", 8081}, {"PORTA_SOCKET", 588}};
    for (const auto& [chave, padrao] : portas)
        if (ini.ReadInteger("SERVIDOR", chave, 0) == 0)
            ini.WriteString("SERVIDOR", chave, QString::number(padrao));
}

bool TInfoConexao::BancoConfereSistema(const QString& p_NomeSistema, const QString& p_Banco)
{
    NomeSistema = p_NomeSistema;
    // GED accepts any database.
    if (p_NomeSistema == "GED")
        return true;
    const std::pair<const char*, const char*> tabela[] = {{"TAVOR.FDB", "TAVOR Empresa"},
                                                          {"ROZERERO.FDB", "TAVOR Cartório"},
                                                          {"TAVORMR2.FDB", "MRV"},
                                                          {"LQT.FDB", "LQT"}};
    // The match is a case-sensitive substring test, and the first file found decides. For example,
    // "srv:C:\DADOS\ROZERERO.FDB" is accepted only for "TAVOR Cartório". A location that matches
    // no entry gives false.
    for (const auto& [arquivo, sistema] : tabela)
        if (p_Banco.contains(arquivo))
            return p_NomeSistema == sistema;
    return false;
}
