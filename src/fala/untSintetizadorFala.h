// Text to speech. The interface lets the queue be tested with any voice; the
// real one is libespeak-ng, offline, in synchronous mode into a buffer.
#pragma once

#include "untAudioFala.h"

#include <QString>

class TSintetizadorFala
{
public:
    virtual ~TSintetizadorFala() = default;
    // Speaks p_Texto into p_Audio; false (with Erro()) when the voice cannot speak.
    virtual bool Sintetiza(const QString& p_Texto, TAudioFala& p_Audio) = 0;
    virtual QString Erro() const = 0;
};

// libespeak-ng with one of its voices ("pt-br" unless told otherwise). The
// engine is one per process: every instance shares it behind one lock, so a
// synthesis runs on the calling thread and blocks only that thread.
class TSintetizadorEspeak : public TSintetizadorFala
{
public:
    static constexpr int PalavrasPorMinuto = 150; // a little slower than the voice's 175, for a hall

    explicit TSintetizadorEspeak(const QString& p_Voz = QStringLiteral("pt-br"));

    bool Sintetiza(const QString& p_Texto, TAudioFala& p_Audio) override;
    QString Erro() const override { return FErro; }

    // The voice's phoneme mnemonics for the text (as "espeak-ng -x" prints
    // them), clauses joined by blanks; empty when the voice is unavailable.
    QString Fonemas(const QString& p_Texto);

private:
    bool PreparaVoz();

    QByteArray FVoz;
    QString FErro;
};
