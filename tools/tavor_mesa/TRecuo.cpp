/*
 * Sleeps a random time between half and all of the current limit, then doubles the limit up to
 * LimiteMaximoMs.
 */
#include "TRecuo.h"

#include "platform/Sistema.h"

#include <QRandomGenerator>

#include <algorithm>

void TRecuo::Espera()
{
    TSistema::Instancia().Dorme(int(QRandomGenerator::global()->bounded(FLimiteMs / 2, FLimiteMs + 1)));
    FLimiteMs = std::min(FLimiteMs * 2, LimiteMaximoMs);
}
