/*
 * Queues call announcements from any thread and speaks them one at a time on a thread named
 * "fala". TFilaFala's methods only change the shared TEstadoFila under its lock, then call Acorda,
 * which queues Processa on the TTrabalhoFala living in that thread. Processa drops calls older
 * than IdadeMaximaSegundos and synthesizes the front call into FProxima. It waits until the chime
 * deadline FimCampainha passes, then hands the audio to the output sink; the next call waits for
 * the sink's Terminou. Ocupada is true while anything is queued, ready or playing.
 */
#include "untFilaFala.h"

#include "diagnostics/untLog.h"
#include "platform/Sistema.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <mutex>
#include <optional>

namespace {

struct TPendente
{
    QString Texto;
    QDateTime Momento; // of the call
};

// The audio log must never stop the queue: a line that cannot be written is lost.
void RegistraNoLog(const QString& p_Texto)
{
    try {
        GravaLog(p_Texto, "S");
    } catch (...) {
    }
}

QDateTime LimiteIdade()
{
    // A call whose Momento is earlier than now minus IdadeMaximaSegundos is too old to be spoken.
    return TSistema::Instancia().Agora().addSecs(-TFilaFala::IdadeMaximaSegundos);
}

} // namespace

class TTrabalhoFala;

// What the callers' threads and the queue's thread share, behind one lock.
struct TEstadoFila
{
    std::mutex Trava;
    std::deque<TPendente> Pendentes;
    QDeadlineTimer FimCampainha; // expired when no chime is playing
    TConfigFala Config;
    int EsperaCampainhaMs = 0;
    bool Trabalhando = false;    // an announcement is being made ready or heard
    TTrabalhoFala* Trabalho = nullptr; // the worker, while its thread runs
};

// Lives in the queue's thread: takes the pending calls in order, speaks each
// into a buffer and hands it to the sink once the sink and the chime are done.
class TTrabalhoFala : public QObject
{
    Q_OBJECT
public:
    TTrabalhoFala(std::shared_ptr<TEstadoFila> p_Estado, const TFilaFala::TFabricaSintetizador& p_Sintetizador,
                  const TFilaFala::TFabricaSaida& p_Saida);

    void Processa();

private:
    struct TPronta
    {
        TAudioFala Audio;
        QDateTime Momento;
    };

    TConfigFala Config() const;
    void DescartaAntigas();
    void PreparaProxima();
    void Toca();
    void AoTerminar();
    void AtualizaTrabalhando();
    // A failure is written once, until the same thing works again.
    static void RegistraUmaVez(bool& p_Registrado, const QString& p_Texto);

    std::shared_ptr<TEstadoFila> FEstado;
    std::unique_ptr<TSintetizadorFala> FSintetizador;
    std::unique_ptr<TSaidaFala> FSaida;
    // FTocando stays true from a successful FSaida->Toca until Terminou arrives through
    // AoTerminar.
    std::optional<TPronta> FProxima; // spoken, waiting for the sink or the chime
    bool FTocando = false;
    bool FVozRegistrada = false;
    bool FSaidaRegistrada = false;
    // Single-shot timer that runs Processa again when the chime's deadline is reached.
    QTimer FCampainha;
};

namespace {

class TThreadFala : public QThread
{
public:
    TThreadFala(std::shared_ptr<TEstadoFila> p_Estado, TFilaFala::TFabricaSintetizador p_Sintetizador,
                TFilaFala::TFabricaSaida p_Saida)
        : FEstado(std::move(p_Estado)), FSintetizador(std::move(p_Sintetizador)), FSaida(std::move(p_Saida))
    {
    }

protected:
    void run() override
    {
        // Built on this thread's stack, so the worker, its timer and its sink belong to the "fala"
        // thread and are destroyed when run returns.
        TTrabalhoFala trabalho(FEstado, FSintetizador, FSaida);
        {
            std::lock_guard trava(FEstado->Trava);
            FEstado->Trabalho = &trabalho;
        }
        // Calls to Acorda made before Trabalho was set found it null and posted nothing; this
        // first pass picks up what they queued.
        trabalho.Processa(); // calls made before the thread ran
        exec();
        // Cleared under the lock once exec has returned after quit, so Acorda stops posting to the
        // worker before it is destroyed.
        std::lock_guard trava(FEstado->Trava);
        FEstado->Trabalho = nullptr;
    }

private:
    std::shared_ptr<TEstadoFila> FEstado;
    TFilaFala::TFabricaSintetizador FSintetizador;
    TFilaFala::TFabricaSaida FSaida;
};

} // namespace

