// proxy_tcp.py between a program and the private server: started and ended
// by its process id. It cuts (ends), freezes (SIGSTOP: nothing passes, new
// connections wait too) or silences (only the connections open now go quiet,
// new ones get through; or all of them, new ones too) the network.
#pragma once

#include "BancoTeste.h"

#include <QElapsedTimer>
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
        FSaida.clear();
        if (!FProcesso.waitForStarted(5000))
            return false;
        QElapsedTimer prazo;
        prazo.start();
        while (!FSaida.contains("ready") && prazo.elapsed() < 10000)
            if (FProcesso.waitForReadyRead(100))
                Le();
        return FSaida.contains("ready");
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
    // The connections open now pass no more bytes, without a reset. Returns
    // once the relay says so.
    bool Silencia() { return Sinaliza(SIGUSR1, "silenced"); }
    // Those and every connection made from now on, until LiberaSilenciadas.
    bool SilenciaTudo() { return Sinaliza(SIGHUP, "silenced all"); }
    // Only sends the signal: safe from any thread.
    void LiberaSilenciadas() { ::kill(pid_t(FProcesso.processId()), SIGUSR2); }
    // Waits until no new connection was relayed for p_SossegoMs: the program
    // on the other side holds every connection it means to hold.
    bool EsperaSossego(int p_SossegoMs, int p_LimiteMs)
    {
        QElapsedTimer total;
        total.start();
        QElapsedTimer sossego;
        sossego.start();
        Le();
        while (total.elapsed() < p_LimiteMs) {
            if (FProcesso.waitForReadyRead(50) && Le().contains("open "))
                sossego.restart();
            else if (sossego.elapsed() >= p_SossegoMs)
                return true;
        }
        return false;
    }

    quint16 Porta = 0;

private:
    QByteArray Le()
    {
        const QByteArray lido = FProcesso.readAllStandardOutput();
        FSaida += lido;
        return lido;
    }
    bool Sinaliza(int p_Sinal, const QByteArray& p_Resposta)
    {
        if (FProcesso.state() == QProcess::NotRunning)
            return false;
        Le();
        const qsizetype antes = FSaida.count(p_Resposta);
        ::kill(pid_t(FProcesso.processId()), p_Sinal);
        QElapsedTimer prazo;
        prazo.start();
        while (prazo.elapsed() < 5000) {
            if (FSaida.count(p_Resposta) > antes)
                return true;
            FProcesso.waitForReadyRead(50);
            Le();
        }
        return false;
    }

    QProcess FProcesso;
    QByteArray FSaida; // everything the relay said
    bool FCongelado = false;
};
