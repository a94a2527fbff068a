// Sinks for the queue's tests. The recording sink keeps what it was given and
// plays on a clock of its own: each audio lasts its samples' length on that
// clock, so starts and ends can be compared without looking at the wall clock.
#pragma once

#include "fala/untSaidaFala.h"

#include <QTimer>

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

struct TFalaGravada
{
    QString Texto;
    qint64 DuracaoMs = 0;
    int Volume = 0;
    double Energia = 0; // root mean square of the samples
    qint64 InicioMs = 0; // on the sink's clock
    qint64 FimMs = -1;   // -1 while playing
};

class TSaidaGravadora;

// Shared by the test and the sink (which lives on the queue's thread).
class TRegistroSaida
{
public:
    // Manual: a playback lasts until TerminaAtual; otherwise it ends by
    // itself after a twentieth of its length.
    explicit TRegistroSaida(bool p_Manual = false) : FManual(p_Manual) {}

    std::vector<TFalaGravada> Falas() const
    {
        std::lock_guard trava(FTrava);
        return FFalas;
    }
    // Toca calls that came while another audio was still playing.
    int Sobreposicoes() const
    {
        std::lock_guard trava(FTrava);
        return FSobreposicoes;
    }
    bool Tocando() const
    {
        std::lock_guard trava(FTrava);
        return FAtual != nullptr;
    }
    // Ends the audio being played (manual sinks).
    void TerminaAtual();

private:
    friend class TSaidaGravadora;
    const bool FManual;
    mutable std::mutex FTrava;
    std::vector<TFalaGravada> FFalas;
    int FSobreposicoes = 0;
    qint64 FRelogioMs = 0;
    TSaidaGravadora* FAtual = nullptr;
};

class TSaidaGravadora : public TSaidaFala
{
    Q_OBJECT
public:
    explicit TSaidaGravadora(std::shared_ptr<TRegistroSaida> p_Registro) : FRegistro(std::move(p_Registro)) {}
    ~TSaidaGravadora() override
    {
        std::lock_guard trava(FRegistro->FTrava);
        if (FRegistro->FAtual == this)
            FRegistro->FAtual = nullptr;
    }

    bool Toca(const TAudioFala& p_Audio, int p_Volume) override
    {
        double soma = 0;
        for (const std::int16_t amostra : p_Audio.Amostras)
            soma += double(amostra) * amostra;
        TFalaGravada fala{p_Audio.Texto, p_Audio.DuracaoMs(), p_Volume,
                          p_Audio.Amostras.empty() ? 0.0 : std::sqrt(soma / double(p_Audio.Amostras.size()))};
        bool manual = false;
        {
            std::lock_guard trava(FRegistro->FTrava);
            if (FRegistro->FAtual)
                ++FRegistro->FSobreposicoes;
            fala.InicioMs = FRegistro->FRelogioMs;
            FIndice = FRegistro->FFalas.size();
            FRegistro->FFalas.push_back(fala);
            FRegistro->FAtual = this;
            manual = FRegistro->FManual;
        }
        if (!manual)
            QTimer::singleShot(int(std::max<qint64>(1, fala.DuracaoMs / 20)), this, &TSaidaGravadora::Fim);
        return true;
    }
    QString Erro() const override { return {}; }

    void Fim()
    {
        {
            std::lock_guard trava(FRegistro->FTrava);
            if (FRegistro->FAtual != this)
                return; // already ended
            TFalaGravada& fala = FRegistro->FFalas[FIndice];
            FRegistro->FRelogioMs = fala.InicioMs + fala.DuracaoMs;
            fala.FimMs = FRegistro->FRelogioMs;
            FRegistro->FAtual = nullptr;
        }
        emit Terminou();
    }

private:
    std::shared_ptr<TRegistroSaida> FRegistro;
    std::size_t FIndice = 0;
};

inline void TRegistroSaida::TerminaAtual()
{
    std::lock_guard trava(FTrava);
    if (FAtual)
        QMetaObject::invokeMethod(FAtual, &TSaidaGravadora::Fim, Qt::QueuedConnection);
}

// A machine without a sound device: nothing can be played.
class TSaidaSemDispositivo : public TSaidaFala
{
    Q_OBJECT
public:
    explicit TSaidaSemDispositivo(std::shared_ptr<std::atomic<int>> p_Tentativas)
        : FTentativas(std::move(p_Tentativas))
    {
    }
    bool Toca(const TAudioFala&, int) override
    {
        ++*FTentativas;
        return false;
    }
    QString Erro() const override { return "nenhum dispositivo de som"; }

private:
    std::shared_ptr<std::atomic<int>> FTentativas;
};
