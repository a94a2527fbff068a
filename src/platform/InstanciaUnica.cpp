#include "InstanciaUnica.h"

#include "ScriptPrivado.h"
#include "SysUtils.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>

namespace {
constexpr int EsperaMs = 1000;
const QByteArray Mensagem = "RESTAURAR\n";
// What a copy of ours answers: anything else is not one of ours.
const QByteArray Resposta = "TAVOR RESTAURANDO\n";
} // namespace

TInstanciaUnica::TInstanciaUnica(const QString& p_Nome, QObject* p_Pai) : QObject(p_Pai)
{
    try {
        FCaminho = PastaPrivada() + '/' + p_Nome;
    } catch (const Exception& e) {
        FAviso = "Sem controle de cópia única: " + e.Message();
    }
}

bool TInstanciaUnica::AvisaOutraInstancia()
{
    if (FCaminho.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(FCaminho);
    if (!socket.waitForConnected(EsperaMs))
        return false;
    socket.write(Mensagem);
    socket.waitForBytesWritten(EsperaMs);
    QByteArray lido;
    QElapsedTimer relogio;
    relogio.start();
    while (!lido.contains('\n') && relogio.elapsed() < EsperaMs) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(int(EsperaMs - relogio.elapsed())))
            break;
        lido += socket.readAll();
    }
    socket.disconnectFromServer();
    if (lido == Resposta)
        return true;
    FAviso = "Outro programa escuta em " + FCaminho + " (respondeu \"" + QString::fromLatin1(lido.trimmed().left(40))
             + "\"): ignorado";
    return false;
}

bool TInstanciaUnica::Escuta()
{
    if (FCaminho.isEmpty())
        return false;
    FServidor = new QLocalServer(this);
    FServidor->setSocketOptions(QLocalServer::UserAccessOption);
    if (!FServidor->listen(FCaminho)) {
        // Left behind by a copy that died, or a foreign one: this folder is
        // ours alone, so the name is taken back.
        QLocalServer::removeServer(FCaminho);
        if (!FServidor->listen(FCaminho))
            return false;
    }
    connect(FServidor, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = FServidor->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            socket->write(Resposta);
            socket->flush();
            emit OutraInstanciaIniciada();
        }
    });
    return true;
}
