#include "untEventosChamada.h"

#include "diagnostics/untLog.h"
#include "platform/SysUtils.h"
#include "untFioConexao.h"
#include "untSQLConnection.h"

#include <firebird/Interface.h>

#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

using namespace Firebird;

struct TEventosChamada::TEstado : TParadaFio
{
    QStringList Params;
    std::function<void()> AoChamar;
    TTemposEventosChamada Tempos;

    std::atomic<bool> Registrado{false};
    std::atomic<quint64> Postagens{0};
    std::atomic<bool> GatilhoAtivo{false};
    std::atomic<quint64> Despertares{0};
    std::atomic<quint64> Registros{0};
};

// The callback of one registration, and only of that one: what the engine
// hands over for an older registration (a released one still answers over a
// server, with nothing in it) lands in that registration's own object, which
// nobody waits for. Reference counted, as the client library may hold it
// beyond its registration: it keeps the shared state alive, never the owner.
class TEventosChamada::TRetorno final : public IEventCallbackImpl<TRetorno, CheckStatusWrapper>
{
public:
    explicit TRetorno(std::shared_ptr<TEstado> p_Estado) : FEstado(std::move(p_Estado)) {}

    void addRef() override { ++FReferencias; }

    int release() override
    {
        if (--FReferencias == 0) {
            delete this;
            return 0;
        }
        return 1;
    }

    // Runs on a thread of the client library: keeps the first block, no more.
    void eventCallbackFunction(unsigned p_Tamanho, const unsigned char* p_Eventos) override
    {
        std::lock_guard trava(FEstado->Trava);
        if (FChamado)
            return;
        FBloco = p_Eventos ? QByteArray(reinterpret_cast<const char*>(p_Eventos), int(p_Tamanho)) : QByteArray();
        FChamado = true;
        FEstado->Sinal.notify_all();
    }

    // Under FEstado->Trava.
    bool Chamado() const { return FChamado; }
    QByteArray Bloco() const { return FBloco; }

private:
    std::shared_ptr<TEstado> FEstado;
    std::atomic<int> FReferencias{1};
    bool FChamado = false;
    QByteArray FBloco;
};

namespace {

constexpr char VersaoBlocoEventos = 1;

// The event parameter block for one event: the version byte, then the name's
// length, the name and the count last seen (four bytes, low byte first).
QByteArray BlocoEventos(const QByteArray& p_Nome, quint32 p_Contagem)
{
    QByteArray bloco;
    bloco.append(VersaoBlocoEventos).append(char(p_Nome.size())).append(p_Nome);
    char contagem[4];
    qToLittleEndian(p_Contagem, contagem);
    return bloco.append(contagem, 4);
}

// The count of p_Nome in a delivered block; nothing when the block does not
// hold it (the library delivers an empty block when an attachment goes away).
std::optional<quint32> ContagemNoBloco(const QByteArray& p_Bloco, const QByteArray& p_Nome)
{
    if (p_Bloco.isEmpty() || p_Bloco[0] != VersaoBlocoEventos)
        return std::nullopt;
    qsizetype i = 1;
    while (i < p_Bloco.size()) {
        const qsizetype tamanho = quint8(p_Bloco[i]);
        if (i + 1 + tamanho + 4 > p_Bloco.size())
            return std::nullopt;
        if (p_Bloco.mid(i + 1, tamanho) == p_Nome)
            return qFromLittleEndian<quint32>(p_Bloco.constData() + i + 1 + tamanho);
        i += 1 + tamanho + 4;
    }
    return std::nullopt;
}

// The trigger that posts the event on a call, present and active.
const QString ConsultaGatilho = "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'TRG_ATEND_SENHA_CHAMADA' "
                               "AND RDB$RELATION_NAME = 'ATEND_SENHA' AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0";

// How long Para lets the thread end by itself before breaking off its attachment.
constexpr std::chrono::milliseconds EsperaPeloFim{300};

void RegistraNoLog(const QString& p_Texto)
{
    try {
        GravaLog(p_Texto, "S");
    } catch (const Exception&) {
        // An unwritable log must not stop the listening.
    }
}

} // namespace

