#include "untExibicaoSenhas.h"

#include "data/untClientDataSet.h"
#include "data/untEventosChamada.h"
#include "data/untSQLConnection.h"
#include "fala/untCampainha.h"
#include "diagnostics/untLog.h"
#include "platform/TrabalhoAParte.h"

#include <QDeadlineTimer>
#include <QTimer>

#include <algorithm>
#include <mutex>
#include <thread>

// The poller's own attachment: a query that hangs on it holds nobody else,
// and it can be cancelled or abandoned without touching the window's.
class TExibicaoSenhas::TProvedorConsulta : public TProvedorDados
{
public:
    // The engine, its pollers and the work apart share a provider, and any of
    // them may let go of it last. Its end detaches, which a silent network
    // holds for the deadline and its grace: whichever thread drops the last
    // reference, the end runs apart, never on the window's thread.
    static std::shared_ptr<TProvedorConsulta> Novo(const QStringList& p_Parametros)
    {
        return std::shared_ptr<TProvedorConsulta>(new TProvedorConsulta(p_Parametros),
                                                  [](TProvedorConsulta* p_Provedor) {
                                                      ExecutaAParte([p_Provedor] { delete p_Provedor; });
                                                  });
    }
    TResultado ExecutaProvedor(const QString&, const QString& p_SQL, bool p_Escrita) override
    {
        return Conexao.Consulta(p_SQL, p_Escrita);
    }
    TSQLConnection Conexao;
    TLocalConnection Local{this};

private:
    explicit TProvedorConsulta(const QStringList& p_Parametros) { Conexao.Params = p_Parametros; }
};

// The listener wakes the current poller and the poller asks the listener
// whether calls are heard, each through this, so that either may go away
// first.
struct TExibicaoSenhas::TLigacao
{
    std::mutex Trava;
    ThChamaSenha* Poller = nullptr;
    TEventosChamada* Eventos = nullptr;
};

struct TExibicaoSenhas::TPollerEmCurso
{
    quint64 Numero = 0;
    std::shared_ptr<TProvedorConsulta> Provedor; // outlives the thread's result set
    std::unique_ptr<ThChamaSenha> Thread;
    bool Cancelado = false; // its statement was cancelled: the attachment is not reused
};

namespace {

// The call event is heard and the database posts it: an office database
// without the trigger registers just as well but never posts, so only the
// trigger found active, or an event seen to arrive, lets the poll slow down.
bool AvisosChegam(const TEventosChamada& p_Eventos)
{
    return p_Eventos.Registrado() && (p_Eventos.GatilhoAtivo() || p_Eventos.Postagens() > 0);
}

// Ends an object whose end may wait on the network (a detach, a listener's
// stop) on a thread of its own, so that the caller never waits.
template <typename T>
void EncerraAParte(T p_Objeto)
{
    auto objeto = std::make_shared<T>(std::move(p_Objeto));
    ExecutaAParte([objeto] { objeto->reset(); });
}

// A poller that is still running when the engine goes: a thread object must
// not be destroyed while its thread runs, so it is left, with its connection,
// to the end of the process. An ended one goes; its connection ends apart
// (TProvedorConsulta::Novo).
template <typename T>
void Larga(std::unique_ptr<T>& p_Poller)
{
    if (!p_Poller)
        return;
    if (p_Poller->Thread && p_Poller->Thread->isRunning()) {
        static_cast<void>(p_Poller->Thread.release());
        static_cast<void>(new auto(p_Poller->Provedor));
    } else {
        p_Poller->Thread.reset();
    }
    p_Poller.reset();
}

} // namespace

TExibicaoSenhas::TExibicaoSenhas(QObject* p_Dono) : QObject(p_Dono), FLigacao(std::make_shared<TLigacao>())
{
    qRegisterMetaType<TPassoExibicao>();
}

TExibicaoSenhas::~TExibicaoSenhas()
{
    {
        std::lock_guard trava(FLigacao->Trava);
        FLigacao->Poller = nullptr;
        FLigacao->Eventos = nullptr;
    }
    if (FPoller) {
        // Usually in a wait, which the stop ends at once: a short, bounded
        // look lets it close its connection in order. One inside a statement
        // is left (below).
        FPoller->Thread->Para();
        FPoller->Thread->wait(QDeadlineTimer(200));
    }
    for (auto& abandonado : FAbandonados)
        Larga(abandonado);
    Larga(FPoller);
    EncerraAParte(std::move(FEventos));
    FConsulta.reset();
    FProvedor.reset();
}

