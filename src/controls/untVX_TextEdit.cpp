/*
 * Builds a line edit whose name-field checks run at three points: each key press (letters-only
 * refusal, Caps Lock tracking), each key release (capitalisation while typing at the end), and
 * validation on Enter or on leaving the field. FInput keeps the text at focus-in and FValidado the
 * last validated text, so validation repeats only after a change. The lookup file fills a
 * string-list model behind a completer. It is reloaded at focus-in and, through LembraValor,
 * extended and rewritten when a validated value is new. Text-change signals drive the fill
 * shortcuts and case conversion.
 */
#include "untVX_TextEdit.h"

#include "untLib_VX_TratamentoTexto.h"
#include "diagnostics/untLog.h"
#include "diagnostics/untMensagem.h"
#include "platform/IniFile.h"

#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QSaveFile>
#include <QStringListModel>

#include <algorithm>

namespace {

// Qt's default maximum length stands for "no limit".
constexpr int SemLimite = 32767;

// Only poslLeft gets the border and background; poslTop and both SemContorno positions are
// transparent, and only AlDir aligns right.
TAparenciaLabel AparenciaPorPosicao(TPosicaoLabel p_Posicao)
{
    TAparenciaLabel aparencia;
    aparencia.Contorno = p_Posicao == TPosicaoLabel::poslLeft;
    if (p_Posicao == TPosicaoLabel::poslLeftSemContornoAlDir)
        aparencia.Alinhamento = Qt::AlignRight;
    return aparencia;
}

TLugarLabel LugarPorPosicao(TPosicaoLabel p_Posicao)
{
    // Every position but poslTop puts the label on the left.
    return p_Posicao == TPosicaoLabel::poslTop ? TLugarLabel::Acima : TLugarLabel::Esquerda;
}

void AvisaCaracteresNaoPermitidos(const QString& p_Trecho)
{
    ExibeMensagem(0, MensagemCaracteresNaoPermitidos(p_Trecho), TIconeMensagem::Informacao | TBotoesMensagem::Ok);
}

} // namespace

TVX_TextEdit::TVX_TextEdit(QWidget* p_Pai)
    : TVX_ComLabel(p_Pai, "Label", TLugarLabel::Esquerda, AparenciaPorPosicao(TPosicaoLabel::poslLeft)),
      FItens(new QStringListModel(this)), FCompleter(new QCompleter(FItens, this))
{
    // readOnly is QLineEdit's own property; event() re-polishes when it changes so this selector
    // takes effect.
    setStyleSheet(FolhaEstiloEdicao("QLineEdit", CoresVX::BordaTexto, 1, "[readOnly=\"true\"]"));
    DefineFonteEdicao(this, 9, true);
    FCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    connect(this, &QLineEdit::textChanged, this, &TVX_TextEdit::TextoAlterado);
    connect(this, &QLineEdit::textEdited, this, &TVX_TextEdit::TextoEditado);
    // Enter validates only a text changed since the last validation, so pressing it again repeats
    // no message.
    connect(this, &QLineEdit::returnPressed, this, [this] {
        if (text() != FValidado)
            ValidaTexto();
    });
    setGeometry(85, 0, 400, 22);
}

void TVX_TextEdit::SetArquivoLookUpItems(const QString& p_Arquivo)
{
    // Setting the same file again neither reloads it nor resets the completer.
    if (p_Arquivo == FArquivoLookUpItems)
        return;
    FArquivoLookUpItems = p_Arquivo;
    setCompleter(p_Arquivo.isEmpty() ? nullptr : FCompleter);
    QStringList itens;
    // Items take the current case so they match what this field enters; a missing file leaves the
    // list empty.
    if (!p_Arquivo.isEmpty() && QFile::exists(CaminhoLookUp()))
        for (const QString& item : LeLookUp())
            itens.append(ConverteCaso(item));
    FItens->setStringList(itens);
}

void TVX_TextEdit::SetPosicaoLabel(TPosicaoLabel p_Posicao)
{
    FPosicaoLabel = p_Posicao;
    // DefineLugarLabel only stores the choice; the label moves at the next move or resize.
    DefineLugarLabel(LugarPorPosicao(p_Posicao), AparenciaPorPosicao(p_Posicao));
}

