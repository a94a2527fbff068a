// How the update tells what it did: log lines that never stop it, and the
// message for an update that cannot happen.
#pragma once

#include <QString>

// A message that closes by itself and a log line: the update cannot happen
// for p_Motivo and the program carries on.
void AvisaAtualizacaoNaoRealizada(const QString& p_Motivo);
// A log line that is always written; a log that cannot be written is no
// reason to stop an update or the display.
void RegistraAtualizacao(const QString& p_Linha);
