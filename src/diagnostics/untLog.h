// The workstation's daily activity log and the small shared routines.
#pragma once

#include "platform/SysUtils.h"

#include <QString>
#include <QIODevice>
#include <QPixmap>
#include <QStringList>

// Appends "time, two blanks, text" and CR LF to LOG/Log_<ddmmyyyy>.txt beside
// the program when p_Habilitado is exactly "S". Throws Exception when the
// folder or file cannot be written.
void GravaLog(const QString& p_Mensagem, const QString& p_Habilitado, bool p_LogServidor = false);

// The program's folder, ending in "/": the executable's, or the data folder
// its installation names (TSistema::PastaExecutavel).
QString PastaDoExecutavel();
QString LeIni(const QString& p_Arquivo, const QString& p_Secao, const QString& p_Chave, const QString& p_Padrao);
// Year, separator, month, separator, day of a date above 0; empty otherwise.
QString DataAnoMesDia(const QString& p_Separador, TDateTime p_Data);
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
// yyyy/MM/dd and the long time.
QString DataHoraAnoMesDia(TDateTime p_DataHora);
// The last day of the month; with p_DiasUteis a weekend moves back to Friday.
TDateTime UltimoDiaMes(bool p_DiasUteis, TDateTime p_Data);
// The default printer's name, empty when there is none; never raises.
QString ImpressoraPadrao();
// The first bytes say JPEG (FF D8) or bitmap ("BM"); the position goes back to 0.
bool StreamEhJPEG(QIODevice& p_Stream);
bool StreamEhBitmap(QIODevice& p_Stream);
// Ends every process started from that executable (a bare name matches the
// file name, a path the whole path; case ignored), this one last.
void FinalizaProcesso(const QString& p_Executavel);
// The whole screen, and the same as compressed JPEG bytes.
QPixmap CapturaTela();
QByteArray CapturaTelaJPEG();
