// The version check at the first show and the update window it may open.
#pragma once

#include <QString>

#include <functional>

class TDMClient;

// Compares the running version with the one registered for this program and,
// when the registered one is newer, runs the update window. True when the
// replacement has started and the program must end now. False when the
// program goes on with its current version: nothing newer, or the update could
// not be done (shown and logged; the next start tries again). A lost
// connection travels on as an exception, for the restart.
bool AtualizaSeHouverNovaVersao(TDMClient& p_DMClient);

// The same in two steps: the read, which may wait on the network and so runs
// apart from the window thread, and the comparison and update window, on the
// window thread.
struct TVersaoRegistrada
{
    QString Versao;      // the newest registered (empty: none registered)
    QString FalhaLeitura; // why it could not be read (the check is then left out)
};
// A lost connection travels on as an exception.
TVersaoRegistrada LeVersaoRegistrada(TDMClient& p_DMClient);
// p_AoAtualizar, when given, hears the version just before the update window opens.
bool AtualizaSeHouverNovaVersao(const TVersaoRegistrada& p_Registrada,
                                const std::function<void(const QString&)>& p_AoAtualizar = {});

// Called when the main window shows a step: a new program started by the
// replacement script tells it, once, that it is good (see VariavelConfirmacao).
void ConfirmaAtualizacao();

// Shows the update window for the executable at p_NomeExecutavel, with the
// running and the registered version; true when the replacement started.
bool AtualizaVersao(const QString& p_NomeExecutavel, const QString& p_VersaoAtual, const QString& p_NovaVersao);
