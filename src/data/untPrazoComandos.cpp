#include "untPrazoComandos.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

using Relogio = std::chrono::steady_clock;

struct TPrazoComando::TEntrada
{
    Relogio::time_point Limite;
    Relogio::time_point Abandono;
    std::function<void(TCancelamento)> Cancela;
    std::atomic<int> Estagio{0}; // 0 watched, 1 cancelled, 2 abandoned
    // Held while a cancel runs; the call's end takes it too, so that the call
    // (and its connection) never goes away in the middle of a cancel.
    std::mutex TravaCancela;
    bool Encerrada = false; // the call has returned: nothing more to cancel
};

namespace {

std::atomic<long long> PrazoPadraoMs{15000};

// The one watcher of the process. Its thread is started at the first call
// and never joined: it only ever waits, and the process may end at any time
// (a restart ends it at once).
class TVigia
{
public:
    static TVigia& Instancia()
    {
        static TVigia* vigia = new TVigia; // never destroyed: the thread outlives static destruction
        return *vigia;
    }

    void Registra(const std::shared_ptr<TPrazoComando::TEntrada>& p_Entrada)
    {
        std::lock_guard trava(FTrava);
        FEntradas.push_back(p_Entrada);
        if (!FIniciada) {
            std::thread([this] { Executa(); }).detach();
            FIniciada = true;
        }
        FSinal.notify_one();
    }

    // Waits, when a cancel of this very call is running, until it is done.
    void Retira(const std::shared_ptr<TPrazoComando::TEntrada>& p_Entrada)
    {
        {
            std::lock_guard trava(FTrava);
            FEntradas.remove(p_Entrada);
        }
        std::lock_guard trava(p_Entrada->TravaCancela);
        p_Entrada->Encerrada = true;
    }

private:
    void Executa()
    {
        std::unique_lock trava(FTrava);
        for (;;) {
            if (FEntradas.empty()) {
                FSinal.wait(trava);
                continue;
            }
            const auto agora = Relogio::now();
            auto proximo = Relogio::time_point::max();
            for (const auto& entrada : FEntradas) {
                if (entrada->Estagio == 0 && agora >= entrada->Limite) {
                    entrada->Estagio = 1;
                    CancelaAParte(entrada, TCancelamento::Interrompe);
                }
                if (entrada->Estagio == 1 && agora >= entrada->Abandono) {
                    entrada->Estagio = 2;
                    CancelaAParte(entrada, TCancelamento::Abandona);
                }
                if (entrada->Estagio == 0)
                    proximo = std::min(proximo, entrada->Limite);
                else if (entrada->Estagio == 1)
                    proximo = std::min(proximo, entrada->Abandono);
            }
            if (proximo == Relogio::time_point::max())
                FSinal.wait(trava);
            else
                FSinal.wait_until(trava, proximo);
        }
    }

    // A cancel goes to the server over a network that may itself be silent:
    // it runs on a thread of its own, so that one cancel that hangs never holds
    // up the deadlines of the other calls.
    static void CancelaAParte(const std::shared_ptr<TPrazoComando::TEntrada>& p_Entrada, TCancelamento p_Como)
    {
        std::thread([p_Entrada, p_Como] {
            std::lock_guard trava(p_Entrada->TravaCancela);
            if (!p_Entrada->Encerrada)
                p_Entrada->Cancela(p_Como);
        }).detach();
    }

    std::mutex FTrava;
    std::condition_variable FSinal;
    std::list<std::shared_ptr<TPrazoComando::TEntrada>> FEntradas;
    bool FIniciada = false;
};

} // namespace

TPrazoComando::TPrazoComando(std::chrono::milliseconds p_Prazo, std::function<void(TCancelamento)> p_Cancela)
    : FEntrada(std::make_shared<TEntrada>())
{
    const auto agora = Relogio::now();
    FEntrada->Limite = agora + p_Prazo;
    FEntrada->Abandono = FEntrada->Limite + Carencia(p_Prazo);
    FEntrada->Cancela = std::move(p_Cancela);
    TVigia::Instancia().Registra(FEntrada);
}

TPrazoComando::~TPrazoComando()
{
    TVigia::Instancia().Retira(FEntrada);
}

bool TPrazoComando::Expirou() const
{
    return FEntrada->Estagio > 0;
}

std::chrono::milliseconds TPrazoComando::PrazoPadrao()
{
    return std::chrono::milliseconds(PrazoPadraoMs.load());
}

void TPrazoComando::DefinePrazoPadrao(std::chrono::milliseconds p_Prazo)
{
    PrazoPadraoMs = std::max<long long>(1, p_Prazo.count());
}

std::chrono::milliseconds TPrazoComando::Carencia(std::chrono::milliseconds p_Prazo)
{
    return std::clamp(p_Prazo / 5, std::chrono::milliseconds(200), std::chrono::milliseconds(3000));
}
