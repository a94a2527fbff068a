// One copy of the program per user: the first copy listens on a local socket
// named after the instance name; a later copy connects, says so and ends. The
// socket lives in the user's private folder (PastaPrivada), where no other
// user can put one of theirs.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

class TInstanciaUnica : public QObject
{
    Q_OBJECT
public:
    explicit TInstanciaUnica(const QString& p_Nome, QObject* p_Pai = nullptr);

    // True when another copy answered as one of ours; this copy must then end.
    // Something else listening on the name is foreign: false, and Aviso() says so.
    bool AvisaOutraInstancia();
    // Starts listening (a foreign or dead socket of the name is replaced);
    // emits OutraInstanciaIniciada whenever a later copy starts.
    bool Escuta();

    // The socket's full path; empty when no private folder could be had.
    QString Caminho() const { return FCaminho; }
    // What went wrong, for the log: a foreign socket, no private folder.
    QString Aviso() const { return FAviso; }

signals:
    void OutraInstanciaIniciada();

private:
    QString FCaminho;
    QString FAviso;
    QLocalServer* FServidor = nullptr;
};
