// One copy of the program per user: the first copy listens on a local socket
// named after the instance name; a later copy connects, says so and ends.
#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

class TInstanciaUnica : public QObject
{
    Q_OBJECT
public:
    explicit TInstanciaUnica(const QString& p_Nome, QObject* p_Pai = nullptr);

    // True when another copy was found and told; this copy must then end.
    bool AvisaOutraInstancia();
    // Starts listening; emits OutraInstanciaIniciada whenever a later copy starts.
    bool Escuta();

signals:
    void OutraInstanciaIniciada();

private:
    QString FNome;
    QLocalServer* FServidor = nullptr;
};
