// The version check at the first show, the update window it may open, and
// how an update that cannot happen is reported.
#pragma once

#include <QString>

class TDMClient;

// Compares the running version with the one registered for this program and,
// when the registered one is newer, runs the update window. True when the
// replacement has started and the program must end now. False when the
// program goes on with its current version: nothing newer, or the update could
// not be done (shown and logged; the next start tries again). A lost
// connection travels on as an exception, for the restart.
bool AtualizaSeHouverNovaVersao(TDMClient& p_DMClient);

// Shows the update window for the executable at p_NomeExecutavel, with the
// running and the registered version; true when the replacement started.
bool AtualizaVersao(const QString& p_NomeExecutavel, const QString& p_VersaoAtual, const QString& p_NovaVersao);

// A message that closes by itself and a log line: the update cannot happen
// for p_Motivo and the program carries on.
void AvisaAtualizacaoNaoRealizada(const QString& p_Motivo);
// A log line that is always written; a log that cannot be written is no
// reason to stop an update or the display.
void RegistraAtualizacao(const QString& p_Linha);
