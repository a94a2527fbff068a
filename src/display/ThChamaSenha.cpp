/*
 * Runs the called-ticket poller on its own thread. Each cycle first blanks the panels, closes the
 * query, waits a second and reopens it. Then, for each row, it reads the ticket, shifts the
 * history and emits a step, pausing PausaPorSenhaMs between rows. Every wait goes through FEspera,
 * so Para ends the cycle at once and Desperta cuts the current wait short. The result set stays
 * with the object and is handed back, closed, only after the thread is joined.
 */
#include "ThChamaSenha.h"

#include "platform/SysUtils.h"

#include <QScopeGuard>

#include <atomic>

namespace {
// Counts run() calls in progress across the process; the scope guard in run() takes it down again
// even when an exception leaves the loop.
std::atomic<int> PollersAtivos{0};
constexpr int EsperaCicloMs = 1000;
// Counts every emitted step, blank ones included, so the pointer is moved on every tenth step
// whatever the steps show.
constexpr int AtualizacoesPorCursor = 10;

// The desk number shown: the trimmed value cut to two characters.
QString NumeroMesaExibido(const QString& p_NumeroMesa)
{
    // The second trim drops a space kept by the cut: " 12A " gives "12", and "5 B" gives "5 " and
    // then "5".
    return p_NumeroMesa.trimmed().left(2).trimmed();
}

} // namespace

ThChamaSenha::ThChamaSenha(std::unique_ptr<TClientDataSet> p_Consulta, const TConfiguracaoPoller& p_Configuracao)
    : FConfiguracao(p_Configuracao), FConsulta(std::move(p_Consulta))
{
    qRegisterMetaType<TPassoExibicao>();
    gv_ReiniciarSistema = true;
}

ThChamaSenha::~ThChamaSenha()
{
    Para();
    wait();
}

void ThChamaSenha::Para()
{
    FEspera.Para();
}

void ThChamaSenha::Desperta()
{
    FEspera.Desperta();
}

std::unique_ptr<TClientDataSet> ThChamaSenha::DevolveConsulta()
{
    // Joins first, so the thread can no longer be using the result set when ownership leaves the
    // object.
    wait();
    return std::move(FConsulta);
}

int ThChamaSenha::Ativos()
{
    return PollersAtivos;
}

void ThChamaSenha::run()
{
    ++PollersAtivos;
    const auto aoSair = qScopeGuard([] { --PollersAtivos; });
    // Reset on each run, so a restarted poller chimes its first ticket again and starts the
    // pointer count from zero.
    FSenhaAnterior.clear();
    FTempoCursor = 0;
    try {
        while (!FEspera.Parada())
            Ciclo();
    } catch (const std::exception& e) {
        emit Falhou(QString::fromStdString(e.what()));
    }
    // Reached both after a stop and after Falhou, so the set handed back by DevolveConsulta is
    // closed either way.
    FConsulta->Close();
}

void ThChamaSenha::Ciclo()
{
    FSenha.clear();
    FMesa.clear();
    FPreferencial.clear();
    FNumeroMesa.clear();
    // The cycle's first step blanks the ticket and desk panels; with no row, the location label
    // and banner are left as they are.
    EmitePasso(false);

    FConsulta->Close();
    if (FEspera.Espera(EsperaCicloMs) == TFimEspera::Parada)
        return;
    try {
        FConsulta->Open();
    } catch (const Exception& e) {
        // Reported (a lost connection restarts the program); the cycle goes on
        // with no rows and the query is tried again next second.
        FExcecoes.ManipulaExcecoes(nullptr, e);
    }
    while (!FConsulta->Eof() && !FEspera.Parada()) {
        LeLinha();
        DeslocaHistorico();
        EmitePasso(true);
        // A stop during the pause returns before Next, and run's loop then sees the stop and ends.
        if (FEspera.Espera(FConfiguracao.PausaPorSenhaMs) == TFimEspera::Parada)
            return;
        FConsulta->Next();
    }
}

void ThChamaSenha::LeLinha()
{
    FSenha = FConsulta->FieldByName("SIGLA_SENHA").AsString() + "-" + FConsulta->FieldByName("NUMERO_SENHA").AsString();
    // PREFERENCIAL 0 is preferential; a missing value counts as a normal ticket.
    const TField preferencial = FConsulta->FieldByName("PREFERENCIAL");
    // PREFERENCIAL 0 gives "Preferencial", which EmitePasso upper-cases for the banner; 1 or NULL
    // gives an empty banner.
    FPreferencial = (!preferencial.IsNull() && preferencial.AsInteger() == 0) ? "Preferencial" : "";
    FLocal = FConsulta->FieldByName("LOCAL_ATEND").AsString().trimmed();
    FNumeroMesa = FConsulta->FieldByName("NUMERO_MESA").AsString().trimmed();
    FMesa = FLocal + " " + FNumeroMesa;
}

// Shifts the four-deep history by one. FUltSenha becomes the row just read, so after A, B and C,
// FUltSenha is C, FUltSenha1 is B, FUltSenha2 is A and FUltSenha3 is empty.
void ThChamaSenha::DeslocaHistorico()
{
    FUltSenha3 = FUltSenha2;
    FUltMesa3 = FUltMesa2;
    FUltPref3 = FUltPref2;
    FUltSenha2 = FUltSenha1;
    FUltMesa2 = FUltMesa1;
    FUltPref2 = FUltPref1;
    FUltSenha1 = FUltSenha;
    FUltMesa1 = FUltMesa;
    FUltPref1 = FUltPref;
    FUltSenha = FSenha;
    FUltMesa = FMesa;
    FUltPref = FPreferencial;
}

void ThChamaSenha::EmitePasso(bool p_ComLinha)
{
    TPassoExibicao passo;
    if (p_ComLinha)
        passo.Local = " " + FLocal;
    passo.Preferencial = p_ComLinha ? FPreferencial.toUpper() : QString();
    if (++FTempoCursor >= AtualizacoesPorCursor) {
        passo.MoveCursor = true;
        FTempoCursor = 0;
    }
    // Blank steps leave FSenhaAnterior alone. Without RepetirSom, a ticket that is shown again in
    // the next cycle does not chime.
    if (!FSenha.isEmpty() && (FConfiguracao.RepetirSom || FSenha != FSenhaAnterior)) {
        FSenhaAnterior = FSenha;
        passo.TocaSom = true;
    }
    passo.Senha = FSenha;
    passo.NumeroMesa = NumeroMesaExibido(FNumeroMesa);
    // Rows 2 and 3 stay blank while they repeat row 1.
    passo.Historico[0] = {FUltSenha1, FUltMesa1, FUltPref1};
    // The comparison is with row 1, not row 2, so A, A, B as rows 1 to 3 shows A, blank, B.
    if (FUltSenha2 != FUltSenha1)
        passo.Historico[1] = {FUltSenha2, FUltMesa2, FUltPref2};
    if (FUltSenha3 != FUltSenha1)
        passo.Historico[2] = {FUltSenha3, FUltMesa3, FUltPref3};
    emit Passo(passo);
}
