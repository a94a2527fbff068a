// Texts in failure reports as text, not as arrays of code units.
#pragma once

#include <QString>

#include <ostream>

inline void PrintTo(const QString& p_Texto, std::ostream* p_Saida)
{
    *p_Saida << '"' << p_Texto.toStdString() << '"';
}