void TVX_TextEdit::SetCharCase(TCharCase p_Caso)
{
    FCharCase = p_Caso;
    // Applies the new case to the text already there.
    TextoEditado(text());
}

QStringList TVX_TextEdit::ItensLookUp() const
{
    return FItens->stringList();
}

bool TVX_TextEdit::ValidaTexto()
{
    bool valido = true;
    const QString valor = text();
    // A blank value is never checked. The focus is taken back so the corrected text is seen before
    // leaving.
    if (FSomenteLetras == TSomenteLetras::slSim && !valor.trimmed().isEmpty() && ContemCaracteresNaoPermitidos(valor)) {
        AvisaCaracteresNaoPermitidos(valor);
        setText(RemoveCaracteresNaoPermitidos(valor));
        RetomaFoco(this);
        valido = false;
    }
    // The corrected text is what gets remembered and marked as validated, so focus-out and Enter
    // skip it afterwards.
    LembraValor(text());
    FValidado = text();
    return valido;
}

void TVX_TextEdit::keyPressEvent(QKeyEvent* p_Evento)
{
    NotaCapsLock(p_Evento);
    // Shortcuts such as Ctrl+C and Ctrl+V carry no printable character and pass.
    if (FSomenteLetras == TSomenteLetras::slSim)
        for (QChar caractere : p_Evento->text())
            if (caractere.isPrint() && !LetraPermitida(caractere)) {
                // Accepted and not passed on, so the character never reaches the text; only the
                // first refused character of the event is reported.
                p_Evento->accept();
                AvisaCaracteresNaoPermitidos(caractere);
                return;
            }
    QLineEdit::keyPressEvent(p_Evento);
}

void TVX_TextEdit::keyReleaseEvent(QKeyEvent* p_Evento)
{
    QLineEdit::keyReleaseEvent(p_Evento);
    // Runs after the base handler, so text() already holds the typed character.
    if (!DeveCapitular(p_Evento))
        return;
    const int posicao = cursorPosition();
    const QString capitulado = CapitulaNome(text());
    if (capitulado == text())
        return;
    setText(capitulado);
    // Capitalising may change the length, so the cursor is clamped to the new end: position 10 in
    // a 9-character result becomes 9.
    setCursorPosition(std::min(posicao, int(capitulado.size())));
}

bool TVX_TextEdit::DeveCapitular(const QKeyEvent* p_Evento) const
{
    if (FCapitular != TCapitular::capSim || FCharCase != TCharCase::ecNormal)
        return false;
    static const int TeclasIgnoradas[] = {Qt::Key_Tab,    Qt::Key_Backtab, Qt::Key_Return, Qt::Key_Enter,
                                          Qt::Key_PageUp, Qt::Key_End,     Qt::Key_Left,   Qt::Key_Right};
    if (std::find(std::begin(TeclasIgnoradas), std::end(TeclasIgnoradas), p_Evento->key()) != std::end(TeclasIgnoradas))
        return false;
    // Exactly one of Shift, Alt or Ctrl stops it; no modifier, or a pair such as Shift+Ctrl, goes
    // on.
    const auto modificadores = p_Evento->modifiers() & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
    if (modificadores == Qt::ShiftModifier || modificadores == Qt::AltModifier || modificadores == Qt::ControlModifier)
        return false;
    // Also not when the text is as it was at focus-in, when Caps Lock looks on, or when the cursor
    // is not at the end.
    return text() != FInput && !FCapsLock && cursorPosition() == text().size();
}

// Qt does not tell the state of Caps Lock: a letter typed in upper case
// without Shift (or in lower case with it) shows it on.
void TVX_TextEdit::NotaCapsLock(const QKeyEvent* p_Evento)
{
    const bool shift = p_Evento->modifiers().testFlag(Qt::ShiftModifier);
    for (QChar caractere : p_Evento->text())
        if (caractere.isUpper() || caractere.isLower())
            FCapsLock = caractere.isUpper() != shift;
}

void TVX_TextEdit::focusInEvent(QFocusEvent* p_Evento)
{
    // Reloads at each focus-in to pick up entries that other edits wrote to the same file.
    if (!FArquivoLookUpItems.isEmpty() && QFile::exists(CaminhoLookUp()))
        FItens->setStringList(LeLookUp());
    // Both baselines are reset before the base handler runs, so capitalisation and validation
    // compare against the text as it was on entry.
    FInput = text();
    FValidado = text();
    QLineEdit::focusInEvent(p_Evento);
}

