// For measuring how fast a call reaches the screen from outside the program:
// when TAVOR_MARCA_PASSOS names a file, each ticket the window shows appends
// one line to it, "<microseconds since the epoch> <ticket>", taken the moment
// the panels were set. Nothing is written otherwise.
#pragma once

#include <QString>

void MarcaPasso(const QString& p_Senha);

class QWidget;

// For measuring a restart's black gap from outside: when TAVOR_MARCA_QUADROS
// names a folder, the window's frames are noted there in microseconds since
// the epoch: "<pid>.primeiro" the first frame painted while the window
// covered its whole screen, "<pid>.ultimo" the latest frame (rewritten at
// each one). Nothing is done otherwise.
void MarcaQuadros(QWidget& p_Janela);