// Lives on the class's thread: owns the attachment, the registration and
// the callbacks. A registration is made again only after a posting changed
// the count, or on a new attachment after a pause that grows while no count
// arrives: nothing can make it spin.
class TEventosChamada::TOuvinte
{
public:
    explicit TOuvinte(std::shared_ptr<TEstado> p_Estado) : FEstado(std::move(p_Estado)), FConexao(FEstado->Conexao)
    {
        FConexao.Params = FEstado->Params;
    }

    ~TOuvinte() { Solta(); }

    void Executa()
    {
        auto espera = FEstado->Tempos.EsperaInicial;
        bool primeira = true;
        while (!Parado()) {
            if (!FEventos) {
                if (!primeira) {
                    if (!Dorme(espera))
                        return;
                    espera = std::min(espera * 2, FEstado->Tempos.EsperaMaxima);
                }
                primeira = false;
                if (!Anexa())
                    continue;
            }
            std::optional<QByteArray> bloco;
            {
                std::unique_lock trava(FEstado->Trava);
                FEstado->Sinal.wait_for(trava, FEstado->Tempos.Verificacao,
                                        [this] { return FEstado->Parar || FRetorno->Chamado(); });
                if (FEstado->Parar)
                    return;
                if (FRetorno->Chamado())
                    bloco = FRetorno->Bloco();
            }
            try {
                if (!bloco)
                    FConexao.Verifica(); // a lost attachment gives no other sign
                else if (TrataEntrega(*bloco))
                    espera = FEstado->Tempos.EsperaInicial;
            } catch (const Exception& e) {
                Perde(e.Message());
            }
        }
    }

private:
    bool Anexa()
    {
        try {
            FConexao.Open();
            FContagem.reset();
            Arma();
            return true;
        } catch (const Exception& e) {
            Perde(e.Message());
            return false;
        }
    }

    // Registers, with a callback of its own, for the next posting after the
    // count last seen; with no count yet, the engine answers at once with the
    // count so far.
    void Arma()
    {
        FRetorno = new TRetorno(FEstado);
        FRetornos.push_back(FRetorno);
        FEventos = FConexao.RegistraEventos(FRetorno,
                                            BlocoEventos(TEventosChamada::NomeEvento, FContagem.value_or(0)));
        ++FEstado->Registros;
    }

    // The current registration answered. True when it brought a count: a
    // posting (or the count so far, for the first registration).
    bool TrataEntrega(const QByteArray& p_Bloco)
    {
        ++FEstado->Despertares;
        const std::optional<quint32> contagem = ContagemNoBloco(p_Bloco, TEventosChamada::NomeEvento);
        if (!contagem || contagem == FContagem) {
            // Ended without a posting: the attachment went away, or the
            // server dropped the registration. Attach again, after a pause.
            FConexao.Verifica();
            throw Exception("o servidor encerrou o registro do aviso");
        }
        FEventos->release(); // a delivery ends its registration
        FEventos = nullptr;
        if (!FContagem) {
            FContagem = contagem;
            Ativa();
        } else {
            if (*contagem > *FContagem)
                FEstado->Postagens += *contagem - *FContagem;
            FContagem = contagem;
            Avisa();
        }
        Arma();
        return true;
    }

    void Ativa()
    {
        FEstado->GatilhoAtivo = GatilhoNoBanco();
        FEstado->Registrado = true;
        if (!FRegistradoAntes || FFalhaAnunciada)
            RegistraNoLog(FRegistradoAntes ? "Avisos de chamada do banco ativos novamente"
                                           : "Avisos de chamada do banco ativos");
        FRegistradoAntes = true;
        FFalhaAnunciada = false;
    }

    // Asked on each attachment: an office database may have been given the
    // trigger, or lost it, since the last one.
    bool GatilhoNoBanco()
    {
        try {
            const TResultado resultado = FConexao.Consulta(ConsultaGatilho);
            return !resultado.Linhas.empty() && resultado.Linhas.front().at(0).toLongLong() > 0;
        } catch (const Exception&) {
            return false; // unknown: only a posting that arrives tells
        }
    }

