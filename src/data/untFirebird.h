// The connection factory: finds the database in the workstation's connection
// file, sets up a connection's parameter list and opens it.
#pragma once

#include "untSQLConnection.h"
#include "platform/SysUtils.h"

#include <QString>

// The cached database location. Empty, or "CARREGAR", means not loaded yet:
// the next CriaConexao reads the connection file again.
extern QString gv_BancoDados;
// Login read with the location (TAVOR_CLIENTE.INI, section CLIENTE, keys
// USUARIO and SENHA); never logged or shown.
extern QString gv_UsuarioBanco;
extern QString gv_SenhaBanco;

// Neither connection file exists, or the user may not read it: the user has
// been told; nothing can connect, so the program must end (the display at
// once, a tool with a failure).
class ESemArquivoConexao : public EAbort
{
};

class TFirebird
{
public:
    // Throws ESemArquivoConexao when the location must be read and no
    // connection file exists.
    static bool CriaConexao(TSQLConnection& p_SQLConnection, const QString& p_ServerCharSet,
                            bool p_BancoUsuario, const QString& p_PastaAplicacao,
                            bool p_MostraNotificaoErro);
    static bool ConectaBanco(TSQLConnection& p_SQLCon, bool p_MostraNotificaoErro);
    static bool DesconectaBanco(TSQLConnection& p_SQLCon);

    // The section of dbxconnections.ini a program folder selects ("" for none).
    static QString SecaoDbxConnections(const QString& p_Pasta);
    // Reads the database's location and login from the connection file of
    // p_Pasta (the program's folder when empty) into gv_BancoDados and its
    // fellows; without one, says so and throws ESemArquivoConexao.
    static void LocalizaBanco(const QString& p_Pasta);

private:
    static void TrocaParaBancoUsuario();
};