void TExibicaoSenhas::DefineConsulta(const QStringList& p_ParametrosConexao, const QString& p_SQL)
{
    FParametros = p_ParametrosConexao;
    FSQL = p_SQL;
    if (!FProvedor)
        FProvedor = TProvedorConsulta::Novo(FParametros);
}

void TExibicaoSenhas::DefineConfiguracao(int p_PausaPorSenhaMs, bool p_RepetirSom)
{
    FConfiguracao.PausaPorSenhaMs = p_PausaPorSenhaMs;
    FConfiguracao.RepetirSom = p_RepetirSom;
}

void TExibicaoSenhas::MudaEstado(TEstadoExibicao p_Estado)
{
    if (FEstado == p_Estado)
        return;
    FEstado = p_Estado;
    emit EstadoMudou(p_Estado);
}

void TExibicaoSenhas::Inicia()
{
    if (FEstado != TEstadoExibicao::Aguardando || FSQL.isEmpty())
        return;
    MudaEstado(TEstadoExibicao::Exibindo);
    IniciaPoller();
}

void TExibicaoSenhas::Retoma()
{
    if (FEstado == TEstadoExibicao::Parando) {
        FRetomar = true;
        return;
    }
    if (FEstado != TEstadoExibicao::Parada || FSQL.isEmpty())
        return;
    MudaEstado(TEstadoExibicao::Exibindo);
    IniciaPoller();
}

void TExibicaoSenhas::Para()
{
    FRetomar = false;
    if (FEstado == TEstadoExibicao::Parando || FEstado == TEstadoExibicao::Parada)
        return;
    if (!FPoller) {
        FimDaParada();
        return;
    }
    MudaEstado(TEstadoExibicao::Parando);
    FPoller->Thread->Para();
    // Usually it ends within milliseconds; one inside a statement gets a grace.
    QTimer::singleShot(CarenciaParada, this, [this, numero = FPoller->Numero] { ApertaParada(numero, 1); });
}

TExibicaoSenhas::TPollerEmCurso* TExibicaoSenhas::PollerAtual(quint64 p_Numero) const
{
    return FPoller && FPoller->Numero == p_Numero ? FPoller.get() : nullptr;
}

void TExibicaoSenhas::ApertaParada(quint64 p_Poller, int p_Estagio)
{
    if (FEstado != TEstadoExibicao::Parando || !PollerAtual(p_Poller))
        return; // it ended meanwhile (a newer poller is not this timer's)
    FPoller->Cancelado = true;
    if (p_Estagio == 1) {
        FPoller->Provedor->Conexao.Cancela();
        QTimer::singleShot(CarenciaParada, this, [this, p_Poller] { ApertaParada(p_Poller, 2); });
        return;
    }
    // The cancel did not bring it back either (a network that passes nothing):
    // its link is broken off and it is left to end by itself.
    FPoller->Provedor->Conexao.Interrompe();
    GravaLog("Exibição das senhas: consulta abandonada ao parar", "S");
    Abandona();
    FimDaParada();
}

void TExibicaoSenhas::Abandona()
{
    {
        std::lock_guard trava(FLigacao->Trava);
        FLigacao->Poller = nullptr;
    }
    FAbandonados.push_back(std::move(FPoller));
    // A new connection and result set for the next poller.
    FProvedor = TProvedorConsulta::Novo(FParametros);
    FConsulta.reset();
}

void TExibicaoSenhas::FimDaParada()
{
    MudaEstado(TEstadoExibicao::Parada);
    emit Parou();
    if (std::exchange(FRetomar, false))
        Retoma();
}

void TExibicaoSenhas::Desperta()
{
    if (FPoller)
        FPoller->Thread->Desperta();
}

bool TExibicaoSenhas::PollerAtivo() const
{
    return FPoller && FPoller->Thread->isRunning();
}

bool TExibicaoSenhas::AvisosDeChamadaAtivos() const
{
    return FEventos && AvisosChegam(*FEventos);
}

bool TExibicaoSenhas::ConsultaAberta() const
{
    return FConsulta && FConsulta->Active();
}

void TExibicaoSenhas::IniciaEventos()
{
    if (FEventos || FParametros.isEmpty())
        return;
    // A desk's commit wakes the current poller at once, from the listener's
    // thread. The listener lives as long as the engine.
    FEventos = std::make_unique<TEventosChamada>(FParametros, [ligacao = FLigacao] {
        std::lock_guard trava(ligacao->Trava);
        if (ligacao->Poller)
            ligacao->Poller->Desperta();
    });
    {
        std::lock_guard trava(FLigacao->Trava);
        FLigacao->Eventos = FEventos.get();
    }
    FEventos->Inicia();
}

