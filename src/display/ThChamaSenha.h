// The called-ticket poller: re-runs the called-ticket query once a cycle and
// hands each ticket in turn to the window, with its desk, banner, history and
// whether to chime. It owns its result set, never touches a widget and never
// waits for the window thread; every wait of it ends at once on a stop.
#pragma once

#include "data/untClientDataSet.h"
#include "diagnostics/untErros_E_Excecoes.h"
#include "platform/EsperaInterrompivel.h"

#include <QMetaType>
#include <QString>
#include <QThread>

#include <array>
#include <memory>
#include <optional>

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
};
Q_DECLARE_METATYPE(TPassoExibicao)

struct TConfiguracaoPoller
{
    int PausaPorSenhaMs = 0; // how long each ticket stays
    bool RepetirSom = false; // chime on every call shown, not only on a change
};

class ThChamaSenha : public QThread
{
    Q_OBJECT
public:
    ThChamaSenha(std::unique_ptr<TClientDataSet> p_Consulta, const TConfiguracaoPoller& p_Configuracao);
    // Stops and joins the thread when it still runs.
    ~ThChamaSenha() override;

    // Ends the current wait or pause and the loop; join with wait().
    void Para();
    // Ends the current wait or pause at once (or the next one, when none
    // runs); polling goes on.
    void Desperta();
    // The result set, closed, once the thread has ended.
    std::unique_ptr<TClientDataSet> DevolveConsulta();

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
    void Ciclo();
    void LeLinha();
    void DeslocaHistorico();
    // Hands the window the step; p_ComLinha: a row is shown (banner and
    // location follow it), otherwise the panels are blanked.
    void EmitePasso(bool p_ComLinha);

    const TConfiguracaoPoller FConfiguracao;
    std::unique_ptr<TClientDataSet> FConsulta;
    TEsperaInterrompivel FEspera;
    TErros_E_Excecoes FExcecoes;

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
