// A database failure as the waiting room reads it and as support keeps it:
// on screen one Portuguese sentence for the common reasons (the server's own
// words are English and mean nothing to the public); the server's text and
// error code go to the log and to the message's details.
#pragma once

#include "platform/SysUtils.h"

#include <QString>

#include <exception>

struct TFalhaDescrita
{
    QString Tela;     // what the screen shows
    QString Detalhes; // the server's text and code; empty when the failure has none
};

// The sentence for a reason; empty for TMotivoFalhaBanco::Outro.
QString TextoMotivoFalha(TMotivoFalhaBanco p_Motivo);

// A database error of the engine (it has a code) for a common reason: the
// reason's sentence, with the server's text and the code as details; for any
// other reason the server's text, with the code as details. Any other
// failure (the program's own words): its text, no details.
TFalhaDescrita DescreveFalha(const std::exception& p_E);

// The text of a failure for the log: the server's text with the code when
// the engine gave one, else the failure's own text.
QString TextoFalhaParaLog(const std::exception& p_E);