TTrabalhoFala::TTrabalhoFala(std::shared_ptr<TEstadoFila> p_Estado,
                             const TFilaFala::TFabricaSintetizador& p_Sintetizador,
                             const TFilaFala::TFabricaSaida& p_Saida)
    : FEstado(std::move(p_Estado))
{
    // A null factory falls back to the eSpeak synthesizer and the QAudio sink.
    FSintetizador = p_Sintetizador ? p_Sintetizador() : std::make_unique<TSintetizadorEspeak>();
    FSaida = p_Saida ? p_Saida() : std::make_unique<TSaidaQAudio>();
    // Queued: the sink may be deep inside its own signal when it reports the end.
    connect(FSaida.get(), &TSaidaFala::Terminou, this, &TTrabalhoFala::AoTerminar, Qt::QueuedConnection);
    FCampainha.setSingleShot(true);
    connect(&FCampainha, &QTimer::timeout, this, &TTrabalhoFala::Processa);
}

void TTrabalhoFala::Processa()
{
    // Processa is reached from Acorda, the chime timer, AoTerminar and a failed play, and does
    // nothing when nothing is ready or the sink is busy.
    if (!Config().FalarChamada)
        FProxima.reset(); // switched off: what waits for the chime is dropped too
    DescartaAntigas();
    PreparaProxima();
    if (FProxima && !FTocando) {
        qint64 resta = 0;
        {
            std::lock_guard trava(FEstado->Trava);
            // remainingTime can round down to 0 before the deadline expires; the floor of 1 sends
            // that case to the timer. Example: 0.4 ms left gives a 1 ms timer instead of playing
            // now.
            if (!FEstado->FimCampainha.hasExpired())
                resta = std::max<qint64>(1, FEstado->FimCampainha.remainingTime());
        }
        // start on a running timer restarts it with the new remaining time, so a rearmed chime
        // postpones the play.
        if (resta > 0)
            FCampainha.start(int(resta));
        else
            Toca();
    }
    // Updated last so Ocupada sees audio that is ready or playing.
    AtualizaTrabalhando();
}

void TTrabalhoFala::DescartaAntigas()
{
    const QDateTime limite = LimiteIdade();
    QStringList descartadas;
    {
        std::lock_guard trava(FEstado->Trava);
        auto& pendentes = FEstado->Pendentes;
        // The texts are collected before erasing so each dropped call is logged, and the log is
        // written after the lock is released.
        for (const TPendente& pendente : pendentes)
            if (pendente.Momento < limite)
                descartadas << pendente.Texto;
        pendentes.erase(std::remove_if(pendentes.begin(), pendentes.end(),
                                       [&](const TPendente& p) { return p.Momento < limite; }),
                        pendentes.end());
    }
    // Audio already synthesized but held back by the chime or the sink can also age out. It goes
    // first in the log because it is older than anything still queued.
    if (FProxima && FProxima->Momento < limite) {
        descartadas.prepend(FProxima->Audio.Texto);
        FProxima.reset();
    }
    for (const QString& texto : descartadas)
        RegistraNoLog("Chamada não falada, mais de um minuto na fila: " + texto);
}

void TTrabalhoFala::PreparaProxima()
{
    while (!FProxima) {
        TPendente pendente;
        {
            std::lock_guard trava(FEstado->Trava);
            if (FEstado->Pendentes.empty())
                return;
            pendente = FEstado->Pendentes.front();
            FEstado->Pendentes.pop_front();
            // Set at the moment of the pop, so Ocupada does not read false between the queue
            // emptying and FProxima being filled.
            FEstado->Trabalhando = true;
        }
        TAudioFala audio;
        // Synthesis runs outside the lock, so callers are not blocked while it runs. On failure
        // the call is dropped and the loop tries the next one.
        if (!FSintetizador->Sintetiza(pendente.Texto, audio)) {
            RegistraUmaVez(FVozRegistrada, "Chamadas não serão faladas: " + FSintetizador->Erro());
            continue;
        }
        // A success re-arms the one-time log, so a later failure is written again.
        FVozRegistrada = false;
        FProxima = TPronta{std::move(audio), pendente.Momento};
    }
}

TConfigFala TTrabalhoFala::Config() const
{
    std::lock_guard trava(FEstado->Trava);
    return FEstado->Config;
}

