// The called-ticket poller: re-runs the called-ticket query once a cycle and
// hands each ticket in turn to the window, with its desk, banner, history and
// whether to chime. It owns its result set, never touches a widget and never
// waits for the window thread; every wait of it ends at once on a stop.
//
// A wake-up (Desperta, from the database's call event) ends the current wait
// or pause: the query runs again at once and a ticket called since the last
// query is shown next, before the rest of the rotation, which then goes on
// where it was. When nothing new was called, the interrupted pause goes on.
#pragma once

#include "data/untClientDataSet.h"
#include "diagnostics/untErros_E_Excecoes.h"
#include "fala/untTextoChamada.h"
#include "platform/EsperaInterrompivel.h"

#include <QMetaType>
#include <QSet>
#include <QString>
#include <QThread>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One call of the history: ticket, location and desk, preferential text.
struct TChamadaAnterior
{
    QString Senha;
    QString Mesa;
    QString Preferencial;
};

// What the window shows after one step of the poller.
struct TPassoExibicao
{
    QString Senha;                 // "F-999"; empty at the start of a cycle
    QString NumeroMesa;            // the desk panel: at most two characters
    std::optional<QString> Local;  // " " + location while a ticket shows; none keeps the label
    QString Preferencial;          // the banner: "PREFERENCIAL" or empty
    std::array<TChamadaAnterior, 3> Historico; // as shown: a repeat of row 1 is blank
    bool TocaSom = false;          // the ticket changed (or every call repeats the chime)
    bool MoveCursor = false;       // put the mouse pointer out of the picture
    // Set on the first show of a call (a row that was not among the rows of
    // the query before): what to announce.
    std::optional<TChamadaFalada> NovaChamada;
};
Q_DECLARE_METATYPE(TPassoExibicao)

struct TConfiguracaoPoller
{
    int PausaPorSenhaMs = 0; // the office's pause per ticket (held for at least PausaMinimaMs)
    bool RepetirSom = false; // chime on every call shown, not only on a change
    // The calls a previous poller of the window saw in its last query: not new
    // again. None (the display's first poller): the rows of the first query
    // are taken as seen, so that a display started mid-day does not announce
    // every call already on the board.
    std::optional<QSet<QString>> ChamadasConhecidas;
};

class ThChamaSenha : public QThread
{
    Q_OBJECT
public:
    // The wait between two cycles.
    static constexpr int EsperaCicloMs = 1000;
    // The same while the call event is heard and no ticket is called: the
    // event wakes the poller, the query only covers a lost event.
    static constexpr int EsperaCicloOciosoMs = 5000;
    // A ticket stays at least this long, so that it can be read (the office's
    // pause may be 0).
    static constexpr int PausaMinimaMs = 1000;

    ThChamaSenha(std::unique_ptr<TClientDataSet> p_Consulta, const TConfiguracaoPoller& p_Configuracao);
    // Stops and joins the thread when it still runs.
    ~ThChamaSenha() override;

    // Before start(): whether the call event is heard now (any thread may be
    // asked). Without it the poller waits EsperaCicloMs between cycles.
    void DefineAvisosAtivos(std::function<bool()> p_AvisosAtivos);
    // Ends the current wait or pause and the loop; join with wait().
    void Para();
    // Ends the current wait or pause at once (or the next one, when none
    // runs) and looks for new calls; polling goes on. Any thread.
    void Desperta();
    // The result set, closed, once the thread has ended.
    std::unique_ptr<TClientDataSet> DevolveConsulta();
    // The calls of the last query, once the thread has ended (for the next
    // poller); none when no query ran yet.
    std::optional<QSet<QString>> ChamadasConhecidas();

    // Pollers running at this moment in the process.
    static int Ativos();

signals:
    // Queued to the window: one step to show.
    void Passo(const TPassoExibicao& p_Passo);
    // An unexpected failure ended the poller; the window shows the text.
    void Falhou(const QString& p_Mensagem);

protected:
    void run() override;

private:
    // One called row as read.
    struct TLinha
    {
        QString Sigla, Numero, Local, NumeroMesa; // location and desk trimmed
        bool Preferencial = false;
        QString Chave() const;
    };
    // A row waiting for its turn in the rotation; Nova: not seen before.
    struct TVez
    {
        TLinha Linha;
        bool Nova = false;
    };

    void Ciclo();
    // Runs the query; false when it failed (reported). p_Linhas: the rows in
    // the query's order; p_Novas: their flags (not among the last query's rows).
    bool Consulta(std::vector<TLinha>& p_Linhas, std::vector<bool>& p_Novas);
    // Shows FFila row by row, each for the pause; a wake-up may change FFila.
    void MostraFila();
    // Pauses after a row; false when stopped.
    bool Pausa();
    // After a wake-up: true when new calls went to the front of FFila.
    bool ProcuraNovas();
    void MostraLinha(const TVez& p_Vez);
    void DeslocaHistorico();
    // Hands the window the step; p_ComLinha: a row is shown (banner and
    // location follow it), otherwise the panels are blanked.
    void EmitePasso(bool p_ComLinha, std::optional<TChamadaFalada> p_Nova = {});
    int EsperaDoCiclo() const;

    const TConfiguracaoPoller FConfiguracao;
    std::function<bool()> FAvisosAtivos;
    std::unique_ptr<TClientDataSet> FConsulta;
    TEsperaInterrompivel FEspera;
    TErros_E_Excecoes FExcecoes;
    std::optional<QSet<QString>> FConhecidas; // keys of the last query's rows
    std::deque<TVez> FFila;      // the rest of the current cycle
    bool FUltimaVazia = false;   // the last query ran and found no called ticket

    QString FSenha;
    QString FPreferencial;
    QString FMesa;
    QString FSenhaAnterior;
    QString FUltSenha, FUltMesa, FUltPref;
    QString FUltSenha1, FUltSenha2, FUltSenha3;
    QString FUltMesa1, FUltMesa2, FUltMesa3;
    QString FUltPref1, FUltPref2, FUltPref3;
    int FTempoCursor = 0;
    QString FLocal;      // trimmed LOCAL_ATEND of the row
    QString FNumeroMesa; // trimmed NUMERO_MESA of the row
};
