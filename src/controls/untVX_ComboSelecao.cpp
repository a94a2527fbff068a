/*
 * Rebuilds the combo items from "code | text" lines, showing the text and keeping the code as item
 * data; the selection is read and set by code through IndiceDaSigla. Read-only is kept twice: as
 * FSomenteLeitura, which the key, wheel and popup handlers check to refuse changes, and as a
 * dynamic property that the style sheet selects on. A click under the help cursor opens help
 * instead of the list.
 */
#include "untVX_ComboSelecao.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {
constexpr int TamanhoMaximoItem = 200;
const char* const PropSomenteLeitura = "somenteLeitura";
} // namespace

TVX_ComboSelecao::TVX_ComboSelecao(QWidget* p_Pai)
    : TVX_ComLabel(p_Pai, "Label", TLugarLabel::Esquerda,
                   TAparenciaLabel{.Contorno = true, .Fundo = CoresVX::FundoLabel, .Borda = CoresVX::BordaTexto})
{
    setEditable(false);
    setMaxVisibleItems(12);
    setProperty(PropSomenteLeitura, false);
    // Matches the property set here and by SetSomenteLeitura; a change to it needs RepoliEstilo to
    // show.
    setStyleSheet(FolhaEstiloEdicao("QComboBox", CoresVX::BordaHora, 1, "[somenteLeitura=\"true\"]"));
    DefineFonteEdicao(this, 9, true);
    resize(162, 22);
}

void TVX_ComboSelecao::SetValues(const QStringList& p_Values)
{
    FValues = p_Values;
    SetValuesCombo();
}

void TVX_ComboSelecao::SetValuesCombo()
{
    const QString sigla = GetSigla();
    const int anterior = currentIndex();
    // Rebuilt quietly: listeners hear of the selection only when it changed.
    const bool bloqueado = blockSignals(true);
    clear();
    for (const QString& linha : FValues) {
        // Splits at the first bar only: "A | B | C" gives code "A" and text "B | C".
        const qsizetype barra = linha.indexOf('|');
        if (barra >= 0)
            addItem(linha.mid(barra + 1).trimmed().left(TamanhoMaximoItem), linha.left(barra).trimmed());
    }
    // An empty selection stays empty; otherwise the old code is looked up again, giving -1 when it
    // is gone.
    const int atual = anterior < 0 ? -1 : IndiceDaSigla(sigla);
    setCurrentIndex(atual);
    blockSignals(bloqueado);
    // Compares indices, so a code still there but moved to another position is reported too.
    if (atual != anterior)
        emit currentIndexChanged(atual);
}

int TVX_ComboSelecao::IndiceDaSigla(const QString& p_Sigla) const
{
    for (int i = 0; i < count(); ++i)
        if (itemData(i).toString().compare(p_Sigla, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TVX_ComboSelecao::SetTexto(const QString& p_Sigla, int p_DefaultIndex)
{
    int indice = IndiceDaSigla(p_Sigla);
    if (indice < 0)
        indice = p_DefaultIndex >= 0 && p_DefaultIndex < count() ? p_DefaultIndex : -1;
    setCurrentIndex(indice);
}

QString TVX_ComboSelecao::GetSigla() const
{
    return currentIndex() < 0 ? QString() : itemData(currentIndex()).toString();
}

void TVX_ComboSelecao::SetSomenteLeitura(bool p_Valor)
{
    FSomenteLeitura = p_Valor;
    // The style sheet reads the property only when the widget is polished, hence RepoliEstilo.
    setProperty(PropSomenteLeitura, p_Valor);
    RepoliEstilo(this);
}

void TVX_ComboSelecao::mousePressEvent(QMouseEvent* p_Evento)
{
    if (TrataCliqueAjuda(FContextoAjuda)) {
        p_Evento->accept();
        return;
    }
    QComboBox::mousePressEvent(p_Evento);
}

void TVX_ComboSelecao::keyPressEvent(QKeyEvent* p_Evento)
{
    // Tab and Backtab still pass so the focus can leave; ignored keys go on to the parent.
    if (FSomenteLeitura && p_Evento->key() != Qt::Key_Tab && p_Evento->key() != Qt::Key_Backtab) {
        p_Evento->ignore();
        return;
    }
    QComboBox::keyPressEvent(p_Evento);
}

void TVX_ComboSelecao::wheelEvent(QWheelEvent* p_Evento)
{
    if (FSomenteLeitura) {
        p_Evento->ignore();
        return;
    }
    QComboBox::wheelEvent(p_Evento);
}

void TVX_ComboSelecao::showPopup()
{
    // Mouse presses still reach QComboBox, which opens the list through this method.
    if (!FSomenteLeitura)
        QComboBox::showPopup();
}
