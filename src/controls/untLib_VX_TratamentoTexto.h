// Text routines of the labelled input controls: the letters a name field
// accepts, the capitalisation of names and addresses, the fill shortcuts and
// the reading of a typed time. Nothing here needs a widget.
#pragma once

#include <QString>
#include <QTime>

#include <optional>

// Whether a time is typed as hours and minutes or with seconds too.
enum class TFormatoHora { fhHoraMin, fhHrMinSeg };

// A letter, a blank, an apostrophe or a hyphen; accented Portuguese letters
// and Ñ count, in either case.
bool LetraPermitida(QChar p_Caractere);
// True when some character of the text is not one of the letters above.
bool ContemCaracteresNaoPermitidos(const QString& p_Texto);
// The text without the characters that are not allowed.
QString RemoveCaracteresNaoPermitidos(const QString& p_Texto);
// "O texto contém caracteres não permitidos:", CR LF and the offending text.
QString MensagemCaracteresNaoPermitidos(const QString& p_Trecho);

// A name or address written the way people expect to read it: words start
// in upper case; "de", "da", "do", "das", "dos" and "e" stay in lower case;
// "BR", state codes after "-" or "/" and Roman numerals I to XV in upper case.
QString CapitulaNome(const QString& p_Texto);

// The text that replaces a typed "*" (all asterisks) or "." (".-" repeated)
// in a field of p_TamanhoMaximo characters; nothing for any other text or
// when the field has no limit (p_TamanhoMaximo not above 0).
std::optional<QString> TextoAtalhoPreenchimento(const QString& p_Texto, int p_TamanhoMaximo);

// A typed time read from its fixed positions ("hh:mm" or "hh:mm:ss", blanks
// where nothing was typed).
struct THoraDigitada
{
    bool Vazia = false;        // nothing but colons and blanks
    std::optional<QTime> Hora; // the time, when one was typed and it is valid

    bool Valida() const { return Vazia || Hora.has_value(); }
};
THoraDigitada LeHora(const QString& p_Texto, TFormatoHora p_Formato);
// "hh:mm" or "hh:mm:ss".
QString FormataHora(const QTime& p_Hora, TFormatoHora p_Formato);
