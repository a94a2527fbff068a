// The display's engine, apart from any window: the poller that reads the
// called tickets, its own query connection, the listener for the call event
// and the queue that speaks new calls. It lives on the window's thread and
// never waits there: the poller's steps come back as queued signals, and a
// stop is asked for and reported back (Parou), never waited for.
#pragma once

#include "ThChamaSenha.h"
#include "fala/untConfigFala.h"
#include "fala/untFilaFala.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class TClientDataSet;
class TEventosChamada;

// Where the engine stands; one value in place of a set of flags.
enum class TEstadoExibicao {
    Aguardando, // made, or given its query: nothing polls yet
    Exibindo,   // a poller runs (a failed one is replaced at once)
    Parando,    // a stop was asked; the poller has not ended yet
    Parada      // stopped on purpose (settings open, day over, closing)
};

class TExibicaoSenhas : public QObject
{
    Q_OBJECT

public:
    // How long a stop lets the poller end by itself before its running
    // statement is cancelled, and again before its attachment is abandoned.
    static constexpr std::chrono::milliseconds CarenciaParada{500};

    explicit TExibicaoSenhas(QObject* p_Dono = nullptr);
    // Waits at most 0.2 s for the poller to end; one still running is
    // abandoned (it ends by itself), the listener is stopped on a thread of
    // its own.
    ~TExibicaoSenhas() override;

    // The called-ticket query and the connection parameters to run it with
    // (those of the program's connection); the poller's attachment is made
    // on its own thread at its first query.
    void DefineConsulta(const QStringList& p_ParametrosConexao, const QString& p_SQL);
    // Pause per ticket and chime rule for the pollers started from now on.
    void DefineConfiguracao(int p_PausaPorSenhaMs, bool p_RepetirSom);
    // Starts polling when a query is set and nothing stopped the display.
    void Inicia();
    // Asks for a stop; Parou follows (at once when nothing ran). Steps still
    // on their way are dropped.
    void Para();
    // After Para: polling starts again, as soon as the old poller has ended.
    void Retoma();
    // A new call may be waiting: the poller ends its wait or pause at once.
    void Desperta();

    TEstadoExibicao Estado() const { return FEstado; }
    bool PollerAtivo() const;
    // Whether the database's call event reaches the display now.
    bool AvisosDeChamadaAtivos() const;
    // Whether the called-ticket result set is open (false while a poller holds it).
    bool ConsultaAberta() const;

    // Spoken calls: the settings in force (speech made when first switched
    // on) and, before the first call, where the words are heard.
    void AplicaConfigFala(const TConfigFala& p_Config);
    const TConfigFala& ConfigFala() const { return FConfigFala; }
    // An announcement is pending or being heard.
    bool FalaOcupada() const { return FFala && FFala->Ocupada(); }
    void DefineSaidaFala(TFilaFala::TFabricaSaida p_Saida) { FSaidaFala = std::move(p_Saida); }

signals:
    // One step to show (not emitted once a stop was asked).
    void Passo(const TPassoExibicao& p_Passo);
    // The state changed (for watchers: a heartbeat, tests).
    void EstadoMudou(TEstadoExibicao p_Estado);
    // The stop asked with Para is complete.
    void Parou();
    // A poller failed unexpectedly; a new one already runs.
    void Falhou(const QString& p_Mensagem);

private:
    class TProvedorConsulta; // the poller's own connection
    struct TLigacao;         // what the listener and the poller reach each other by
    struct TPollerEmCurso;

    void MudaEstado(TEstadoExibicao p_Estado);
    void IniciaPoller();
    // Pollers are told apart by their number (FUltimoPoller), never by an
    // address, which a newer poller may take over: what a timer or a queued
    // signal of an older one brings never reaches a newer one.
    TPollerEmCurso* PollerAtual(quint64 p_Numero) const;
    void RecebePasso(quint64 p_Poller, const TPassoExibicao& p_Passo);
    // The poller's thread has ended: its result set and calls come back.
    void Recolhe(quint64 p_Poller);
    // The grace after a stop passed with the poller still in a call.
    void ApertaParada(quint64 p_Poller, int p_Estagio);
    // Lets a poller that does not return go, with its connection.
    void Abandona();
    void FimDaParada();
    void IniciaEventos();

    TEstadoExibicao FEstado = TEstadoExibicao::Aguardando;
    bool FRetomar = false; // Retoma came while stopping
    QStringList FParametros;
    QString FSQL;
    TConfiguracaoPoller FConfiguracao;
    std::shared_ptr<TProvedorConsulta> FProvedor;
    std::unique_ptr<TClientDataSet> FConsulta; // while no poller holds it
    std::unique_ptr<TPollerEmCurso> FPoller;
    quint64 FUltimoPoller = 0; // the number of the last poller started
    std::vector<std::unique_ptr<TPollerEmCurso>> FAbandonados; // until they end
    std::optional<QString> FFalha; // the current poller's failure, until it ends
    std::shared_ptr<TLigacao> FLigacao;
    std::unique_ptr<TEventosChamada> FEventos;
    TConfigFala FConfigFala;
    TFilaFala::TFabricaSaida FSaidaFala;
    std::unique_ptr<TFilaFala> FFala;
};
