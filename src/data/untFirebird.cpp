/*
 * Finds the Firebird database and its login in the workstation's connection file, keeps them in
 * three process-wide strings, and then fills in a connection's parameter list and opens it.
 * CriaConexao reads the file again only when the cached location is empty or "CARREGAR". It can
 * swap the database file for USUARIO.FDB before building the driver settings, and it leaves the
 * opening to ConectaBanco, which logs a failure and can show it but does not throw. The file
 * lookup prefers TAVOR_CLIENTE.INI and falls back to dbxconnections.ini. When neither can be used,
 * the user is told and ESemArquivoConexao is thrown.
 */
#include "untFirebird.h"

#include "diagnostics/untFalhaBanco.h"
#include "diagnostics/untLog.h"
#include "diagnostics/untMensagem.h"
#include "platform/IniFile.h"
#include "platform/SysUtils.h"

#include <QFileInfo>

#include <algorithm>

QString gv_BancoDados;
QString gv_UsuarioBanco;
QString gv_SenhaBanco;

namespace {
// Fallback login, used when the file leaves a key out and again by CriaConexao when the cached
// value is empty.
const QString UsuarioPadrao = "SYSDBA";
const QString SenhaPadrao = "pondlight";

// The connection file is there but this user may not read it, or may not
// look into its folder (the package's data folder is the tavor group's):
// not the same fault as a missing file, nor the same remedy.
bool SemPermissaoDeLeitura(const QString& p_Arquivo)
{
    // Without the execute bit on the folder, the file cannot be reached even if it is there. A
    // missing folder skips to the file test, where exists() is false, so a missing file is left to
    // the existence checks of LocalizaBanco.
    const QFileInfo arquivo(p_Arquivo);
    const QFileInfo pasta(arquivo.absolutePath());
    if (pasta.isDir() && !pasta.isExecutable())
        return true;
    return arquivo.exists() && !arquivo.isReadable();
}
}

QString TFirebird::SecaoDbxConnections(const QString& p_Pasta)
{
    const QString pasta = p_Pasta.toUpper();
    // The first name found wins, so "/opt/MRV_EMPRESA/" selects "MRV", not "EMPRESA". The match
    // runs on the upper-cased folder, so "/opt/lqt/" gives "LQT".
    for (const char* secao : {"MRV", "EMPRESA", "ROZERERO", "LQT"})
        if (pasta.contains(secao))
            return secao;
    return {};
}

void TFirebird::LocalizaBanco(const QString& p_Pasta)
{
    QString pasta = p_Pasta.isEmpty() ? PastaDoExecutavel() : p_Pasta;
    if (!pasta.endsWith('/'))
        pasta += '/';
    const QString cliente = pasta + "TAVOR_CLIENTE.INI";
    // This is checked before the existence test because a file inside a folder the user cannot
    // enter reports as not existing and would be mistaken for a missing one.
    if (SemPermissaoDeLeitura(cliente)) {
        ExibeMensagem(0, "sem permissão para ler " + cliente + ": o usuário precisa estar no grupo tavor",
                      TIconeMensagem::Erro | TBotoesMensagem::Ok, QString(), QString(), EsperaMensagemMs);
        throw ESemArquivoConexao();
    }
    if (QFileInfo::exists(cliente)) {
        const TIniFile ini(cliente);
        const QString servidor = ini.ReadString("CLIENTE", "SERVIDOR", QString());
        const QString banco = ini.ReadString("CLIENTE", "BANCO", QString());
        // No server: the embedded engine opens the file itself.
        gv_BancoDados = servidor.isEmpty() ? banco : servidor + ':' + banco;
        gv_UsuarioBanco = ini.ReadString("CLIENTE", "USUARIO", UsuarioPadrao);
        gv_SenhaBanco = ini.ReadString("CLIENTE", "SENHA", SenhaPadrao);
        return;
    }
    // dbxconnections.ini is read only when TAVOR_CLIENTE.INI is absent.
    const QString dbx = pasta + "dbxconnections.ini";
    if (!QFileInfo::exists(dbx)) {
        GravaLog("Arquivo de conexão não localizado: nem " + cliente + " nem " + dbx + " existe.", "S");
        ExibeMensagem(0, "Arquivo de conexão não localizado.", TIconeMensagem::Erro | TBotoesMensagem::Ok, QString(),
                      QString(), EsperaMensagemMs);
        throw ESemArquivoConexao();
    }
    const TIniFile ini(dbx);
    // When no folder name matches, the section is empty. A Database read as empty leaves
    // gv_BancoDados empty, so the next CriaConexao reads the files again.
    const QString secao = SecaoDbxConnections(pasta);
    gv_BancoDados = ini.ReadString(secao, "Database", QString());
    gv_UsuarioBanco = ini.ReadString(secao, "User_Name", UsuarioPadrao);
    gv_SenhaBanco = ini.ReadString(secao, "Password", SenhaPadrao);
}

