// A time field ("hh:mm", or "hh:mm:ss") with its caption label: digits only,
// the colons fixed; a time that is not valid is cleared, and leaving the
// field with one keeps the focus in it.
#pragma once

#include "untLib_VX_TratamentoTexto.h"
#include "untVX_Label.h"

#include <QLineEdit>
#include <QTime>

#include <optional>

class TVX_HoraEdit : public TVX_ComLabel<QLineEdit>
{
    Q_OBJECT
public:
    explicit TVX_HoraEdit(QWidget* p_Pai = nullptr);

    // Changing the format clears the field.
    TFormatoHora FormatoHora() const { return FFormatoHora; }
    void SetFormatoHora(TFormatoHora p_Formato);

    // True for an empty field or a valid time, which is then written in full
    // ("7:5" becomes "07:05"). Otherwise clears the field, with the message
    // "Hora inválida." when p_MostraMensagem, and gives false.
    bool HoraValida(bool p_MostraMensagem);

    // The time typed; nothing when the field is empty or the time not valid.
    std::optional<QTime> Hora() const;
    // Writes the time in full, or clears the field.
    void SetHora(const std::optional<QTime>& p_Hora);
    // Nothing typed: only the colons are there.
    bool Vazia() const;
    void Limpa();

protected:
    void focusOutEvent(QFocusEvent* p_Evento) override;
    void mouseReleaseEvent(QMouseEvent* p_Evento) override;

private:
    THoraDigitada Digitada() const;

    TFormatoHora FFormatoHora = TFormatoHora::fhHoraMin;
};
