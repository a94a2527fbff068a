// The kiosk session's script (instalacao/painel/tavor_painel) run beside a
// display installed in a test folder (tavor_monitor_senha there), with a
// stand-in xset that answers while the test lets the X display live.
#pragma once

#include "comum/BancoTeste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

class TPainelTeste
{
public:
    // p_Pasta: the display's folder, where the script is copied to run from.
    TPainelTeste(const QString& p_Pasta, QProcessEnvironment p_Ambiente)
        : FPrograma(QDir(p_Pasta).filePath("tavor_monitor_senha"))
    {
        const QString script = QDir(p_Pasta).filePath("tavor_painel");
        QFile::copy(QString(TAVOR_DIR_FONTE) + "/instalacao/painel/tavor_painel", script);
        QFile xset(FFerramentas.filePath("xset"));
        xset.open(QIODevice::WriteOnly);
        xset.write(("#!/bin/sh\n[ \"$1\" = q ] && [ -e '" + FFerramentas.filePath("fim") + "' ] && exit 1\nexit 0\n")
                       .toUtf8());
        xset.close();
        xset.setPermissions(QFileDevice::Permissions(0x7700));
        p_Ambiente.insert("PATH", FFerramentas.path() + ":" + p_Ambiente.value("PATH"));
        FProcesso.setProcessEnvironment(p_Ambiente);
        FProcesso.setWorkingDirectory(QDir::tempPath());
        FProcesso.start(script, {});
        FProcesso.waitForStarted(5000);
    }
    ~TPainelTeste() { Encerra(); }

    // The X display goes away, and every copy of the display (p_Programa, or
    // its replaced file) is ended by its id: the script ends by itself.
    // Returns what it wrote on standard error.
    QString Encerra()
    {
        if (FProcesso.state() != QProcess::NotRunning) {
            QFile(FFerramentas.filePath("fim")).open(QIODevice::WriteOnly);
            for (int i = 0; i < 150 && !FProcesso.waitForFinished(100); ++i)
                for (qint64 id : BancoTeste::ProcessosDe(FPrograma) + BancoTeste::ProcessosDe(FPrograma + " (deleted)"))
                    ::kill(pid_t(id), SIGKILL);
            if (FProcesso.state() != QProcess::NotRunning) {
                FProcesso.kill();
                FProcesso.waitForFinished(5000);
            }
        }
        FErros += QString::fromUtf8(FProcesso.readAllStandardError());
        return FErros;
    }

    QProcess& Processo() { return FProcesso; }

private:
    QString FPrograma;
    QTemporaryDir FFerramentas;
    QProcess FProcesso;
    QString FErros;
};
