// Runs Firebird's isql for the benchmarks that build their own databases.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// p_Entrada goes to isql's standard input; its output and errors come back.
inline QString Isql(const QStringList& p_Argumentos, const QString& p_Entrada)
{
    QProcess isql;
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start("isql-fb", p_Argumentos);
    isql.write(p_Entrada.toUtf8());
    isql.closeWriteChannel();
    isql.waitForFinished(-1);
    return QString::fromUtf8(isql.readAll());
}