    void Avisa()
    {
        if (!FEstado->AoChamar)
            return;
        try {
            FEstado->AoChamar();
        } catch (...) {
            // The owner's wake-up must not end the listening.
        }
    }

    // Lets the attachment go; the loop attaches again. One log line per
    // outage: meanwhile the owner's poll finds the calls by itself.
    void Perde(const QString& p_Motivo)
    {
        Solta();
        if (!FFalhaAnunciada)
            RegistraNoLog("Avisos de chamada do banco indisponíveis; as chamadas são lidas a cada segundo, "
                          "com nova tentativa em segundo plano: "
                          + p_Motivo);
        FFalhaAnunciada = true;
    }

    void Solta()
    {
        FEstado->Registrado = false;
        if (FEventos && !FConexao.Connected()) {
            // The wrapper let a lost attachment go, and with it the
            // registration: only this reference is left.
            FEventos->release();
        } else if (FEventos) {
            IStatus* status = fb_get_master_interface()->getStatus();
            CheckStatusWrapper verifica(status);
            FEventos->cancel(&verifica); // on success the registration is gone
            if (verifica.getState() & IStatus::STATE_ERRORS)
                FEventos->release();
            status->dispose();
        }
        FEventos = nullptr;
        FConexao.Close();
        // Detached: the library calls none of them any more.
        for (TRetorno* retorno : FRetornos)
            retorno->release();
        FRetornos.clear();
        FRetorno = nullptr;
    }

    bool Parado()
    {
        std::lock_guard trava(FEstado->Trava);
        return FEstado->Parar;
    }

    // False when the owner asked to stop meanwhile.
    bool Dorme(std::chrono::milliseconds p_Tempo)
    {
        std::unique_lock trava(FEstado->Trava);
        return !FEstado->Sinal.wait_for(trava, p_Tempo, [this] { return FEstado->Parar; });
    }

    std::shared_ptr<TEstado> FEstado;
    TSQLConnection& FConexao;
    IEvents* FEventos = nullptr;
    TRetorno* FRetorno = nullptr; // the current registration's
    // Every callback handed to the library on this attachment, the current
    // one too: kept until the detach, as a released registration may still
    // answer.
    std::vector<TRetorno*> FRetornos;
    std::optional<quint32> FContagem; // of the last delivery; none before the initial one
    bool FRegistradoAntes = false;
    bool FFalhaAnunciada = false; // the current outage is in the log
};

TEventosChamada::TEventosChamada(const QStringList& p_Params, std::function<void()> p_AoChamar,
                                 const TTemposEventosChamada& p_Tempos)
    : FEstado(std::make_shared<TEstado>())
{
    FEstado->Params = p_Params;
    FEstado->AoChamar = std::move(p_AoChamar);
    FEstado->Tempos = p_Tempos;
}

TEventosChamada::~TEventosChamada()
{
    Para();
}

void TEventosChamada::Inicia()
{
    if (FThread.joinable())
        return;
    FThread = IniciaFio(FEstado, [estado = FEstado] { TOuvinte(estado).Executa(); },
                        "Avisos de chamada do banco encerrados: ");
}

void TEventosChamada::Para()
{
    if (FThread.joinable() && FThread.get_id() == std::this_thread::get_id()) {
        {
            std::lock_guard trava(FEstado->Trava);
            FEstado->Parar = true;
        }
        FThread.detach(); // asked from the callback: the thread ends by itself
        return;
    }
    EncerraFio(FThread, *FEstado, EsperaPeloFim);
}

bool TEventosChamada::Registrado() const
{
    return FEstado->Registrado;
}

quint64 TEventosChamada::Postagens() const
{
    return FEstado->Postagens;
}

bool TEventosChamada::GatilhoAtivo() const
{
    return FEstado->GatilhoAtivo;
}

quint64 TEventosChamada::Despertares() const
{
    return FEstado->Despertares;
}

quint64 TEventosChamada::Registros() const
{
    return FEstado->Registros;
}
