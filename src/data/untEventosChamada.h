// Tells its owner at once when a desk calls a ticket (or a call ends): the
// trigger on the ticket table posts a Firebird event on commit, and this class
// listens for it on an attachment of its own, from a thread of its own, so
// that the query attachment and the owner's thread are never held up.
#pragma once

#include <QStringList>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

struct TTemposEventosChamada
{
    // How often a quiet attachment is checked: a lost one gives no sign.
    std::chrono::milliseconds Verificacao{5000};
    // The wait before attaching again after a failure, doubled at each
    // further failure up to EsperaMaxima.
    std::chrono::milliseconds EsperaInicial{1000};
    std::chrono::milliseconds EsperaMaxima{30000};
};

class TEventosChamada
{
public:
    // The event the trigger posts.
    static constexpr const char* NomeEvento = "TAVOR_CHAMADA";

    // p_Params: the program connection's parameter list
    // (TSQLConnection::Params), so that location, login, role and character
    // set are the same. p_AoChamar runs on this class's own thread at each
    // posting (several commits close together may give one call); it must be
    // quick and thread-safe.
    TEventosChamada(const QStringList& p_Params, std::function<void()> p_AoChamar,
                    const TTemposEventosChamada& p_Tempos = {});
    // Stops (see Para).
    ~TEventosChamada();
    TEventosChamada(const TEventosChamada&) = delete;
    TEventosChamada& operator=(const TEventosChamada&) = delete;

    // Starts listening; returns at once (the attachment is made on the
    // class's thread, and made again after it is lost). Without the trigger
    // in the database nothing is ever posted and nothing fails.
    void Inicia();
    // Cancels the registration, detaches and ends the thread; not from
    // p_AoChamar. Returns within milliseconds; when the server stopped
    // answering, the attachment is broken off after 0.3 s. Only an attach
    // under way to an unreachable server is waited for (at most the connect
    // timeout).
    void Para();
    // Whether postings reach this object now (registered and armed).
    bool Registrado() const;
    // Postings received so far (the sum of the count increases; a
    // callback may stand for several).
    quint64 Postagens() const;
    // Whether the database has the trigger that posts the event, active: read
    // on each attachment, before Registrado turns true.
    bool GatilhoAtivo() const;
    // For checking that the listener sleeps between postings: the callbacks
    // of its current registration it has woken for, and the registrations
    // it has made, since Inicia.
    quint64 Despertares() const;
    quint64 Registros() const;

private:
    struct TEstado;  // shared with the thread and the engine's callback
    class TRetorno;  // what the engine calls on each delivery
    class TOuvinte;  // the thread's work: attach, arm, wait, re-arm
    std::shared_ptr<TEstado> FEstado;
    std::thread FThread;
};
