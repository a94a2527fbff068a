/*
 * Plays synthesized 16-bit mono samples through a Qt audio sink on the default output device, and
 * signals Terminou at most once for each Toca that returned true. Toca copies the samples into a
 * byte array that a buffer feeds to the sink, then arms a watchdog. Either the sink's state
 * changes or the watchdog's timeout ends the playback through Encerra, the only place that emits
 * Terminou. FTocando marks a playback in progress and keeps that signal to one per playback.
 */
#include "untSaidaFala.h"

#include <QAudio>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

namespace {
// Beyond the audio's own length before a silent device is given up on.
constexpr int FolgaVigiaMs = 3000;
}

TSaidaQAudio::TSaidaQAudio(QObject* p_Pai) : TSaidaFala(p_Pai)
{
    FVigia.setSingleShot(true);
    connect(&FVigia, &QTimer::timeout, this, [this] {
        FErro = "o dispositivo de som não concluiu a fala";
        Encerra();
    });
}

TSaidaQAudio::~TSaidaQAudio()
{
    if (FSink)
        FSink->stop();
}

bool TSaidaQAudio::Toca(const TAudioFala& p_Audio, int p_Volume)
{
    // A playback still in progress is cut off without Terminou, because Encerra is not reached.
    if (FTocando) {
        FSink->stop();
        FTocando = false;
    }
    FSink.reset();
    FBuffer.close();
    FErro.clear();

    const QAudioDevice dispositivo = QMediaDevices::defaultAudioOutput();
    if (dispositivo.isNull()) {
        Falha("nenhum dispositivo de som");
        return false;
    }
    QAudioFormat formato;
    formato.setSampleRate(p_Audio.TaxaAmostragem);
    formato.setChannelCount(1);
    formato.setSampleFormat(QAudioFormat::Int16);
    if (!dispositivo.isFormatSupported(formato)) {
        Falha("o dispositivo de som " + dispositivo.description() + " não toca mono 16 bits a " +
              QString::number(p_Audio.TaxaAmostragem) + " Hz");
        return false;
    }

    // The samples are copied so they stay alive for as long as the sink reads them, independent of
    // p_Audio.
    FDados = QByteArray(reinterpret_cast<const char*>(p_Audio.Amostras.data()),
                        qsizetype(p_Audio.Amostras.size() * sizeof(std::int16_t)));
    FBuffer.setBuffer(&FDados);
    FBuffer.open(QIODevice::ReadOnly);
    FSink = std::make_unique<QAudioSink>(dispositivo, formato);
    // The setting is a loudness; the sink wants a linear factor.
    FSink->setVolume(QAudio::convertVolume(p_Volume / 100.0, QAudio::LogarithmicVolumeScale,
                                           QAudio::LinearVolumeScale));
    connect(FSink.get(), &QAudioSink::stateChanged, this, &TSaidaQAudio::AoMudarEstado);
    FSink->start(&FBuffer);
    if (FSink->error() != QAudio::NoError) {
        Falha("o dispositivo de som " + dispositivo.description() + " não abriu (erro " +
              QString::number(int(FSink->error())) + ")");
        return false;
    }
    FTocando = true;
    // For example, 2000 ms of audio arms the watchdog for 5000 ms.
    FVigia.start(int(p_Audio.DuracaoMs()) + FolgaVigiaMs);
    return true;
}

void TSaidaQAudio::AoMudarEstado()
{
    if (!FTocando || !FSink)
        return;
    const QAudio::State estado = FSink->state();
    // Idle: every byte of the buffer has been handed to the device.
    if (estado == QAudio::IdleState)
        Encerra();
    else if (estado == QAudio::StoppedState && FSink->error() != QAudio::NoError) {
        FErro = "o dispositivo de som parou (erro " + QString::number(int(FSink->error())) + ")";
        Encerra();
    }
}

void TSaidaQAudio::Encerra()
{
    if (!FTocando)
        return;
    // FTocando is cleared before the sink is stopped, so the stateChanged that stop raises finds
    // it false and returns early.
    FTocando = false;
    FVigia.stop();
    FSink->stop();
    emit Terminou();
}

void TSaidaQAudio::Falha(const QString& p_Erro)
{
    // No playback was started, so FTocando stays false and no Terminou follows.
    FErro = p_Erro;
    FSink.reset();
    FBuffer.close();
}
