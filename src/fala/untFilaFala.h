// The queue of spoken calls: announcements are made one at a time, in the
// order of the calls, each after the chime of its call, on a thread of their
// own; the callers (the poller, the window) never wait for any of it.
#pragma once

#include "untConfigFala.h"
#include "untSaidaFala.h"
#include "untSintetizadorFala.h"
#include "untTextoChamada.h"

#include <functional>
#include <memory>

class QThread;
struct TEstadoFila;

class TFilaFala
{
public:
    // Made on the queue's own thread, which also destroys them.
    using TFabricaSintetizador = std::function<std::unique_ptr<TSintetizadorFala>()>;
    using TFabricaSaida = std::function<std::unique_ptr<TSaidaFala>()>;

    // Calls older than this are dropped (with a log line) instead of spoken late.
    static constexpr int IdadeMaximaSegundos = 60;

    // p_EsperaCampainhaMs: how long the chime of a call plays (an
    // announcement waits that long after its call, or until CampainhaTerminou).
    // Without factories: the pt-br voice of libespeak-ng and the default
    // sound device.
    TFilaFala(const TConfigFala& p_Config, int p_EsperaCampainhaMs, TFabricaSintetizador p_Sintetizador = {},
              TFabricaSaida p_Saida = {});
    // Waits for the queue's thread to end (at most one synthesis, well under a
    // second); the announcement being heard is stopped, pending ones dropped.
    // No other thread may still call the queue.
    ~TFilaFala();

    TFilaFala(const TFilaFala&) = delete;
    TFilaFala& operator=(const TFilaFala&) = delete;

    // Any thread, returns at once. Call it right after starting the call's
    // chime: the announcement follows the chime and the calls queued before.
    // Ignored while FalarChamada is off or when the row has no ticket.
    void Anuncia(const TChamadaFalada& p_Chamada);
    // Any thread: a chime started without an announcement of its own; the
    // next announcement waits for it too.
    void CampainhaIniciada();
    // Any thread: the chime has ended; a waiting announcement starts now.
    void CampainhaTerminou();
    // Any thread: new settings (turning speech off drops what is pending; the
    // announcement being heard ends normally).
    void DefineConfiguracao(const TConfigFala& p_Config);
    // Something is pending, being made ready or being heard.
    bool Ocupada() const;

private:
    void Acorda();

    std::shared_ptr<TEstadoFila> FEstado;
    std::unique_ptr<QThread> FThread;
};
