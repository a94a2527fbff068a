// For measuring how fast a call reaches the screen from outside the program:
// when TAVOR_MARCA_PASSOS names a file, each ticket the window shows appends
// one line to it, "<microseconds since the epoch> <ticket>", taken the moment
// the panels were set. Nothing is written otherwise.
#pragma once

#include <QString>

void MarcaPasso(const QString& p_Senha);
