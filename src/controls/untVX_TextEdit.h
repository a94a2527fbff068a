// A one-line text edit with its caption label and the behaviours of name
// fields: letters-only checking, name capitalisation, fill shortcuts and a
// remembered list of earlier entries offered while typing.
#pragma once

#include "untVX_Label.h"

#include <QLineEdit>
#include <QStringList>

class QCompleter;
class QStringListModel;

enum class TSomenteLetras { slSim, slNao };
enum class TCapitular { capSim, capNao };
enum class TAutoCompletar { acSim, acNao };
enum class TPosicaoLabel { poslLeft, poslTop, poslLeftSemContornoAlEsq, poslLeftSemContornoAlDir };
// Typed letters kept as typed, or turned to upper or lower case.
enum class TCharCase { ecNormal, ecUpperCase, ecLowerCase };

class TVX_TextEdit : public TVX_ComLabel<QLineEdit>
{
    Q_OBJECT
public:
    explicit TVX_TextEdit(QWidget* p_Pai = nullptr);

    // Only letters, blanks, apostrophes and hyphens: other typed characters
    // are refused with a message, pasted ones removed when the value is validated.
    TSomenteLetras SomenteLetras() const { return FSomenteLetras; }
    void SetSomenteLetras(TSomenteLetras p_Valor) { FSomenteLetras = p_Valor; }
    // Names rewritten as they are typed at the end of the text (normal case only).
    TCapitular Capitular() const { return FCapitular; }
    void SetCapitular(TCapitular p_Valor) { FCapitular = p_Valor; }
    // "*" fills the field with asterisks, "." with ".-"; the focus then moves
    // on. Needs a maximum length.
    TAutoCompletar AutoCompletar() const { return FAutoCompletar; }
    void SetAutoCompletar(TAutoCompletar p_Valor) { FAutoCompletar = p_Valor; }
    // The file of earlier entries, one a line; a relative name is a file in
    // the program's folder. Empty: nothing is remembered.
    QString ArquivoLookUpItems() const { return FArquivoLookUpItems; }
    void SetArquivoLookUpItems(const QString& p_Arquivo);
    // Where the label goes and how it looks; applied when the bounds are next set.
    TPosicaoLabel PosicaoLabel() const { return FPosicaoLabel; }
    void SetPosicaoLabel(TPosicaoLabel p_Posicao);
    TCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TCharCase p_Caso);
    // The help page opened by a click under the help cursor (0: none).
    int ContextoAjuda() const { return FContextoAjuda; }
    void SetContextoAjuda(int p_Contexto) { FContextoAjuda = p_Contexto; }

    // Validates the edited value as leaving the field or Enter does: removes
    // characters that are not allowed (with a message) and remembers the
    // value. False when characters had to be removed.
    bool ValidaTexto();
    // The remembered entries offered while typing.
    QStringList ItensLookUp() const;

protected:
    void keyPressEvent(QKeyEvent* p_Evento) override;
    void keyReleaseEvent(QKeyEvent* p_Evento) override;
    void focusInEvent(QFocusEvent* p_Evento) override;
    void focusOutEvent(QFocusEvent* p_Evento) override;
    void mousePressEvent(QMouseEvent* p_Evento) override;
    void mouseReleaseEvent(QMouseEvent* p_Evento) override;
    bool event(QEvent* p_Evento) override;

private:
    void TextoAlterado(const QString& p_Texto);
    void TextoEditado(const QString& p_Texto);
    bool DeveCapitular(const QKeyEvent* p_Evento) const;
    void NotaCapsLock(const QKeyEvent* p_Evento);
    QString ConverteCaso(const QString& p_Texto) const;
    QString CaminhoLookUp() const;
    QStringList LeLookUp() const;
    void LembraValor(const QString& p_Valor);

    TSomenteLetras FSomenteLetras = TSomenteLetras::slNao;
    TCapitular FCapitular = TCapitular::capNao;
    TAutoCompletar FAutoCompletar = TAutoCompletar::acNao;
    TPosicaoLabel FPosicaoLabel = TPosicaoLabel::poslLeft;
    TCharCase FCharCase = TCharCase::ecNormal;
    QString FArquivoLookUpItems;
    int FContextoAjuda = 0;
    // The text when the field got the focus, and when it was last validated.
    QString FInput;
    QString FValidado;
    // Caps Lock as the last typed letter showed it.
    bool FCapsLock = false;
    QStringListModel* FItens;
    QCompleter* FCompleter;
};
