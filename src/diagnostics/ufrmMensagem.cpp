#include "ufrmMensagem.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <mutex>

namespace {

std::mutex TravaInterceptador;
std::function<int(const TMensagemExibida&)> Interceptador;

QMessageBox::Icon Icone(int p_Tipo)
{
    switch (p_Tipo & 0xF0) {
    case 16: return QMessageBox::Critical;
    case 32: return QMessageBox::Question;
    case 48: return QMessageBox::Warning;
    case 64: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// The buttons of a kind with the answer each gives.
QList<std::pair<QString, int>> Botoes(int p_Tipo)
{
    switch (p_Tipo & 0x0F) {
    case 1: return {{"&Ok", 1}, {"&Cancelar", 2}};
    case 3: return {{"&Sim", 6}, {"&Não", 7}, {"&Cancelar", 2}};
    case 4: return {{"&Sim", 6}, {"&Não", 7}};
    case 5: return {{"&Repetir", 4}, {"&Cancelar", 2}};
    default: return {{"&Ok", 1}}; // Ok, and kinds without buttons of their own
    }
}

int Mostra(const TMensagemExibida& p_Pedido)
{
    QMessageBox caixa;
    caixa.setWindowTitle("TAVOR");
    caixa.setIcon(Icone(p_Pedido.Tipo));
    caixa.setText(p_Pedido.Mensagem);
    caixa.setWindowFlag(Qt::WindowStaysOnTopHint);
    int resposta = 1;
    for (const auto& [legenda, valor] : Botoes(p_Pedido.Tipo)) {
        QPushButton* botao = caixa.addButton(legenda, QMessageBox::AcceptRole);
        QObject::connect(botao, &QPushButton::clicked, &caixa, [&resposta, valor = valor] { resposta = valor; });
    }
    if (p_Pedido.TempoEspera > 0)
        QTimer::singleShot(p_Pedido.TempoEspera, &caixa, [&caixa, &resposta] {
            resposta = 1;
            caixa.done(1);
        });
    caixa.exec();
    return resposta;
}

} // namespace

void DefineInterceptadorMensagem(std::function<int(const TMensagemExibida&)> p_Interceptador)
{
    std::lock_guard trava(TravaInterceptador);
    Interceptador = std::move(p_Interceptador);
}

int ExibeMensagem(int p_Numero, const QString& p_Mensagem, int p_Tipo, const QString&, const QString&,
                  int p_TempoEspera, const QStringList&, int, bool, const QString&)
{
    const TMensagemExibida pedido{p_Numero, p_Mensagem, p_Tipo, p_TempoEspera};
    {
        std::lock_guard trava(TravaInterceptador);
        if (Interceptador)
            return Interceptador(pedido);
    }
    if (!qApp || QThread::currentThread() == qApp->thread())
        return Mostra(pedido);
    int resposta = 1;
    QMetaObject::invokeMethod(qApp, [&] { resposta = Mostra(pedido); }, Qt::BlockingQueuedConnection);
    return resposta;
}
