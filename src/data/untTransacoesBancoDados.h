// Runs a SQL script (statements joined by the list separator) in one
// transaction: all of it, or none of it.
#pragma once

#include "ufrmDMServer.h"
#include "untSQLConnection.h"

#include <QList>
#include <QString>

class TTransacoesBancoDados
{
public:
    // "OK" when every statement ran and the transaction was committed;
    // otherwise the failing statement and the error, after a rollback. A
    // database error is thrown on after the status has been set (p_Status).
    static QString TDB_ExecutaScriptNoBanco(const QString& AScript, TSQLConnection& p_SQLConnnection,
                                            bool p_TimmerThread, QString* p_Status = nullptr);
    // The same, then each prepared data set's command in order; a failing
    // data set is swallowed and leaves its own status.
    static QString TDB_ExecutaScriptNoBanco(const QString& AScript, TSQLConnection& p_SQLConnnection,
                                            const QList<TSQLDataSet*>& p_ObjListSQLDataSet, bool p_TimmerThread,
                                            QString* p_Status = nullptr);
};
