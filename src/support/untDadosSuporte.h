// The workstation's and the office's facts that a support e-mail quotes, from
// the connection settings and the company record.
#pragma once

#include "diagnostics/untMensagemSuporte.h"

// Fills the computer, office name, tax number, city, state, system and module.
void PreencheDadosSuporte(TDadosMensagemSuporte& p_Dados);
// Makes the message window's support e-mail quote them.
void InstalaDadosSuporte();
