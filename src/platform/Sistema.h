// The operating-system services that change the machine or wait for long.
// Everything else in the program reaches them through this one object, which
// tests replace with one that records the calls.
#pragma once

#include <QDateTime>
#include <QPoint>
#include <QString>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QUrl>

class TSistema
{
public:
    virtual ~TSistema();

    // The services in force; tests install their own with Substitui.
    static TSistema& Instancia();
    // Takes ownership; nullptr restores the real services.
    static void Substitui(TSistema* p_Sistema);

    // The program's folder, ending in "/": where it keeps its settings, log
    // and temporary files. The folder of the running executable, unless its
    // installation names a data folder (PastaDados.h).
    virtual QString PastaExecutavel();
    // The full path of the running executable.
    virtual QString CaminhoExecutavel();
    virtual QDateTime Agora();
    virtual void Dorme(int p_Milissegundos);
    // Starts the file playing and returns at once; a missing file beeps.
    virtual void TocaSom(const QString& p_Arquivo);
    virtual void MoveCursor(const QPoint& p_Ponto);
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
    // A plain system message box with an error icon, shown before any window.
    virtual void AvisoErro(const QString& p_Texto, const QString& p_Titulo);
    // A plain system message box with the information icon.
    virtual void AvisoInformacao(const QString& p_Texto, const QString& p_Titulo);
    // An input box; p_Ok false when cancelled.
    virtual QString PerguntaTexto(const QString& p_Titulo, const QString& p_Rotulo, const QString& p_Padrao,
                                  bool& p_Ok);
    // Opens a web address or a file with the desktop's default program.
    virtual void AbreEndereco(const QUrl& p_Endereco);
    // Running processes: process id and the full path of its executable.
    virtual QList<QPair<qint64, QString>> Processos();
    virtual qint64 IdProcesso();
    // Ends another process at once.
    virtual void TerminaProcesso(qint64 p_Id);
    // Ends the process at once with the exit code.
    [[noreturn]] virtual void EncerraProcesso(int p_Codigo);
};
