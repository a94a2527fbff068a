// The Firebird root the client library reads its configuration from.
#pragma once

#include <QString>

// Points the client library at the program's own Firebird root (the folder
// "firebird" beside the executable, SuperClassic mode) unless the user has
// chosen a root through FIREBIRD. Call before the first database access.
// Without that folder the library's defaults apply, and a database file is
// then opened for this process alone: the returned text says so (empty when
// the root was found or chosen).
QString PreparaRaizFirebird(const QString& p_PastaExecutavel);
