// The display's life as one state, apart from any window: starting, showing
// calls, without a connection, updating, ending the day, stopping. Every
// change of it is made here: the start and its failure, the update found at
// start, the day's end and its retry, a new program file, a lost connection
// and a stop. The window hands its events in and shows the state it is told
// (EstadoMudou); the screen's heartbeat follows EstadoSinal. Time comes from
// TSistema (Agora for the day's end and the times shown, Monotonico for the
// wait before the first attempt); the polling itself is the engine's.
#pragma once

#include "data/untSinalPainel.h"
#include "platform/SysUtils.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTime>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

class QTimer;
class TExibicaoSenhas;

enum class TEstadoCiclo {
    Iniciando,     // reading the server before the first screen of calls
    Exibindo,      // showing calls
    SemConexao,    // no database: waiting for the next attempt, or restarting for it
    Atualizando,   // a newer release is being installed, or a new program file taken
    EncerrandoDia, // the restart before midnight or the shutdown at the set hour is under way
    Parando        // the program is ending (window closed, a signal, an update started)
};

// How a day ends.
enum class TFimDoDia { Reinicio, Desligamento };

// A start-up failure whose message is already on screen (the connection's own).
class EPartidaJaAvisada : public Exception
{
public:
    using Exception::Exception;
};

class TCicloPainel : public QObject
{
    Q_OBJECT

public:
    // What the cycle has done outside itself. Empty members take the real
    // services (the restart script, ending the process, the shutdown command).
    struct TAcoes
    {
        // Starts the start's reads (apart from the window thread); their end
        // comes back through NovaVersao, PartidaConcluida or FalhaNaPartida.
        std::function<void()> LePartida;
        // The first screen of calls: the query set up and the poller started.
        std::function<void()> ComecaExibicao;
        // The clock stops while a day's end is tried, and runs again after
        // one that failed.
        std::function<void()> ParaRelogio;
        std::function<void()> RetomaRelogio;
        // Writes and starts the restart script; gives back the program to end.
        // Throws when it cannot.
        std::function<QString()> IniciaReinicio;
        // Ends this process (and any other copy of p_Programa).
        std::function<void(const QString& p_Programa)> Finaliza;
        // Starts the shutdown command; false when it did not start.
        std::function<bool()> IniciaDesligamento;
        // Leaves the event loop (the update's script replaces the program).
        std::function<void()> Sai;
    };

    // A day's end that failed is tried again after this; one that was
    // started but left the program running counts as failed after
    // IntervaloFimIniciado.
    static constexpr std::chrono::seconds IntervaloFimDoDia{60};
    static constexpr std::chrono::seconds IntervaloFimIniciado{30};
    // The restart before midnight: from 23:59:56 up to (not including) 23:59:59.
    static const QTime InicioReinicio;
    static const QTime FimReinicio;
    // Powers the workstation off ten seconds after it is started.
    static const QString ComandoDesligar;

    TCicloPainel(TExibicaoSenhas& p_Exibicao, TAcoes p_Acoes, QObject* p_Dono = nullptr);
    ~TCicloPainel() override;

    // Before Inicia: how long to wait before the first attempt (a copy that
    // follows failed ones); meanwhile the display is without a connection
    // and shows when it tries again.
    void DefineEsperaInicial(std::chrono::milliseconds p_Espera);
    // The start (the window's first show).
    void Inicia();
    // Looks at the clocks: the end of the first wait, a day's end to check
    // or try again. A timer of the cycle calls it while something waits.
    void Verifica();

    // The start's outcomes, as the window applies what was read.
    // A newer release is registered: being installed now.
    void NovaVersao(const QString& p_Versao);
    // The update's script runs (true: the program ends) or it was not made
    // (false: the start goes on).
    void AtualizacaoTerminada(bool p_Iniciada);
    // Everything was read: the first screen of calls comes.
    void PartidaConcluida();
    // The start failed: logged, told (unless EPartidaJaAvisada), and a
    // restart; no connection file or unreadable office parameters (EAbort,
    // told already) end the program with a failure code instead.
    void FalhaNaPartida(const std::exception_ptr& p_Erro);