void TVX_TextEdit::focusOutEvent(QFocusEvent* p_Evento)
{
    QLineEdit::focusOutEvent(p_Evento);
    // Only on leaving for another control of the window, and only when the text changed since the
    // last validation.
    if (SaidaDoCampo(p_Evento->reason()) && text() != FValidado)
        ValidaTexto();
}

void TVX_TextEdit::mousePressEvent(QMouseEvent* p_Evento)
{
    if (TrataCliqueAjuda(FContextoAjuda)) {
        p_Evento->accept();
        return;
    }
    QLineEdit::mousePressEvent(p_Evento);
}

void TVX_TextEdit::mouseReleaseEvent(QMouseEvent* p_Evento)
{
    QLineEdit::mouseReleaseEvent(p_Evento);
    if (text().trimmed().isEmpty()) {
        deselect();
        setCursorPosition(0);
    }
}

bool TVX_TextEdit::event(QEvent* p_Evento)
{
    if (p_Evento->type() == QEvent::ReadOnlyChange)
        RepoliEstilo(this);
    return TVX_ComLabel::event(p_Evento);
}

void TVX_TextEdit::TextoAlterado(const QString& p_Texto)
{
    if (FAutoCompletar != TAutoCompletar::acSim)
        return;
    // Qt's default maximum of 32767 is passed as 0, meaning no length.
    const std::optional<QString> preenchido =
        TextoAtalhoPreenchimento(p_Texto, maxLength() >= SemLimite ? 0 : maxLength());
    if (!preenchido)
        return;
    setText(*preenchido);
    // Only a focused field moves on, so setting the text in code while the field is unfocused does
    // not move the focus.
    if (hasFocus())
        focusNextChild();
}

void TVX_TextEdit::TextoEditado(const QString& p_Texto)
{
    const QString convertido = ConverteCaso(p_Texto);
    // setText moves the cursor to the end, hence the saved position; setText does not emit
    // textEdited, so this method does not run again.
    if (convertido == p_Texto)
        return;
    const int posicao = cursorPosition();
    setText(convertido);
    setCursorPosition(posicao);
}

QString TVX_TextEdit::ConverteCaso(const QString& p_Texto) const
{
    switch (FCharCase) {
    case TCharCase::ecUpperCase:
        return p_Texto.toUpper();
    case TCharCase::ecLowerCase:
        return p_Texto.toLower();
    case TCharCase::ecNormal:
        break;
    }
    return p_Texto;
}

QString TVX_TextEdit::CaminhoLookUp() const
{
    return QDir::isRelativePath(FArquivoLookUpItems) ? PastaDoExecutavel() + FArquivoLookUpItems
                                                     : FArquivoLookUpItems;
}

QStringList TVX_TextEdit::LeLookUp() const
{
    QFile arquivo(CaminhoLookUp());
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    QStringList itens;
    // Splitting at \n and dropping a trailing \r reads both LF and CRLF files; empty lines give no
    // entry.
    for (QString linha : LeTextoArquivo(arquivo.readAll()).split('\n')) {
        if (linha.endsWith('\r'))
            linha.chop(1);
        if (!linha.isEmpty())
            itens.append(linha);
    }
    return itens;
}

// Adds the value to the list and writes the list back; a file that cannot
// be written only means the value is not remembered.
void TVX_TextEdit::LembraValor(const QString& p_Valor)
{
    const QString valor = ConverteCaso(p_Valor);
    if (FArquivoLookUpItems.isEmpty() || valor.trimmed().isEmpty())
        return;
    QStringList itens = FItens->stringList();
    // Duplicates are judged ignoring case: "silva" is not added when "Silva" is there.
    if (itens.contains(valor, Qt::CaseInsensitive))
        return;
    itens.append(valor);
    FItens->setStringList(itens);
    // QSaveFile writes aside and replaces the file only on commit, so a failed write leaves the
    // old list intact.
    QSaveFile arquivo(CaminhoLookUp());
    if (arquivo.open(QIODevice::WriteOnly)) {
        arquivo.write((itens.join("\r\n") + "\r\n").toUtf8());
        arquivo.commit();
    }
}
