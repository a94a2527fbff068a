// What a Firebird error code means for the waiting room: the common reasons
// a database refuses or drops the display, read from the status vector's
// first code (the server's own words stay in the error's text).
#pragma once

#include "platform/SysUtils.h"

// The reason for Firebird's error code p_Codigo; Outro for any other code
// (and for 0, an error that did not come from the engine).
TMotivoFalhaBanco MotivoFirebird(long p_Codigo);
