// proxy_tcp.py between a program and the private server: started and ended
// by its process id. It cuts (ends), freezes (SIGSTOP: nothing passes, new
// connections wait too) or silences (only the connections open now go quiet,
// new ones get through) the network.
#pragma once

#include "BancoTeste.h"

#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>

#include <csignal>

class TRelay
{
public:
    TRelay()
    {
        QTcpServer livre;
        livre.listen(QHostAddress::LocalHost, 0);
        Porta = livre.serverPort();
    }
    ~TRelay()
    {
        Descongela();
        Para();
    }
    // The location's server part, to be followed by ":" and the path.
    QString Servidor() const { return "127.0.0.1/" + QString::number(Porta); }
    bool Inicia()
    {
        const QString servidor = BancoTeste::Servidor();
        const QString host = servidor.section('/', 0, 0);
        const QString porta = servidor.section('/', 1, 1).isEmpty() ? "3050" : servidor.section('/', 1, 1);
        FProcesso.start(TAVOR_PYTHON3, {TAVOR_PROXY_TCP, QString::number(Porta), host, porta});
        return FProcesso.waitForStarted(5000) && FProcesso.waitForReadyRead(10000)
               && FProcesso.readAll().contains("ready");
    }
    void Para()
    {
        if (FProcesso.state() == QProcess::NotRunning)
            return;
        FProcesso.kill(); // SIGKILL to its id: every relayed connection drops at once
        FProcesso.waitForFinished(5000);
    }
    void Congela()
    {
        ::kill(pid_t(FProcesso.processId()), SIGSTOP);
        FCongelado = true;
    }
    void Descongela()
    {
        if (FCongelado && FProcesso.state() != QProcess::NotRunning)
            ::kill(pid_t(FProcesso.processId()), SIGCONT);
        FCongelado = false;
    }
    // The connections open now pass no more bytes, without a reset.
    void Silencia() { ::kill(pid_t(FProcesso.processId()), SIGUSR1); }
    void LiberaSilenciadas() { ::kill(pid_t(FProcesso.processId()), SIGUSR2); }

    quint16 Porta = 0;

private:
    QProcess FProcesso;
    bool FCongelado = false;
};
