// Platform services for tests: nothing touches the machine, waits are short,
// and every call is recorded.
#pragma once

#include "platform/InterfaceGrafica.h"
#include "platform/Sistema.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <optional>
#include <stdexcept>

// Thrown where the program would end the process.
struct TEncerramentoTeste : std::runtime_error
{
    explicit TEncerramentoTeste(int p_Codigo) : std::runtime_error("encerrado"), Codigo(p_Codigo) {}
    int Codigo;
};

// How many times the program ended its process from inside the event loop
// (counted by the test programs' application).
extern std::atomic<int> EncerramentosNoLaco;
// Every end the program asked for (EncerraProcesso), caught anywhere, and
// when the last one was asked (steady clock, nanoseconds since its epoch).
extern std::atomic<int> EncerramentosPedidos;
extern std::atomic<qint64> UltimoEncerramentoNs;

// Both seams in one: the operating system's services and the desktop's. While
// it lives it is the desktop's services; install it as TSistema with
// TSistema::Substitui (TSistemaInstalado does).
class TSistemaTeste : public TSistema, public TInterfaceGrafica
{
public:
    // p_Pasta: what the program takes for its own folder.
    explicit TSistemaTeste(const QString& p_Pasta);
    ~TSistemaTeste() override;

    QString PastaExecutavel() override { return FPasta; }
    QDateTime Agora() override;
    void Dorme(int p_Milissegundos) override;
    bool EsperaSinal(std::condition_variable& p_Sinal, std::unique_lock<std::mutex>& p_Trava, int p_Milissegundos,
                     const std::function<bool()>& p_Pronto) override;
    void TocaSom(const QString& p_Arquivo) override;
    bool HaSaidaDeSom() override { return SaidaDeSom; }
    void MoveCursor(const QPoint& p_Ponto) override;
    bool IniciaDestacado(const QString& p_Programa, const QStringList& p_Argumentos, const QString& p_Pasta) override;
    bool AjustaRelogio(const QDateTime& p_Momento) override;
    bool RelogioSincronizadoPelaRede() override { return RelogioPelaRede; }
    void AvisoInformacao(const QString& p_Texto, const QString& p_Titulo) override;
    void AbreEndereco(const QUrl& p_Endereco) override;
    QString CaminhoExecutavel() override { return Executavel.isEmpty() ? TSistema::CaminhoExecutavel() : Executavel; }
    // The file at Executavel when the test set one: what its path holds at
    // the start of a watch is what runs.
    QString ArquivoEmExecucao() override { return Executavel.isEmpty() ? TSistema::ArquivoEmExecucao() : Executavel; }
    qint64 Monotonico() override;
    QList<QPair<qint64, QString>> Processos() override { return ProcessosFalsos; }
    qint64 IdProcesso() override { return IdFalso; }
    void TerminaProcesso(qint64 p_Id) override;
    [[noreturn]] void EncerraProcesso(int p_Codigo) override;

    // Waits are divided by this (1 keeps them whole).
    std::atomic<int> DivisorEspera{20};
    // A fixed clock when valid (an invalid one: the real clock). Set under the
    // lock that Agora reads it with: other threads read the clock meanwhile.
    void DefineAgora(const QDateTime& p_Agora);
    // A monotonic clock that moves only with AvancaMonotonico, once set
    // (until then: the real one).
    void DefineMonotonico(qint64 p_Ms);
    void AvancaMonotonico(qint64 p_Ms);
    // What the program sees of network time, and whether setting the clock works.
    std::atomic<bool> RelogioPelaRede{false};
    std::atomic<bool> AceitaRelogio{true};
    // Whether the machine has a sound output device.
    std::atomic<bool> SaidaDeSom{true};

    // Recorded calls (read them with the lock, or after the threads are done).
    std::mutex Trava;
    QStringList Sons;
    QList<QPoint> Cursores;
    QStringList Iniciados;
    QList<QDateTime> Relogios;
    QList<int> Esperas;
    QStringList Informacoes;
    QList<QUrl> Enderecos;
    QList<qint64> Terminados;

    // What the program sees of the machine's processes.
    QString Executavel;
    QList<QPair<qint64, QString>> ProcessosFalsos;
    qint64 IdFalso = 1000;

    int QuantidadeSons();

private:
    QString FPasta;
    QDateTime FAgoraFixo;
    std::optional<qint64> FMonotonicoFixo;
};

// Installs a TSistemaTeste for one test and restores the real services after
// (the object itself stays alive to the end of the process).
class TSistemaInstalado
{
public:
    explicit TSistemaInstalado(const QString& p_Pasta);
    ~TSistemaInstalado();
    TSistemaTeste* operator->() const { return FSistema; }
    TSistemaTeste& operator*() const { return *FSistema; }

private:
    TSistemaTeste* FSistema;
};
