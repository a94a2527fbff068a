// The mapping layer's messages: one OK button, the arrow cursor kept, every
// other argument empty. A wait time closes them by themselves on the paths
// the unattended display takes.
#pragma once

#include "diagnostics/untMensagem.h"

inline void AvisaMapeamento(int p_Numero, const QString& p_Texto, TIconeMensagem p_Icone, int p_TempoEspera = 0)
{
    ExibeMensagem(p_Numero, p_Texto, p_Icone | TBotoesMensagem::Ok, QString(), QString(), p_TempoEspera, QStringList(),
                  TBotaoPadrao::Primeiro, true);
}

// Wait time of the messages of a look-up, which the display runs unattended.
constexpr int EsperaMensagemConsulta = 8000;
