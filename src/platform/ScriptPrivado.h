// Shell scripts the program writes and starts (the restart, the update),
// kept where no other local user can change them between writing and running.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The display's single-instance lock in PastaPrivada(): the running copy holds
// it and it names that copy's process id (the kiosk session and the restart
// scripts read it).
inline constexpr char NomeTravaExibicao[] = "tavor_monitor_senha.trava";
// One line of text the kiosk session leaves in PastaPrivada() before it ends
// a display that hung: why. The next copy logs it and removes the file.
inline constexpr char NomeMotivoEncerramento[] = "tavor_monitor_senha.motivo";
// How long a script waits for the copy it started to hold the display's lock.
inline constexpr int EsperaTravaSegundos = 20;

// The folder for them: "tavor" inside XDG_RUNTIME_DIR when that folder is the
// user's own and closed to others, otherwise inside ~/.cache. It is made with
// mode 0700; an existing one must be a real folder (not a link) owned by this
// process's user, and is closed to others again. Throws Exception when no such
// folder can be had.
QString PastaPrivada();

// A fresh folder of this user's alone inside p_Base, made with mkdtemp (mode
// 0700, a name nobody could guess or plant beforehand); returns its path,
// without a final "/". p_Base is made (0700) when missing; an existing one
// must be a real folder (not a link) owned by this process's user that
// neither its group nor others can write. Throws Exception otherwise.
QString CriaPastaTemporariaPrivada(const QString& p_Base);

// Writes a new script named after four hexadecimal digits with ".sh" into
// PastaPrivada(), created exclusively (an existing file is never reused) with
// mode 0700 whatever the umask. p_Linhas receives the script's own path, so
// that the script can remove itself. Returns that path; throws Exception.
QString GravaScriptPrivado(const std::function<QStringList(const QString& p_Caminho)>& p_Linhas);

// Starts /bin/sh on the script right away, detached, in p_Pasta (every wait
// belongs inside the script, so that nothing is opened by name after one).
// False when it did not start; the script is removed then.
bool IniciaScriptPrivado(const QString& p_Caminho, const QString& p_Pasta);

// The text as one word of the shell: in apostrophes, inner ones escaped.
QString AspasShell(const QString& p_Texto);

// A shell line that returns once process p_Id has ended; a copy that has
// ended but was not yet reaped by its parent counts as ended.
QString LinhaEsperaFimProcesso(qint64 p_Id);

// A shell line defining the function espera_trava PID, which returns once
// the lock file p_Trava names process PID (the copy just started holds the
// display's lock), once PID has ended, or after p_Segundos. A script removes
// itself only after it, so that the kiosk session always sees either the
// script or the new copy's lock, never neither. No lock file: it returns at once.
QString LinhaFuncaoEsperaTrava(const QString& p_Trava, int p_Segundos = EsperaTravaSegundos);
