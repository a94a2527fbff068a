// The pause of a desk before it tries again a write another desk won: a
// random time between half and all of a limit that doubles with each try
// (20 ms up to 640 ms), so that desks that collided once do not meet again at
// the same moment.
#pragma once

class TRecuo
{
public:
    static constexpr int LimiteInicialMs = 20;
    static constexpr int LimiteMaximoMs = 640;

    // Sleeps (through TSistema) for the next pause.
    void Espera();

private:
    int FLimiteMs = LimiteInicialMs;
};
