// The workstation's daily activity log and the small shared routines.
#pragma once

#include "platform/SysUtils.h"

#include <QDate>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <functional>

// Appends "time, two blanks, text" and CR LF to LOG/Log_<ddmmyyyy>.txt beside
// the program when p_Habilitado is exactly "S". Never raises: a log that
// cannot be written (no folder, a full disk) is told once on standard error
// with its path, the lines lost meanwhile are counted, and the count is
// written first when the log can be written again.
void GravaLog(const QString& p_Mensagem, const QString& p_Habilitado, bool p_LogServidor = false);
// Lines lost since the log last worked.
int LinhasLogPerdidas();

// The program's folder, ending in "/": the executable's, or the data folder
// its installation names (TSistema::PastaExecutavel).
QString PastaDoExecutavel();
QString LeIni(const QString& p_Arquivo, const QString& p_Secao, const QString& p_Chave, const QString& p_Padrao);
// Year, separator, month, separator, day of a date after 30/12/1899; empty
// for any other date and for none.
QString DataAnoMesDia(const QString& p_Separador, const QDate& p_Data);
// The statement separator of SQL scripts.
QString RetornaSeparador();
// The pieces of a text between separators; blank pieces are dropped.
QStringList SeparaTexto(const QString& p_Texto);

// True when the text is not empty and holds only the digits 0-9.
bool SomenteNumeros(const QString& p_Texto);
// The number with p_Decimais decimals, zero-padded on the left to p_Largura.
QString CompletaZeros(int p_Largura, int p_Decimais, double p_Numero);
// The trimmed text right-aligned in p_Largura; a longer text is kept as is.
QString AlinhaDireita(const QString& p_Texto, int p_Largura);
// The last day of the month; with p_DiasUteis a weekend moves back to Friday.
QDate UltimoDiaMes(bool p_DiasUteis, const QDate& p_Data);
// The default printer's name, empty when there is none; never raises (a
// failure comes back as its error text). The name comes from the source the
// program installs (the printing system needs the window libraries).
QString ImpressoraPadrao();
void DefineFonteImpressoraPadrao(std::function<QString()> p_Fonte);
// The first bytes say JPEG (FF D8) or bitmap ("BM"); the position goes back to 0.
bool StreamEhJPEG(QIODevice& p_Stream);
bool StreamEhBitmap(QIODevice& p_Stream);
// Ends every process started from that executable (a bare name matches the
// file name, a path the whole path; case ignored), this one last.
void FinalizaProcesso(const QString& p_Executavel);
