#include "ALScrollingText.h"

#include <QFontMetrics>
#include <QPainter>

TALScrollingText::TALScrollingText(QWidget* p_Pai, const QString& p_Nome) : QWidget(p_Pai)
{
    setObjectName(p_Nome);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&FTimer, &QTimer::timeout, this, &TALScrollingText::Avanca);
    FTimer.setInterval(FVelocidade);
}

void TALScrollingText::SetText(const QString& p_Texto)
{
    FTexto = p_Texto;
    FPosicao = width();
    update();
}

void TALScrollingText::SetSpeed(int p_Velocidade)
{
    FVelocidade = p_Velocidade;
    FTimer.setInterval(std::max(1, p_Velocidade));
}

void TALScrollingText::SetEnabled(bool p_Ativo)
{
    FAtivo = p_Ativo;
    if (FAtivo && !FTexto.isEmpty())
        FTimer.start();
    else
        FTimer.stop();
}

int TALScrollingText::LarguraTexto() const
{
    return QFontMetrics(font()).horizontalAdvance(FTexto);
}

void TALScrollingText::Avanca()
{
    // Right to left; the text re-enters from the right once it has left.
    FPosicao -= FPasso;
    if (FPosicao + LarguraTexto() < 0)
        FPosicao = width();
    update();
}

void TALScrollingText::paintEvent(QPaintEvent*)
{
    QPainter pintor(this);
    pintor.fillRect(rect(), palette().color(QPalette::Window));
    pintor.setPen(palette().color(QPalette::WindowText));
    pintor.setFont(font());
    pintor.drawText(QRect(FPosicao, 0, LarguraTexto() + 1, height()), Qt::AlignLeft | Qt::AlignBottom, FTexto);
}
