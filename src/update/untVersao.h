// The program's version: a marker text compiled into the executable, read back
// from any executable file, and the comparison with a registered version.
#pragma once

#include <QString>

class QObject;

// The marker is "@@TAVOR-VERSAO@@" + the four-part version + "@@", zero-padded
// to a fixed slot, so that a copy can carry another version in the same bytes.
inline constexpr char PrefixoMarcadorVersao[] = "@@TAVOR-VERSAO@@";
inline constexpr int TamanhoMarcadorVersao = 64;

// The four-part version of the executable at p_Caminho ("BUILD", any case) or
// its first three parts (any other mode); "0.0.0.0" / "0.0.0" when the file has
// no readable marker. Parts are 16-bit numbers written without leading zeros.
QString VersaoExecutavel(const QString& p_Caminho, const QString& p_Modo);
// The four-part version marked in an executable's bytes already read;
// "0.0.0.0" without a readable marker.
QString VersaoNoConteudo(const QByteArray& p_Conteudo);

// True when the registered version p_NovaVersao is newer than the running
// p_VersaoAtual: the keys major + minor + release (minor and release brought to
// two characters) are compared as texts, and equal keys by their builds as
// integers. Throws EConvertError when the keys are equal and a build is not
// an integer.
bool ExisteNovaVersao(const QString& p_VersaoAtual, const QString& p_NovaVersao);
// The same; when the result is true and p_Form holds a window, the window is
// closed and deleted and the reference cleared.
bool ExisteNovaVersao(const QString& p_VersaoAtual, const QString& p_NovaVersao, QObject*& p_Form);

// The marker this build carries (kept so that the linker keeps it).
const char* MarcadorVersao();
