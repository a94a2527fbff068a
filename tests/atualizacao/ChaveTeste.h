// The update key pair of the test program (see ChaveTeste.cpp).
#pragma once

#include "update/untAssinatura.h"

const TParChaves& ParChavesTeste();
