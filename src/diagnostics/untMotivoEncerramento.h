// Why the previous copy ended, when the kiosk session ended it: before it
// kills a display that hung, the session writes one line of UTF-8 text to
// NomeMotivoEncerramento in the display's private folder; the next copy
// writes it to its log and removes the file, so the log tells why instead of
// showing a gap.
#pragma once

#include <QString>

#include <optional>

// Logs "Cópia anterior encerrada pela sessão: " and the line the session
// left in p_PastaPrivada, and removes the file. Gives back the line logged;
// nothing when no file was there.
std::optional<QString> RegistraMotivoEncerramentoAnterior(const QString& p_PastaPrivada);
