// The workstation's identity: name, kind of session, address, adapter
// address and system edition. Each text is empty when its source is.
#pragma once

#include "platform/FontesIdentidade.h"

#include <QString>

// The sources the routines read; tests replace them.
const TFontesIdentidade& FontesRede();
void DefineFontesRede(const TFontesIdentidade& p_Fontes);

// A remote session: a secure-shell login, or a display on another host.
// Only the client kind asks; other kinds are never remote.
bool ConexaoRemota(const QString& p_TipoAplicacao);
// The remote client's name when there is one, else the computer's name.
QString RetornaNomeEstacao(const QString& p_TipoAplicacao);
QString RetornaIPEstacao(const QString& p_TipoAplicacao);
// The remote client's address.
QString RetornaIPSessaoRemota();
// Upper-case hexadecimal bytes joined by "-".
QString RetornaMacAddress();
// "DEBIAN 12" and the like.
QString RetornaVersaoWindows();