    // A lost or refused connection is being handled (its restart follows).
    void ConexaoPerdida();
    // The engine's poller failed (a new one runs already), or a step of it
    // reached the screen: what the heartbeat says meanwhile. A step with a
    // call (p_ComChamada) after a lost connection that did not restart brings
    // the board back.
    void PollerFalhou();
    void PassoExibido(bool p_ComChamada = false);

    // The shutdown hour (none: never).
    void DefineHorarioDesligar(std::optional<QTime> p_Horario) { FHorarioDesligar = p_Horario; }
    // Whether the clock's tick at p_Agora ends the day, and how. None while a
    // day's end is under way (its own retry handles it).
    std::optional<TFimDoDia> FimDoDiaDevido(const QDateTime& p_Agora) const;
    // Stops the display and restarts the program or shuts the computer
    // down. One that fails is logged, told and tried again a minute later,
    // the display and the clock running meanwhile.
    void EncerraODia(TFimDoDia p_Como);

    // A new program file is ready (its version text): a restart into it.
    // False when the restart could not be started (logged; the display goes on).
    bool ProgramaSubstituido(const QString& p_Versao);
    // Something holds the display or is ending it: not a moment to move to
    // a new program file.
    bool Ocupado() const;

    // The display stops polling on purpose (the settings, a day's end); the
    // state itself is left alone.
    void ParaExibicao();
    // The program is ending.
    void Para();

    TEstadoCiclo Estado() const { return FEstado; }
    // What the screen's heartbeat row says now.
    TEstadoPainel EstadoSinal() const { return FEstadoSinal; }
    // What that row says while a restart has the program away.
    TEstadoPainel EstadoNoReinicio() const
    {
        return FEstado == TEstadoCiclo::Atualizando ? TEstadoPainel::Atualizando : TEstadoPainel::Reconectando;
    }
    // When the next attempt to start comes, while known.
    std::optional<QDateTime> ProximaTentativa() const { return FProximaTentativa; }
    // The version being installed (Atualizando).
    QString VersaoNova() const { return FVersaoNova; }
    // The one line the screen shows in place of the ticket in this state;
    // empty while calls are shown.
    QString LinhaDeEstado() const;
    // Whether a day's end is under way (or waits for its retry).
    bool FimDoDiaEmCurso() const { return FFimDoDia.has_value(); }

signals:
    void EstadoMudou(TEstadoCiclo p_Estado);
    void EstadoSinalMudou(TEstadoPainel p_Estado);
    // The display shows calls for the first time in this process.
    void PrimeiraExibicao();

private:
    struct TTentativaFimDoDia
    {
        TFimDoDia Como;
        QDateTime Proxima;
        bool Iniciada = false; // started without error: the program should end by then
    };

    void MudaEstado(TEstadoCiclo p_Estado);
    void MudaSinal(TEstadoPainel p_Estado);
    void TentaPartida();
    void FalhaNoFimDoDia(const QString& p_Motivo);
    // Logged, told (p_Avisa) and a restart.
    // p_Tela: what the screen says instead of p_Motivo (empty: p_Motivo).
    void PartidaFalhou(const QString& p_Motivo, bool p_Avisa, const QString& p_Tela = QString(),
                       const QString& p_Detalhes = QString());
    void Vigia(bool p_Ativa);

    TExibicaoSenhas& FExibicao;
    TAcoes FAcoes;
    TEstadoCiclo FEstado = TEstadoCiclo::Iniciando;
    TEstadoPainel FEstadoSinal = TEstadoPainel::Exibindo;
    bool FIniciado = false;
    bool FJaExibiu = false;
    std::chrono::milliseconds FEsperaInicial{0};
    std::optional<qint64> FFimEspera; // on TSistema::Monotonico
    std::optional<QDateTime> FProximaTentativa;
    QString FVersaoNova;
    std::optional<QTime> FHorarioDesligar;
    std::optional<TTentativaFimDoDia> FFimDoDia;
    QTimer* FVigia = nullptr;
};

// The state's name in the log and in tests' messages.
QString NomeEstadoCiclo(TEstadoCiclo p_Estado);
