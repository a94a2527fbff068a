// Real Firebird databases for tests: the schema database is made once at
// build time and copied for each fixture; the private test server gets
// databases of its own when the test script has started it.
#pragma once

#include "data/untSQLConnection.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace BancoTeste {

// A fresh database file with the schema at p_Pasta/p_Nome; returns its path.
QString CriaBanco(const QString& p_Pasta, const QString& p_Nome = "ROZERERO.FDB");

// Whether the test script has started the private Firebird server
// (scripts/servidor_firebird.sh); the tests that need it skip otherwise.
bool ServidorDisponivel();
// Its host and port as "127.0.0.1/PORT", the SERVIDOR of a connection file.
QString Servidor();
QString SenhaServidor();
// A fresh database on that server; returns its path there (the location is
// Servidor() + ":" + path).
QString CriaBancoServidor(const QString& p_Nome);
// Stops or starts that server again, by its process id; true on success.
bool ParaServidor();
bool IniciaServidor();

// Runs isql-fb on a database with a script text; returns its output (stdout
// and stderr). p_Senha is needed for the server only.
QString Isql(const QString& p_Banco, const QString& p_Script, const QString& p_Senha = QString());

// Runs gfix with the embedded engine, as an office's administrator would;
// returns its output (stdout and stderr).
QString Gfix(const QStringList& p_Argumentos);

// Writes TAVOR_CLIENTE.INI in p_Pasta.
void EscreveConexao(const QString& p_Pasta, const QString& p_Servidor, const QString& p_Banco,
                    const QString& p_Senha = QString());

// Copies a program of the build into p_Pasta, with the tests' Firebird root
// beside it, as it is installed on a workstation; returns its path.
QString InstalaPrograma(const QString& p_Pasta, const QString& p_Nome);
// The environment such a program runs in: offscreen, its own Firebird root.
QProcessEnvironment AmbientePrograma();
// The processes running the executable at p_Caminho.
QList<qint64> ProcessosDe(const QString& p_Caminho);

// A connection of the test's own, for preparing and checking rows.
class TConexao
{
public:
    explicit TConexao(const QString& p_Banco, const QString& p_Senha = QString());
    void Executa(const QString& p_SQL);
    void Executa(const QStringList& p_Comandos);
    // One statement with values for its "?" markers (binary data for BLOBs).
    void Executa(const QString& p_SQL, const QList<QVariant>& p_Parametros);
    TResultado Consulta(const QString& p_SQL);

private:
    TSQLConnection FConexao;
};

// The rows a display needs to start: three desks, the office with its city
// and its parameters (a pause of 1 s per ticket).
QStringList DadosEscritorio();

// An INSERT of one ticket of today (or p_Data as yyyy-MM-dd).
QString InsereSenha(int p_Codigo, const QString& p_Sigla, int p_Numero, int p_Preferencial, const QString& p_Status,
                    const QString& p_Terminal, const QString& p_Data = "CURRENT_DATE");

} // namespace BancoTeste