void TExibicaoSenhas::IniciaPoller()
{
    if (!FProvedor)
        FProvedor = TProvedorConsulta::Novo(FParametros);
    if (!FConsulta) {
        FConsulta = std::make_unique<TClientDataSet>();
        FConsulta->RemoteServer = &FProvedor->Local;
        FConsulta->ProviderName = "DSPConsultaPadrao";
        FConsulta->CommandText = FSQL;
    }
    FPoller = std::make_unique<TPollerEmCurso>();
    FPoller->Numero = ++FUltimoPoller;
    FPoller->Provedor = FProvedor;
    FPoller->Thread = std::make_unique<ThChamaSenha>(std::move(FConsulta), FConfiguracao);
    ThChamaSenha* poller = FPoller->Thread.get();
    const quint64 numero = FPoller->Numero;
    connect(poller, &ThChamaSenha::Passo, this,
            [this, numero](const TPassoExibicao& p_Passo) { RecebePasso(numero, p_Passo); });
    connect(poller, &ThChamaSenha::Falhou, this, [this, numero](const QString& p_Mensagem) {
        if (PollerAtual(numero))
            FFalha = p_Mensagem;
    });
    connect(poller, &QThread::finished, this, [this, numero] { Recolhe(numero); });
    IniciaEventos();
    poller->DefineAvisosAtivos([ligacao = FLigacao] {
        std::lock_guard trava(ligacao->Trava);
        return ligacao->Eventos && AvisosChegam(*ligacao->Eventos);
    });
    {
        std::lock_guard trava(FLigacao->Trava);
        FLigacao->Poller = poller;
    }
    poller->start(QThread::LowestPriority);
}

void TExibicaoSenhas::RecebePasso(quint64 p_Poller, const TPassoExibicao& p_Passo)
{
    // A step still on its way when the display stopped is not shown.
    if (FEstado != TEstadoExibicao::Exibindo || !PollerAtual(p_Poller))
        return;
    emit Passo(p_Passo);
    // A call is announced once, after the chime of its first show.
    if (FFala && p_Passo.NovaChamada)
        FFala->Anuncia(*p_Passo.NovaChamada);
}

void TExibicaoSenhas::Recolhe(quint64 p_Poller)
{
    const auto abandonado = std::find_if(FAbandonados.begin(), FAbandonados.end(),
                                         [p_Poller](const auto& p_Abandonado) { return p_Abandonado->Numero == p_Poller; });
    const TPollerEmCurso* emCurso = abandonado != FAbandonados.end() ? abandonado->get() : PollerAtual(p_Poller);
    if (!emCurso)
        return;
    // finished comes just before the thread is done: look again in a moment.
    if (!emCurso->Thread->isFinished()) {
        QTimer::singleShot(5, this, [this, p_Poller] { Recolhe(p_Poller); });
        return;
    }
    if (abandonado != FAbandonados.end()) {
        Larga(*abandonado);
        FAbandonados.erase(abandonado);
        return;
    }
    {
        std::lock_guard trava(FLigacao->Trava);
        FLigacao->Poller = nullptr;
    }
    FConsulta = FPoller->Thread->DevolveConsulta();
    FConfiguracao.ChamadasConhecidas = FPoller->Thread->ChamadasConhecidas();
    if (FPoller->Cancelado) {
        // What a cancel leaves on an attachment is not worth finding out: the
        // next poller attaches anew.
        Larga(FPoller);
        FProvedor = TProvedorConsulta::Novo(FParametros);
        FConsulta->RemoteServer = &FProvedor->Local;
    } else {
        FPoller->Thread.reset();
        FPoller.reset();
    }
    if (FEstado == TEstadoExibicao::Parando) {
        FimDaParada();
        return;
    }
    if (FEstado != TEstadoExibicao::Exibindo)
        return;
    // It ended by itself: polling goes on with a new one at once.
    const QString falha = FFalha.value_or(QString());
    FFalha.reset();
    IniciaPoller();
    emit Falhou(falha);
}

void TExibicaoSenhas::AplicaConfigFala(const TConfigFala& p_Config)
{
    FConfigFala = p_Config;
    if (FFala)
        FFala->DefineConfiguracao(p_Config);
    else if (p_Config.FalarChamada)
        FFala = std::make_unique<TFilaFala>(p_Config, EsperaCampainhaMs(PastaDoExecutavel() + "senha.wav"),
                                            TFilaFala::TFabricaSintetizador(), FSaidaFala);
}
