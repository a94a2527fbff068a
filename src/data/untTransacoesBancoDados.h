// Runs a SQL script (statements joined by the list separator) in one
// transaction: all of it, or none of it.
#pragma once

#include "untSQLConnection.h"

#include <QList>
#include <QString>

// How a script ended. On failure Erro names the failing statement (or data
// set) and the database's error, as the messages show it.
struct TResultadoScript
{
    bool Sucesso = false;
    QString Erro;
    explicit operator bool() const { return Sucesso; }
};

class TTransacoesBancoDados
{
public:
    // Success when every statement ran and the transaction was committed;
    // otherwise rolled back. A database error (a failed commit too) is thrown
    // on after the result has been set (p_Resultado).
    static TResultadoScript TDB_ExecutaScriptNoBanco(const QString& AScript, TSQLConnection& p_SQLConnnection,
                                                     bool p_TimmerThread, TResultadoScript* p_Resultado = nullptr);
    // The same, then each prepared data set's command in order; the first
    // that fails is not thrown: it ends the list with its error, and the
    // whole is rolled back.
    static TResultadoScript TDB_ExecutaScriptNoBanco(const QString& AScript, TSQLConnection& p_SQLConnnection,
                                                     const QList<TSQLDataSet*>& p_ObjListSQLDataSet,
                                                     bool p_TimmerThread, TResultadoScript* p_Resultado = nullptr);
};