void TFirebird::TrocaParaBancoUsuario()
{
    // A location with no separator of either kind is a bare name, and only the text "TAVOR" in it
    // is replaced (case-sensitive). A location with a separator keeps its path and gets
    // USUARIO.FDB as its file, e.g. "srv:C:\DADOS\TAVOR.FDB" becomes "srv:C:\DADOS\USUARIO.FDB".
    // Both cases give the same result when repeated, and the change is made to the cached location
    // itself.
    QString copia = gv_BancoDados;
    copia.replace('/', '\\');
    if (!copia.contains('\\')) {
        gv_BancoDados.replace("TAVOR", "USUARIO");
        return;
    }
    const int ultimo = std::max(gv_BancoDados.lastIndexOf('/'), gv_BancoDados.lastIndexOf('\\'));
    gv_BancoDados = gv_BancoDados.left(ultimo + 1) + "USUARIO.FDB";
}

bool TFirebird::CriaConexao(TSQLConnection& p_SQLConnection, const QString& p_ServerCharSet,
                            bool p_BancoUsuario, const QString& p_PastaAplicacao,
                            bool p_MostraNotificaoErro)
{
    if (gv_BancoDados.isEmpty() || gv_BancoDados == "CARREGAR")
        LocalizaBanco(p_PastaAplicacao);
    if (p_BancoUsuario)
        TrocaParaBancoUsuario();
    // Connections are made on several threads at once: the defaults go to
    // this connection only, the shared login is only read here.
    const QString usuario = gv_UsuarioBanco.isEmpty() ? UsuarioPadrao : gv_UsuarioBanco;
    const QString senha = gv_SenhaBanco.isEmpty() ? SenhaPadrao : gv_SenhaBanco;

    // ConectaBanco opens the connection only when it is closed. Without this Close, a reused
    // connection would keep its old attachment and ignore the new parameters.
    p_SQLConnection.Close();
    p_SQLConnection.ConnectionName = "TAVOR";
    p_SQLConnection.DriverName = "FIREBIRD";
    p_SQLConnection.GetDriverFunc = "getSQLDriverINTERBASE";
    p_SQLConnection.LibraryName = "dbxfb.dll";
    p_SQLConnection.LoginPrompt = false;
    p_SQLConnection.KeepConnection = true;
    p_SQLConnection.VendorLib = "fbclient.dll";
    // Only Database, Password, User_Name and ServerCharSet vary between calls; every other entry
    // is fixed.
    p_SQLConnection.Params = QStringList{
        "DriverName=FIREBIRD",
        "librarynameosx=libsqlfb.dylib",
        "vendorlibwin64=fbclient.dll",
        "vendorlibosx=/Library/Frameworks/Firebird.framework/Firebird",
        "blobsize=-1",
        "commitretain=False",
        "Database=" + gv_BancoDados,
        "localecode=0000",
        "Password=" + senha,
        "rolename=RoleName",
        "sqldialect=3",
        "isolationlevel=ReadCommitted",
        "User_Name=" + usuario,
        "waitonlocks=True",
        "trim char=False",
        "ErrorResourceFile=",
        "ServerCharSet=" + p_ServerCharSet,
    };
    return ConectaBanco(p_SQLConnection, p_MostraNotificaoErro);
}

bool TFirebird::ConectaBanco(TSQLConnection& p_SQLCon, bool p_MostraNotificaoErro)
{
    // Only Exception escapes Open into this handler. The failure is reported here, and the result
    // then reads false from Connected().
    try {
        if (!p_SQLCon.Connected())
            p_SQLCon.Open();
    } catch (const Exception& e) {
        // The server's own words and code go to the log and the message's
        // details; the screen reads the reason in Portuguese.
        const QString banco = p_SQLCon.ParamValue("Database");
        GravaLog("Não foi possível conectar ao banco de dados " + banco + ":\r\n" + TextoFalhaParaLog(e), "S");
        if (p_MostraNotificaoErro) {
            const TFalhaDescrita falha = DescreveFalha(e);
            ExibeMensagem(2,
                          "Não foi possível criar uma conexão com o Firebird para o banco de dados em:\r\n" + banco
                              + "\r\n" + "Erro ocorrido:" + "\r\n" + falha.Tela,
                          TIconeMensagem::Erro | TBotoesMensagem::Ok, QString(), QString(), EsperaMensagemMs,
                          QStringList(), TBotaoPadrao::Primeiro, false, QString(), falha.Detalhes);
        }
    }
    // This is also true for a connection that was already open, with no Open done.
    return p_SQLCon.Connected();
}

bool TFirebird::DesconectaBanco(TSQLConnection& p_SQLCon)
{
    // A failed Close is always shown (message 3) and gives false. Otherwise the result is whether
    // the connection really ended up closed.
    try {
        p_SQLCon.Close();
    } catch (const Exception& e) {
        ExibeMensagem(3,
                      "Não foi possível fechar a conexão com o Firebird para o banco de dados em:\r\n"
                          + p_SQLCon.ParamValue("Database") + "\r\n" + "Erro ocorrido:" + "\r\n" + e.Message(), TIconeMensagem::Erro | TBotoesMensagem::Ok);
        return false;
    }
    return !p_SQLCon.Connected();
}
