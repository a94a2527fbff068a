// The operating-system services that change the machine or wait for long.
// Everything else in the program reaches them through this one object, which
// tests replace with one that records the calls. Nothing here needs a window
// system; the desktop's services are in InterfaceGrafica.h.
#pragma once

#include <QDateTime>
#include <QString>
#include <QList>
#include <QPair>
#include <QStringList>

#include <condition_variable>
#include <functional>
#include <mutex>

// The exit code of a program that ends because it could not start (no
// connection file, office parameters unreadable): a service manager or the
// kiosk session sees the failure and starts it again.
inline constexpr int SaidaFalhaPartida = 1;

class TSistema
{
public:
    virtual ~TSistema();

    // The services in force; tests install their own with Substitui.
    static TSistema& Instancia();
    // Takes ownership; nullptr restores the real services. The ones put out
    // of force stay alive until the process ends: a thread may still be in
    // one of their calls.
    static void Substitui(TSistema* p_Sistema);

    // The program's folder, ending in "/": where it keeps its settings, log
    // and temporary files. The folder of the running executable, unless its
    // installation names a data folder (PastaDados.h).
    virtual QString PastaExecutavel();
    // The full path of the running executable.
    virtual QString CaminhoExecutavel();
    // A path that opens the file this process runs, even once its own path
    // names another file (/proc/self/exe).
    virtual QString ArquivoEmExecucao();
    virtual QDateTime Agora();
    // Milliseconds from a fixed point, never set back or forward with the
    // clock: what pauses are measured with.
    virtual qint64 Monotonico();
    virtual void Dorme(int p_Milissegundos);
    // Waits on p_Sinal (p_Trava held) until p_Pronto() holds or the time is
    // up; true when p_Pronto() held. For the waits a stop must cut short.
    virtual bool EsperaSinal(std::condition_variable& p_Sinal, std::unique_lock<std::mutex>& p_Trava,
                             int p_Milissegundos, const std::function<bool()>& p_Pronto);
    // Starts a program detached in its own session, with only standard input,
    // output and error open (on /dev/null) and default signal handling; a
    // bare name is looked up in PATH. False when it did not start.
    virtual bool IniciaDestacado(const QString& p_Programa, const QStringList& p_Argumentos,
                                 const QString& p_Pasta);
    // Sets the workstation clock, to the millisecond; false when the system
    // refused.
    virtual bool AjustaRelogio(const QDateTime& p_Momento);
    // True when network time (chrony, ntpd, systemd-timesyncd) keeps the
    // clock synchronised.
    virtual bool RelogioSincronizadoPelaRede();
    // Running processes: process id and the full path of its executable.
    virtual QList<QPair<qint64, QString>> Processos();
    virtual qint64 IdProcesso();
    // Ends another process at once.
    virtual void TerminaProcesso(qint64 p_Id);
    // Ends the process at once with the exit code.
    [[noreturn]] virtual void EncerraProcesso(int p_Codigo);
};
