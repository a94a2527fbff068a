// The part of a long picture (a strip) under a control whose left edge is at
// column -p_X of it, painted at the control's origin; the background colour
// fills what the strip does not reach.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>

inline void PintaFaixa(QPainter& p_Pintor, const QRect& p_Controle, const QImage& p_Faixa, int p_X,
                       const QColor& p_Fundo)
{
    const QRect coberto = p_Controle & QRect(p_X, 0, p_Faixa.width(), p_Faixa.height());
    if (coberto != p_Controle)
        p_Pintor.fillRect(p_Controle, p_Fundo);
    if (!coberto.isEmpty())
        p_Pintor.drawImage(coberto.topLeft(), p_Faixa, coberto.translated(-p_X, 0));
}
