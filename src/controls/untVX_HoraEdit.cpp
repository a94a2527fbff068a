/*
 * Keeps a masked time edit that is read back through LeHora from the displayed text and written
 * through FormataHora in the current format. HoraValida is the one check: it rewrites a valid time
 * in full, accepts an empty field and clears anything else. focusOutEvent runs it when the user
 * leaves for another control and takes the focus back on failure.
 */
#include "untVX_HoraEdit.h"

#include "diagnostics/untMensagem.h"
#include "platform/Vcl.h"

#include <QFocusEvent>

namespace {
QString Mascara(TFormatoHora p_Formato)
{
    // Optional digits, blanks where nothing was typed.
    return p_Formato == TFormatoHora::fhHrMinSeg ? "00:00:00; " : "00:00; ";
}
} // namespace

TVX_HoraEdit::TVX_HoraEdit(QWidget* p_Pai)
    : TVX_ComLabel(p_Pai, " Hora", TLugarLabel::Esquerda,
                   TAparenciaLabel{.Contorno = true, .Fundo = CoresVX::FundoLabelHora, .Borda = CoresVX::BordaHora})
{
    setStyleSheet(FolhaEstiloEdicao("QLineEdit", CoresVX::BordaHora, 1));
    DefineFonteEdicao(this, PixelsParaPontos(12), true);
    setInputMask(Mascara(FFormatoHora));
    setGeometry(85, 0, 48, 22);
}

void TVX_HoraEdit::SetFormatoHora(TFormatoHora p_Formato)
{
    FFormatoHora = p_Formato;
    setInputMask(Mascara(p_Formato));
    // The old text was laid out for the old mask, so the field starts empty.
    Limpa();
}

// The fixed positions are read from the displayed text, where the blanks
// of untyped digits keep their places.
THoraDigitada TVX_HoraEdit::Digitada() const
{
    return LeHora(displayText(), FFormatoHora);
}

bool TVX_HoraEdit::HoraValida(bool p_MostraMensagem)
{
    const THoraDigitada digitada = Digitada();
    if (digitada.Hora) {
        setText(FormataHora(*digitada.Hora, FFormatoHora));
        return true;
    }
    if (digitada.Vazia)
        return true;
    if (p_MostraMensagem)
        ExibeMensagem(0, "Hora inválida.", TIconeMensagem::Erro | TBotoesMensagem::Ok);
    Limpa();
    return false;
}

std::optional<QTime> TVX_HoraEdit::Hora() const
{
    return Digitada().Hora;
}

void TVX_HoraEdit::SetHora(const std::optional<QTime>& p_Hora)
{
    if (p_Hora && p_Hora->isValid())
        setText(FormataHora(*p_Hora, FFormatoHora));
    else
        Limpa();
}

bool TVX_HoraEdit::Vazia() const
{
    return Digitada().Vazia;
}

void TVX_HoraEdit::Limpa()
{
    clear();
}

void TVX_HoraEdit::focusOutEvent(QFocusEvent* p_Evento)
{
    QLineEdit::focusOutEvent(p_Evento);
    // The base handler runs first so the focus change completes; RetomaFoco then defers taking the
    // focus back.
    if (SaidaDoCampo(p_Evento->reason()) && !HoraValida(false))
        RetomaFoco(this);
}

void TVX_HoraEdit::mouseReleaseEvent(QMouseEvent* p_Evento)
{
    QLineEdit::mouseReleaseEvent(p_Evento);
    // A click in an empty field starts typing at the first hour digit rather than where the mouse
    // fell.
    if (Vazia()) {
        deselect();
        setCursorPosition(0);
    }
}
