// Deadlines for calls into the Firebird library. A call waiting on a network
// that went silent (no reset, no answer) would wait until TCP gives up, many
// minutes later. One thread of the process watches every call under way and,
// past its deadline, has it cancelled from outside: the waiting thread holds
// its connection's lock, so nothing that needs that lock can free it.
#pragma once

#include <memory>

#include <chrono>
#include <functional>

// What the watcher asks of a late call's connection.
enum class TCancelamento {
    Interrompe, // at the deadline: cancel the running statement
    Abandona    // the grace after it also passed: break the attachment off
};

// One call under watch, from construction to destruction (on the calling
// thread). p_Cancela runs on a thread the watcher starts, at most once per stage,
// never after the destructor has returned.
class TPrazoComando
{
public:
    TPrazoComando(std::chrono::milliseconds p_Prazo, std::function<void(TCancelamento)> p_Cancela);
    ~TPrazoComando();
    TPrazoComando(const TPrazoComando&) = delete;
    TPrazoComando& operator=(const TPrazoComando&) = delete;

    // Whether the deadline passed while the call ran (it was cancelled).
    bool Expirou() const;

    // The deadline of every statement in the process unless a connection has
    // its own; 15 s until the program sets it.
    static std::chrono::milliseconds PrazoPadrao();
    static void DefinePrazoPadrao(std::chrono::milliseconds p_Prazo);
    // From the cancel to breaking the attachment off: a server that is alive
    // answers a cancel within it.
    static std::chrono::milliseconds Carencia(std::chrono::milliseconds p_Prazo);

    struct TEntrada; // the watcher's record of this call

private:
    std::shared_ptr<TEntrada> FEntrada;
};
