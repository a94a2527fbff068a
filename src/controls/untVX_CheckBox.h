// A check box drawn on a framed background: its caption label lies behind
// it at the same bounds and gives it the label colours.
#pragma once

#include "untVX_Label.h"

#include <QCheckBox>

class TVX_CheckBox : public TVX_ComLabel<QCheckBox>
{
    Q_OBJECT
public:
    explicit TVX_CheckBox(QWidget* p_Pai = nullptr);

protected:
    // A click anywhere on the framed box toggles it, not only on its text.
    bool hitButton(const QPoint& p_Ponto) const override;
    void paintEvent(QPaintEvent* p_Evento) override;
};
