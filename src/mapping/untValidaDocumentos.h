// Checks of the identification numbers an office and a city carry: company
// (CNPJ) and person (CPF) numbers, the six-digit national code of the
// registry office and the IBGE city code against its state. A check that
// fails shows its own warning when asked to; none of them raises.
#pragma once

#include <QString>

// The IBGE state code of a state abbreviation ("MS" gives "50", "**", a place
// abroad, "98"); empty when the abbreviation is unknown or empty.
QString CodigoIBGEdaUF(const QString& p_UF);
// Whether a two-digit state code belongs to the state; "00" always does.
bool UFConfereCodigoIBGE(const QString& p_UF, const QString& p_Codigo);

// With or without the marks 99.999.999/9999-99, blanks anywhere.
bool ValidaCNPJ(const QString& p_CNPJ, bool p_MostraMensagem);
// With or without the marks 999.999.999-99, blanks anywhere.
bool ValidaCPF(const QString& p_CPF, bool p_MostraMensagem);
// The number the two checks above look at: without blanks and without the
// marks of its written form; what the columns store.
QString NumeroCNPJ(const QString& p_CNPJ);
QString NumeroCPF(const QString& p_CPF);
// Leaves the code trimmed and without blanks; empty or six characters pass.
bool ValidaCodigoServentia(QString& p_Codigo, bool p_MostraMensagem);
// Leaves the code without blanks; "989999999" for a country other than
// Brazil, emptied when it is incomplete or belongs to another state. Its
// warnings are always shown.
bool ValidaCodigoIBGE(QString& p_Codigo, const QString& p_Pais, const QString& p_UF);
