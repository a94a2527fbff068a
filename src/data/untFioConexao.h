// A worker thread that waits on an attachment of its own (the call listener,
// the heartbeat): what it shares with its owner to be stopped, and the stop.
#pragma once

#include "untSQLConnection.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <thread>

struct TParadaFio
{
    std::mutex Trava;
    std::condition_variable Sinal;
    bool Parar = false;    // the owner wants the thread to end
    bool Terminou = false; // the thread has let everything go
    // The thread's own attachment; the owner only ever interrupts it.
    TSQLConnection Conexao;

    // Called by the thread as its last step.
    void MarcaTerminado();
};

// Clears the flags and runs p_Trabalho on a new thread; an exception it lets
// out is logged after p_Falha. The thread is marked ended at its end.
std::thread IniciaFio(const std::shared_ptr<TParadaFio>& p_Parada, std::function<void()> p_Trabalho,
                      const QString& p_Falha);

// Asks the thread to stop and lets it end by itself for p_Graca; a thread
// still held then (by a server that stopped answering) has its attachment
// broken off and is left to end apart (ExecutaAParte): the caller waits for
// the grace at most. The thread may share nothing with its owner but
// p_Parada's state.
void EncerraFio(std::thread& p_Fio, TParadaFio& p_Parada, std::chrono::milliseconds p_Graca);
