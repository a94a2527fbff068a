/*
 * Turns text into 16-bit samples with the process-wide libespeak-ng engine, in synchronous mode.
 * Every call takes TravaMotor, initialises the engine the first time, and then selects the
 * instance's voice only when it differs from VozAtual, the last voice set by any instance. During
 * espeak_ng_Synthesize the engine hands samples to RecebeAmostras, which appends them to the
 * vector passed as user data. Fonemas reuses the same preparation to return phoneme text instead
 * of sound.
 */
#include "untSintetizadorFala.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <QStringList>

#include <mutex>

namespace {

// libespeak-ng keeps one engine in global state: initialised once (its
// termination hangs in synchronous mode, so it is never terminated), used by
// one thread at a time.
std::mutex TravaMotor;
bool MotorIniciado = false;
int TaxaMotor = 0;
QByteArray VozAtual;

QString MensagemEspeak(espeak_ng_STATUS p_Status)
{
    char texto[512] = {};
    espeak_ng_GetStatusCodeMessage(p_Status, texto, sizeof texto);
    return QString::fromLocal8Bit(texto);
}

// Receives the samples of a synchronous synthesis into the buffer passed as
// the synthesis's user data.
int RecebeAmostras(short* p_Amostras, int p_Quantidade, espeak_EVENT* p_Eventos)
{
    // Calls without samples or without a target add nothing; returning 0 lets the synthesis go on.
    if (p_Amostras && p_Quantidade > 0 && p_Eventos && p_Eventos->user_data) {
        auto* destino = static_cast<std::vector<std::int16_t>*>(p_Eventos->user_data);
        destino->insert(destino->end(), p_Amostras, p_Amostras + p_Quantidade);
    }
    return 0;
}

// With the lock held.
bool IniciaMotor(QString& p_Erro)
{
    if (MotorIniciado)
        return true;
    espeak_ng_InitializePath(nullptr);
    espeak_ng_ERROR_CONTEXT contexto = nullptr;
    espeak_ng_STATUS status = espeak_ng_Initialize(&contexto);
    espeak_ng_ClearErrorContext(&contexto);
    // Output is set up only after a successful initialisation, in synchronous mode, so samples
    // reach the callback rather than a sound device.
    if (status == ENS_OK)
        status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
    if (status != ENS_OK) {
        p_Erro = "dados do espeak-ng indisponíveis: " + MensagemEspeak(status);
        return false;
    }
    espeak_SetSynthCallback(RecebeAmostras);
    // The rate is read once; every later audio is stamped with it.
    TaxaMotor = espeak_ng_GetSampleRate();
    MotorIniciado = true;
    return true;
}

} // namespace

TSintetizadorEspeak::TSintetizadorEspeak(const QString& p_Voz) : FVoz(p_Voz.toUtf8()) {}

// With the lock held.
bool TSintetizadorEspeak::PreparaVoz()
{
    FErro.clear();
    if (!IniciaMotor(FErro))
        return false;
    if (VozAtual == FVoz)
        return true;
    const espeak_ng_STATUS status = espeak_ng_SetVoiceByName(FVoz.constData());
    if (status != ENS_OK) {
        // VozAtual is cleared so the next call retries the voice rather than trusting whatever the
        // engine now holds.
        VozAtual.clear();
        FErro = "voz " + QString::fromUtf8(FVoz) + " indisponível: " + MensagemEspeak(status);
        return false;
    }
    VozAtual = FVoz;
    // The rate is applied after each voice change, so instances that alternate voices reapply it
    // each time.
    espeak_ng_SetParameter(espeakRATE, PalavrasPorMinuto, 0);
    return true;
}

bool TSintetizadorEspeak::Sintetiza(const QString& p_Texto, TAudioFala& p_Audio)
{
    std::lock_guard trava(TravaMotor);
    if (!PreparaVoz())
        return false;
    p_Audio.Texto = p_Texto;
    p_Audio.TaxaAmostragem = TaxaMotor;
    // The vector is cleared because RecebeAmostras only appends.
    p_Audio.Amostras.clear();
    const QByteArray texto = p_Texto.toUtf8();
    // The size counts the terminating null, and the sample vector goes in as user data for
    // RecebeAmostras.
    const espeak_ng_STATUS status = espeak_ng_Synthesize(texto.constData(), size_t(texto.size()) + 1, 0,
                                                         POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                                                         &p_Audio.Amostras);
    if (status != ENS_OK) {
        FErro = "síntese falhou: " + MensagemEspeak(status);
        return false;
    }
    if (p_Audio.Amostras.empty()) {
        FErro = "a síntese não produziu som";
        return false;
    }
    return true;
}

QString TSintetizadorEspeak::Fonemas(const QString& p_Texto)
{
    std::lock_guard trava(TravaMotor);
    if (!PreparaVoz())
        return {};
    const QByteArray texto = p_Texto.toUtf8();
    const void* posicao = texto.constData();
    QStringList clausulas;
    // espeak_TextToPhonemes consumes one clause per call, advancing posicao and setting it to null
    // at the end of the text.
    while (posicao) {
        const char* fonemas = espeak_TextToPhonemes(&posicao, espeakCHARS_UTF8, 0);
        if (fonemas && *fonemas)
            clausulas << QString::fromUtf8(fonemas).trimmed();
    }
    return clausulas.join(u' ');
}
