/*
 * Stands in for the program's system services during tests: each call that would sleep, play a
 * sound, move the cursor, start a program, set the clock, show a notice, open an address or end a
 * process is recorded in lists under one mutex instead. The time and the monotonic clock can be
 * fixed, waits are shortened by DivisorEspera, and ending the process throws. TSistemaInstalado
 * installs one object both as TSistema and as the graphical interface, and restores the real
 * services when it goes.
 */
#include "SistemaTeste.h"

#include <QThread>

#include <algorithm>
#include <chrono>

// FPasta always ends in '/', so "a/b" becomes "a/b/" and callers can append a file name directly.
TSistemaTeste::TSistemaTeste(const QString& p_Pasta) : FPasta(p_Pasta.endsWith('/') ? p_Pasta : p_Pasta + '/')
{
    TInterfaceGrafica::Substitui(this);
}

TSistemaTeste::~TSistemaTeste()
{
    // Clears the interface only if it is still this object, so one installed later by another
    // object stays in place.
    if (&TInterfaceGrafica::Instancia() == this)
        TInterfaceGrafica::Substitui(nullptr);
}

QDateTime TSistemaTeste::Agora()
{
    std::lock_guard trava(Trava);
    // An invalid QDateTime means real time, so DefineAgora(QDateTime()) returns to the clock.
    return FAgoraFixo.isValid() ? FAgoraFixo : QDateTime::currentDateTime();
}

void TSistemaTeste::DefineAgora(const QDateTime& p_Agora)
{
    std::lock_guard trava(Trava);
    FAgoraFixo = p_Agora;
}

qint64 TSistemaTeste::Monotonico()
{
    std::lock_guard trava(Trava);
    return FMonotonicoFixo ? *FMonotonicoFixo : TSistema::Monotonico();
}

void TSistemaTeste::DefineMonotonico(qint64 p_Ms)
{
    std::lock_guard trava(Trava);
    FMonotonicoFixo = p_Ms;
}

void TSistemaTeste::AvancaMonotonico(qint64 p_Ms)
{
    std::lock_guard trava(Trava);
    // With no fixed value yet, the first advance starts from real time: real 5000 ms plus 200
    // fixes it at 5200.
    FMonotonicoFixo = FMonotonicoFixo.value_or(TSistema::Monotonico()) + p_Ms;
}

void TSistemaTeste::Dorme(int p_Milissegundos)
{
    {
        std::lock_guard trava(Trava);
        // The program's own value is recorded before the division: with DivisorEspera 10, a 1000
        // ms sleep records 1000 and sleeps 100; std::max keeps a zero divisor from dividing.
        Esperas << p_Milissegundos;
    }
    if (p_Milissegundos > 0)
        QThread::msleep(static_cast<unsigned long>(p_Milissegundos / std::max(1, DivisorEspera.load())));
}

bool TSistemaTeste::EsperaSinal(std::condition_variable& p_Sinal, std::unique_lock<std::mutex>& p_Trava,
                                int p_Milissegundos, const std::function<bool()>& p_Pronto)
{
    {
        std::lock_guard trava(Trava);
        Esperas << p_Milissegundos;
    }
    return TSistema::EsperaSinal(p_Sinal, p_Trava, p_Milissegundos / std::max(1, DivisorEspera.load()), p_Pronto);
}

void TSistemaTeste::TocaSom(const QString& p_Arquivo)
{
    std::lock_guard trava(Trava);
    Sons << p_Arquivo;
}

int TSistemaTeste::QuantidadeSons()
{
    std::lock_guard trava(Trava);
    return int(Sons.size());
}

void TSistemaTeste::MoveCursor(const QPoint& p_Ponto)
{
    std::lock_guard trava(Trava);
    Cursores << p_Ponto;
}

bool TSistemaTeste::IniciaDestacado(const QString& p_Programa, const QStringList& p_Argumentos, const QString&)
{
    std::lock_guard trava(Trava);
    Iniciados << (QStringList{p_Programa} + p_Argumentos).join(' ');
    return true;
}

bool TSistemaTeste::AjustaRelogio(const QDateTime& p_Momento)
{
    std::lock_guard trava(Trava);
    Relogios << p_Momento;
    return AceitaRelogio;
}

void TSistemaTeste::AvisoInformacao(const QString& p_Texto, const QString& p_Titulo)
{
    std::lock_guard trava(Trava);
    Informacoes << p_Titulo + ": " + p_Texto;
}

void TSistemaTeste::AbreEndereco(const QUrl& p_Endereco)
{
    std::lock_guard trava(Trava);
    Enderecos << p_Endereco;
}

void TSistemaTeste::TerminaProcesso(qint64 p_Id)
{
    std::lock_guard trava(Trava);
    Terminados << p_Id;
}

std::atomic<int> EncerramentosPedidos{0};
std::atomic<qint64> UltimoEncerramentoNs{0};

void TSistemaTeste::EncerraProcesso(int p_Codigo)
{
    // Stamped before the count rises, so TPulsoJanela, on seeing a new count, measures from its
    // last beat to this end.
    UltimoEncerramentoNs = std::chrono::steady_clock::now().time_since_epoch().count();
    ++EncerramentosPedidos;
    // Thrown instead of exiting, so the test process survives; the caller must catch
    // TEncerramentoTeste.
    throw TEncerramentoTeste(p_Codigo);
}

TSistemaInstalado::TSistemaInstalado(const QString& p_Pasta) : FSistema(new TSistemaTeste(p_Pasta))
{
    TSistema::Substitui(FSistema);
}

TSistemaInstalado::~TSistemaInstalado()
{
    // The real services again; the test's own object is kept alive by
    // TSistema::Substitui, since a thread the test left running (a poller let
    // go, work apart) may still be inside one of its calls.
    if (&TInterfaceGrafica::Instancia() == FSistema)
        TInterfaceGrafica::Substitui(nullptr);
    TSistema::Substitui(nullptr);
}
