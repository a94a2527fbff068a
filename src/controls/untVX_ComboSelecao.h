// A fixed-list selection box with its caption label whose items carry a
// code: each value line is "code | text" (as in "30 | 30"), the text is
// shown and the code kept as the item's data.
#pragma once

#include "untVX_Label.h"

#include <QComboBox>
#include <QStringList>

class TVX_ComboSelecao : public TVX_ComLabel<QComboBox>
{
    Q_OBJECT
public:
    explicit TVX_ComboSelecao(QWidget* p_Pai = nullptr);

    // The value lines; setting them rebuilds the items. Lines without "|"
    // give no item. The selected code stays selected when it is still there.
    QStringList Values() const { return FValues; }
    void SetValues(const QStringList& p_Values);
    // Rebuilds the items from the current value lines.
    void SetValuesCombo();
    // Selects the item whose code is p_Sigla (case ignored), or else the
    // item at p_DefaultIndex (none when out of range).
    void SetTexto(const QString& p_Sigla, int p_DefaultIndex);
    // The selected item's code; empty when nothing is selected.
    QString GetSigla() const;

    // A read-only box shows its value on the read-only background and
    // cannot be changed by the user.
    bool SomenteLeitura() const { return FSomenteLeitura; }
    void SetSomenteLeitura(bool p_Valor);
    // The help page opened by a click under the help cursor (0: none).
    int ContextoAjuda() const { return FContextoAjuda; }
    void SetContextoAjuda(int p_Contexto) { FContextoAjuda = p_Contexto; }

protected:
    void mousePressEvent(QMouseEvent* p_Evento) override;
    void keyPressEvent(QKeyEvent* p_Evento) override;
    void wheelEvent(QWheelEvent* p_Evento) override;
    void showPopup() override;

private:
    int IndiceDaSigla(const QString& p_Sigla) const;

    QStringList FValues;
    bool FSomenteLeitura = false;
    int FContextoAjuda = 0;
};
