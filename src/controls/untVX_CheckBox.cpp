#include "untVX_CheckBox.h"

#include "platform/Vcl.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {
constexpr int EspessuraBorda = 2;
constexpr int MargemIndicador = 4;
} // namespace

TVX_CheckBox::TVX_CheckBox(QWidget* p_Pai) : TVX_ComLabel(p_Pai, QString(), TLugarLabel::Atras, TAparenciaLabel{})
{
    setText("CheckBox");
    setChecked(false);
    DefineFonte(this, "Verdana", 12, false, CorBGR(CoresVX::FonteLabel));
    resize(98, 19);
}

bool TVX_CheckBox::hitButton(const QPoint& p_Ponto) const
{
    return rect().contains(p_Ponto);
}

// No background of its own: the label behind shows through, except for the
// focus colour; then the frame, and the box and caption a little inside it.
void TVX_CheckBox::paintEvent(QPaintEvent*)
{
    QStylePainter pintor(this);
    if (hasFocus())
        pintor.fillRect(rect(), CorBGR(CoresVX::FundoFoco));
    const int metade = EspessuraBorda / 2;
    pintor.setPen(QPen(CorBGR(hasFocus() ? CoresVX::BordaFoco : CoresVX::BordaCheckBox), EspessuraBorda,
                       Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    pintor.setBrush(Qt::NoBrush);
    pintor.drawRect(rect().adjusted(metade, metade, -metade, -metade));

    QStyleOptionButton opcao;
    initStyleOption(&opcao);
    opcao.rect.adjust(MargemIndicador, 0, -MargemIndicador, 0);
    pintor.drawControl(QStyle::CE_CheckBox, opcao);
}
