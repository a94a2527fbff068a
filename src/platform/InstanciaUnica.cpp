#include "InstanciaUnica.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace {
constexpr int EsperaMs = 1000;
const QByteArray Mensagem = "RESTAURAR\n";
}

TInstanciaUnica::TInstanciaUnica(const QString& p_Nome, QObject* p_Pai)
    : QObject(p_Pai), FNome(p_Nome)
{
}

bool TInstanciaUnica::AvisaOutraInstancia()
{
    QLocalSocket socket;
    socket.connectToServer(FNome);
    if (!socket.waitForConnected(EsperaMs))
        return false;
    socket.write(Mensagem);
    socket.waitForBytesWritten(EsperaMs);
    socket.disconnectFromServer();
    return true;
}

bool TInstanciaUnica::Escuta()
{
    FServidor = new QLocalServer(this);
    FServidor->setSocketOptions(QLocalServer::UserAccessOption);
    if (!FServidor->listen(FNome)) {
        // A socket left behind by a copy that died: nobody answered on it.
        QLocalServer::removeServer(FNome);
        if (!FServidor->listen(FNome))
            return false;
    }
    connect(FServidor, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = FServidor->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            emit OutraInstanciaIniciada();
        }
    });
    return true;
}
