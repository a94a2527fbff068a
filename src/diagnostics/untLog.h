// The workstation's daily activity log and the small shared routines.
#pragma once

#include "platform/SysUtils.h"

#include <QString>
#include <QStringList>

// Appends "time, two blanks, text" and CR LF to LOG/Log_<ddmmyyyy>.txt beside
// the program when p_Habilitado is exactly "S". Throws Exception when the
// folder or file cannot be written.
void GravaLog(const QString& p_Mensagem, const QString& p_Habilitado, bool p_LogServidor = false);

// The folder of the running executable, ending in "/".
QString PastaDoExecutavel();
QString LeIni(const QString& p_Arquivo, const QString& p_Secao, const QString& p_Chave, const QString& p_Padrao);
// Year, separator, month, separator, day of a date above 0; empty otherwise.
QString DataAnoMesDia(const QString& p_Separador, TDateTime p_Data);
// The statement separator of SQL scripts.
QString RetornaSeparador();
// The pieces of a text between separators; blank pieces are dropped.
QStringList SeparaTexto(const QString& p_Texto);
