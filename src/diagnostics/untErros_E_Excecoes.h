// The program's handler for exceptions that nobody else caught, and the
// forced restart through a small shell script.
#pragma once

#include "platform/SysUtils.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <exception>
#include <functional>

// A failure of a service other than the database (the support e-mail). It is
// shown where it happens; whatever its words say ("Connection refused"...),
// the database is fine, so the handler drops it and nothing restarts.
class EServicoExterno : public Exception
{
public:
    using Exception::Exception;
};

// True: a lost connection restarts the program; false: it ends it.
extern std::atomic<bool> gv_ReiniciarSistema;

// The failures the handler recognises.
enum class TCasoExcecao { Nenhum, ConexaoPerdida, LeituraRemota, ConexaoRecusada };

// What a restart script needs to know.
struct TScriptReinicio
{
    qint64 IdProcesso = 0;  // the copy that must end before the new one starts
    QString PastaPrograma;  // where the new copy starts, from its file there
    QString NomeExecutavel; // that file's name as on disk
    QString Script;         // the script's own path (it removes itself)
    QString Trava;          // the display's lock file (NomeTravaExibicao)
    int Tentativa = 1;      // the new copy's attempt (TentativasPartida)
    int EsperaMs = 0;       // a pause before the new copy (tests only)
};

class TErros_E_Excecoes
{
public:
    // Lost or refused connections are shown (8 s), logged and end in a
    // restart; anything else is dropped so that no box blocks the display.
    // From another thread the window work is queued to the window thread and
    // the call returns at once. While one recognised failure is being handled
    // (or waits for the window thread), later ones are dropped: one restart
    // is enough.
    void ManipulaExcecoes(QObject* p_Sender, const std::exception& p_E);
    // Writes the restart script in the private scripts folder, starts it (it
    // waits for this copy's end and starts the new copy at once) and ends
    // this process. Throws when the script cannot be written or started.
    static void ForcaReiniciarSistema();
    // The first half of it: writes and starts the restart script (an error
    // when that fails), then runs the restart's notice (below), and gives back
    // the program to end; nothing has ended yet.
    static QString IniciaReinicio();
    // What the program does once its restart is under way, before it ends
    // (the screen's last beat); empty: nothing. Its failures are ignored: it
    // never keeps the restart from happening.
    static void DefineAvisoDeReinicio(std::function<void()> p_Aviso);
    // What the program does, on the window thread, as a recognised failure
    // starts being handled (before its message): the screen says it has no
    // connection. Empty: nothing.
    static void DefineAvisoDeFalha(std::function<void()> p_Aviso);

    // A recognised failure is being handled (its restart is coming).
    static bool TratamentoEmCurso();

    static TCasoExcecao Classifica(const std::exception& p_E);
    // The lines of a restart script: once the old copy has ended it starts
    // the new one at once, telling it its attempt, and removes itself once
    // that copy holds the display's lock (or has ended, or 20 s have passed).
    static QStringList LinhasScriptReinicio(const TScriptReinicio& p_Script);
    // Milliseconds the restart script pauses before starting the new copy:
    // none, unless TAVOR_ESPERA_REINICIO_MS says otherwise (tests that need
    // time between the two copies). The wait between failed attempts belongs
    // to the new copy (TentativasPartida), which shows its state meanwhile.
    static int EsperaReinicioMs();

private:
    static void Trata(TCasoExcecao p_Caso, const QString& p_Motivo, const QString& p_Detalhes);
};
