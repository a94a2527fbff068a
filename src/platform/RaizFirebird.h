// The Firebird root the client library reads its configuration from.
#pragma once

#include <QString>

// Points the client library at the program's own Firebird root (the folder
// "firebird" beside the executable, SuperClassic mode) unless the user has
// chosen a root through FIREBIRD. Call before the first database access.
void PreparaRaizFirebird(const QString& p_PastaExecutavel);
