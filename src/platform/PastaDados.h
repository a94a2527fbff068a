// Where the program keeps the files it writes: settings, log, TEMP and its
// restart scripts. That is the program's own folder, unless its installation
// names a data folder in TAVOR_INSTALACAO.INI beside the executable (section
// INSTALACAO, key PASTA_DADOS), as a package does for a program installed
// where its users may not write.
#pragma once

#include <QString>

// The data folder named beside the executable in p_PastaExecutavel, absolute
// (a relative name counts from the executable's folder) and ending in "/";
// empty when none is named.
QString PastaDadosInstalada(const QString& p_PastaExecutavel);

// Readies the named data folder for a program that runs from it: creates it
// when missing, copies the chime senha.wav into it when it has none, and makes
// it the current folder (where restart scripts are written). Does nothing when
// no data folder is named. Returns what went wrong, or an empty text.
QString PreparaPastaDados(const QString& p_PastaExecutavel);
