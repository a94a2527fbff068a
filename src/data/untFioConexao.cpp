#include "untFioConexao.h"

#include "diagnostics/untLog.h"
#include "platform/SysUtils.h"
#include "platform/TrabalhoAParte.h"

void TParadaFio::MarcaTerminado()
{
    std::lock_guard trava(Trava);
    Terminou = true;
    Sinal.notify_all();
}

void EncerraFio(std::thread& p_Fio, TParadaFio& p_Parada, std::chrono::milliseconds p_Graca)
{
    {
        std::lock_guard trava(p_Parada.Trava);
        p_Parada.Parar = true;
    }
    p_Parada.Sinal.notify_all();
    if (!p_Fio.joinable())
        return;
    bool terminou;
    {
        std::unique_lock trava(p_Parada.Trava);
        terminou = p_Parada.Sinal.wait_for(trava, p_Graca, [&] { return p_Parada.Terminou; });
    }
    if (terminou) {
        p_Fio.join();
        return;
    }
    // Its statement is cancelled, but over a silent network even the cancel
    // may wait for the deadline: the thread (which holds only the shared
    // state) is let end on a thread of its own, never waited for here.
    p_Parada.Conexao.Interrompe();
    ExecutaAParte([fio = std::make_shared<std::thread>(std::move(p_Fio))] { fio->join(); });
}

std::thread IniciaFio(const std::shared_ptr<TParadaFio>& p_Parada, std::function<void()> p_Trabalho,
                      const QString& p_Falha)
{
    {
        std::lock_guard trava(p_Parada->Trava);
        p_Parada->Parar = false;
        p_Parada->Terminou = false;
    }
    return std::thread([parada = p_Parada, trabalho = std::move(p_Trabalho), p_Falha] {
        try {
            trabalho();
        } catch (const std::exception& e) {
            try {
                GravaLog(p_Falha + e.what(), "S");
            } catch (const Exception&) {
                // An unwritable log changes nothing here.
            }
        }
        parada->MarcaTerminado();
    });
}
