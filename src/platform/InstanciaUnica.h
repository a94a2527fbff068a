// One copy of the program per user, decided by a lock file (TTravaArquivo)
// in the user's private folder (PastaPrivada): the copy that holds it runs,
// however long it takes to start. A local socket beside it only carries
// "show yourself" from a later copy to the running one. The lock file also
// names the running copy's process id and, by its change time, when its
// window thread last showed it was alive (the kiosk session watches both).
#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class TTravaArquivo;

class TInstanciaUnica : public QObject
{
    Q_OBJECT
public:
    // p_Nome: the socket's name; p_NomeTrava: the lock file's.
    TInstanciaUnica(const QString& p_Nome, const QString& p_NomeTrava, QObject* p_Pai = nullptr);
    ~TInstanciaUnica() override;

    // Takes the lock. False when another copy holds it: this copy must end
    // (after PedeParaMostrar). Without a private folder or a lock file the
    // program runs unguarded: true, and Aviso() says so.
    bool Obtem();
    // Asks the running copy to show itself; does not wait for long, and
    // what it answers, or whether it answers, decides nothing.
    void PedeParaMostrar();
    // Starts listening for later copies (a socket left of the name is
    // replaced: the lock says it is no live copy's); emits
    // OutraInstanciaIniciada whenever one starts.
    bool Escuta();
    // Marks the lock file: this copy is alive.
    void MarcaVida();

    // The socket's and the lock's full paths; empty when no private folder
    // could be had.
    QString Caminho() const { return FCaminho; }
    QString CaminhoTrava() const { return FCaminhoTrava; }
    // What went wrong, for the log: no private folder, no lock file.
    QString Aviso() const { return FAviso; }

signals:
    void OutraInstanciaIniciada();

private:
    QString FCaminho;
    QString FCaminhoTrava;
    QString FAviso;
    std::unique_ptr<TTravaArquivo> FTrava;
    QLocalServer* FServidor = nullptr;
};