void TTrabalhoFala::Toca()
{
    const TConfigFala config = Config();
    // The audio is taken out before the check, so a call whose speech was switched off meanwhile
    // is dropped without a word.
    TPronta pronta = std::move(*FProxima);
    FProxima.reset();
    if (!config.FalarChamada)
        return;
    if (!FSaida->Toca(pronta.Audio, config.VolumeFala)) {
        RegistraUmaVez(FSaidaRegistrada, "Chamadas não serão faladas: " + FSaida->Erro());
        // The next one is tried on its own turn (a device may come back).
        QMetaObject::invokeMethod(this, &TTrabalhoFala::Processa, Qt::QueuedConnection);
        return;
    }
    FSaidaRegistrada = false;
    FTocando = true;
}

void TTrabalhoFala::AoTerminar()
{
    FTocando = false;
    Processa();
}

void TTrabalhoFala::AtualizaTrabalhando()
{
    std::lock_guard trava(FEstado->Trava);
    FEstado->Trabalhando = FTocando || FProxima.has_value();
}

void TTrabalhoFala::RegistraUmaVez(bool& p_Registrado, const QString& p_Texto)
{
    if (p_Registrado)
        return;
    p_Registrado = true;
    RegistraNoLog(p_Texto);
}

TFilaFala::TFilaFala(const TConfigFala& p_Config, int p_EsperaCampainhaMs, TFabricaSintetizador p_Sintetizador,
                     TFabricaSaida p_Saida)
    : FEstado(std::make_shared<TEstadoFila>())
{
    FEstado->Config = p_Config;
    // A negative wait is read as none.
    FEstado->EsperaCampainhaMs = std::max(0, p_EsperaCampainhaMs);
    FThread = std::make_unique<TThreadFala>(FEstado, std::move(p_Sintetizador), std::move(p_Saida));
    FThread->setObjectName("fala");
    FThread->start();
}

TFilaFala::~TFilaFala()
{
    // quit ends the thread's exec and wait blocks until run has returned; TEstadoFila is shared,
    // so it outlives both.
    FThread->quit();
    FThread->wait();
}

void TFilaFala::Anuncia(const TChamadaFalada& p_Chamada)
{
    // A call with no announcement text is ignored.
    const QString texto = TextoAnuncio(p_Chamada);
    if (texto.isEmpty())
        return;
    const QDateTime agora = TSistema::Instancia().Agora();
    {
        std::lock_guard trava(FEstado->Trava);
        // Checked under the same lock as the push, so a DefineConfiguracao that switches speech
        // off can never leave this call in the queue.
        if (!FEstado->Config.FalarChamada)
            return;
        FEstado->Pendentes.push_back({texto, agora});
        // Each call rearms the chime deadline from now. Example: EsperaCampainhaMs 1200 means this
        // announcement starts no earlier than 1.2 s later.
        FEstado->FimCampainha = QDeadlineTimer(FEstado->EsperaCampainhaMs, Qt::PreciseTimer);
    }
    Acorda();
}

void TFilaFala::CampainhaIniciada()
{
    {
        std::lock_guard trava(FEstado->Trava);
        FEstado->FimCampainha = QDeadlineTimer(FEstado->EsperaCampainhaMs, Qt::PreciseTimer);
    }
    Acorda();
}

void TFilaFala::CampainhaTerminou()
{
    {
        std::lock_guard trava(FEstado->Trava);
        // A default QDeadlineTimer is expired, so the next Processa plays at once.
        FEstado->FimCampainha = QDeadlineTimer();
    }
    Acorda();
}

void TFilaFala::DefineConfiguracao(const TConfigFala& p_Config)
{
    {
        std::lock_guard trava(FEstado->Trava);
        FEstado->Config = p_Config;
        // Switching off empties the queue here; the worker's next Processa drops FProxima too.
        if (!p_Config.FalarChamada)
            FEstado->Pendentes.clear();
    }
    Acorda();
}

bool TFilaFala::Ocupada() const
{
    std::lock_guard trava(FEstado->Trava);
    return !FEstado->Pendentes.empty() || FEstado->Trabalhando;
}

void TFilaFala::Acorda()
{
    std::lock_guard trava(FEstado->Trava);
    // The lock is held while posting, so the pointer cannot be cleared by run between the check
    // and invokeMethod.
    if (FEstado->Trabalho)
        QMetaObject::invokeMethod(FEstado->Trabalho, &TTrabalhoFala::Processa, Qt::QueuedConnection);
}

#include "untFilaFala.moc"
