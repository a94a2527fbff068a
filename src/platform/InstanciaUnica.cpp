/*
 * Both paths are fixed at construction from the private folder; when that fails they stay empty
 * and every method degrades quietly. Obtem comes first. Only the copy that holds the lock should
 * call Escuta, which relies on that lock to discard a stale socket. A copy refused the lock calls
 * PedeParaMostrar and ends.
 */
#include "InstanciaUnica.h"

#include "ScriptPrivado.h"
#include "SysUtils.h"
#include "TravaArquivo.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace {
constexpr int EsperaMs = 1000;
const QByteArray Mensagem = "RESTAURAR\n";
const QByteArray Resposta = "TAVOR RESTAURANDO\n";
} // namespace

TInstanciaUnica::TInstanciaUnica(const QString& p_Nome, const QString& p_NomeTrava, QObject* p_Pai) : QObject(p_Pai)
{
    try {
        const QString pasta = PastaPrivada();
        FCaminho = pasta + '/' + p_Nome;
        FCaminhoTrava = pasta + '/' + p_NomeTrava;
    } catch (const Exception& e) {
        FAviso = "Sem controle de cópia única: " + e.Message();
    }
}

TInstanciaUnica::~TInstanciaUnica() = default;

bool TInstanciaUnica::Obtem()
{
    if (FCaminhoTrava.isEmpty())
        return true;
    FTrava = std::make_unique<TTravaArquivo>(FCaminhoTrava);
    // A lock that was obtained, perhaps with an error to report, wins. Not obtained with no error
    // means another copy holds it, giving false. Not obtained with an error means locking could
    // not be done at all, so the program runs unguarded.
    if (FTrava->Obtida() || FTrava->Erro().isEmpty()) {
        if (!FTrava->Erro().isEmpty())
            FAviso = "Trava de cópia única incompleta: " + FTrava->Erro();
        return FTrava->Obtida();
    }
    FAviso = "Sem controle de cópia única: " + FTrava->Erro();
    return true;
}

void TInstanciaUnica::PedeParaMostrar()
{
    if (FCaminho.isEmpty())
        return;
    QLocalSocket socket;
    socket.connectToServer(FCaminho);
    if (!socket.waitForConnected(EsperaMs))
        return;
    socket.write(Mensagem);
    socket.waitForBytesWritten(EsperaMs);
    // Let the running copy read it before the connection closes.
    socket.waitForReadyRead(EsperaMs);
    socket.disconnectFromServer();
}

bool TInstanciaUnica::Escuta()
{
    if (FCaminho.isEmpty())
        return false;
    FServidor = new QLocalServer(this);
    // UserAccessOption restricts the socket to the user running this process.
    FServidor->setSocketOptions(QLocalServer::UserAccessOption);
    if (!FServidor->listen(FCaminho)) {
        // Left by a copy that ended: this copy holds the lock, so nothing
        // live listens there.
        QLocalServer::removeServer(FCaminho);
        if (!FServidor->listen(FCaminho))
            return false;
    }
    connect(FServidor, &QLocalServer::newConnection, this, [this] {
        // Drains every pending connection and emits one signal for each. Each answered socket
        // deletes itself once the other side disconnects.
        while (QLocalSocket* socket = FServidor->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            socket->write(Resposta);
            socket->flush();
            emit OutraInstanciaIniciada();
        }
    });
    return true;
}

void TInstanciaUnica::MarcaVida()
{
    if (FTrava)
        FTrava->MarcaVida();
}
