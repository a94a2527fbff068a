// Where announcements are heard. The interface lets the queue be tested with
// a sink that records what it was given; the real one is a QAudioSink on the
// default output device.
#pragma once

#include "untAudioFala.h"

#include <QBuffer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QAudioSink;

class TSaidaFala : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts playing and returns at once; Terminou follows when it has been
    // heard. False (with Erro()) when it cannot be played: then no Terminou.
    // p_Volume: 0 (silent) to 100 (full).
    virtual bool Toca(const TAudioFala& p_Audio, int p_Volume) = 0;
    virtual QString Erro() const = 0;

signals:
    void Terminou();
};

// Plays through Qt Multimedia on the default output device. Lives in the
// thread that calls Toca, which must run an event loop.
class TSaidaQAudio : public TSaidaFala
{
    Q_OBJECT
public:
    explicit TSaidaQAudio(QObject* p_Pai = nullptr);
    ~TSaidaQAudio() override;

    bool Toca(const TAudioFala& p_Audio, int p_Volume) override;
    QString Erro() const override { return FErro; }

private:
    void AoMudarEstado();
    void Encerra();
    void Falha(const QString& p_Erro);

    std::unique_ptr<QAudioSink> FSink;
    QByteArray FDados;
    QBuffer FBuffer;
    // Ends a playback whose device never reports the end.
    QTimer FVigia;
    bool FTocando = false;
    QString FErro;
};
