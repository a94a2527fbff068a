/*
 * Tests for the text field: its defaults, and the letters-only filter on typed, pasted and
 * program-set text. They cover capitalising names as they are typed and the fill shortcuts for '*'
 * and '.'. They also cover the lookup list kept in a file in the program's folder and offered as
 * completion, where a click in a blank field puts the caret, and a help page opened under the help
 * cursor.
 */
#include "AmbienteControles.h"
#include "controls/untVX_TextEdit.h"

#include <QClipboard>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

class TextEdit : public AmbienteControles
{
protected:
    void SetUp() override
    {
        AmbienteControles::SetUp();
        Texto = new TVX_TextEdit(Janela.get());
        Texto->setObjectName("VX_TextEdit_Teste");
        Texto->setGeometry(100, 10, 300, 22);
        // Created after the text field, so Tab from it lands here; Fora, made first, comes before
        // both.
        Proximo = new QLineEdit(Janela.get());
        Proximo->setGeometry(100, 50, 100, 22);
    }

    QByteArray LeArquivo(const QString& p_Nome) const
    {
        QFile arquivo(Pasta.filePath(p_Nome));
        // A missing or unreadable file reads as a marker, so it never compares equal to an empty
        // file.
        return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray("<ausente>");
    }
    void EscreveArquivo(const QString& p_Nome, const QByteArray& p_Bytes) const
    {
        QFile arquivo(Pasta.filePath(p_Nome));
        // A failed ASSERT here ends only this helper; the test goes on.
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write(p_Bytes);
    }

    TVX_TextEdit* Texto = nullptr;
    QLineEdit* Proximo = nullptr;
};

TEST_F(TextEdit, ComoNasce)
{
    EXPECT_EQ(Texto->SomenteLetras(), TSomenteLetras::slNao);
    EXPECT_EQ(Texto->Capitular(), TCapitular::capNao);
    EXPECT_EQ(Texto->AutoCompletar(), TAutoCompletar::acNao);
    EXPECT_EQ(Texto->PosicaoLabel(), TPosicaoLabel::poslLeft);
    EXPECT_TRUE(Texto->text().isEmpty());
    EXPECT_EQ(Texto->VX_Label()->text(), "Label");
    TVX_TextEdit solto;
    // A standalone field starts at x 85, 400 wide; 85 is also the gap its label keeps to the left
    // once placed.
    EXPECT_EQ(solto.geometry(), QRect(85, 0, 400, 22));
}

// Typed text → text in the field and the characters refused with a message.
TEST_F(TextEdit, SomenteLetrasRecusaOQueSeDigita)
{
    Texto->SetSomenteLetras(TSomenteLetras::slSim);
    struct TCaso
    {
        QString Teclas;
        QString Texto;
        QStringList Recusados;
    };
    // Each refused character gives a message of its own. Apostrophe, hyphen, space and accented
    // letters pass, while digits, '.', ',' and '$' are dropped.
    const TCaso casos[] = {
        {"Jo1ão", "João", {"1"}},
        {"D'Ávila-Souza", "D'Ávila-Souza", {}},
        {"a.b,c", "abc", {".", ","}},
        {"Zoë Ñ", "Zoë Ñ", {}},
        {"R$ 10", "R ", {"$", "1", "0"}},
    };
    for (const TCaso& caso : casos) {
        Texto->clear();
        Relator->Limpa();
        Digita(Texto, caso.Teclas);
        EXPECT_EQ(Texto->text(), caso.Texto) << caso.Teclas.toStdString();
        QStringList esperadas;
        for (const QString& recusado : caso.Recusados)
            esperadas << QString::fromUtf8("O texto contém caracteres não permitidos:\r\n") + recusado;
        EXPECT_EQ(Textos(), esperadas) << caso.Teclas.toStdString();
    }
    for (const TMensagem& mensagem : Relator->Mensagens())
        EXPECT_EQ(mensagem.Tipo, TIconeMensagem::Informacao | TBotoesMensagem::Ok);

    // The field still edits after the refusals: the trailing space goes.
    QTest::keyClick(Texto, Qt::Key_Backspace);
    EXPECT_EQ(Texto->text(), "R");
}

TEST_F(TextEdit, ColarPassaEEhLimpoAoSairDoCampo)
{
    Texto->SetSomenteLetras(TSomenteLetras::slSim);
    MostraJanela();
    Foca(Texto);
    QGuiApplication::clipboard()->setText("Ana 2 Maria");
    // Paste skips the key filter: the digit goes in and nothing is said.
    QTest::keyClick(Texto, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Texto->text(), "Ana 2 Maria");
    EXPECT_TRUE(Relator->Mensagens().empty());

    // Leaving checks the whole text: the digit is removed, leaving a double space, and the message
    // quotes the text as it was. The focus is then sent back to the field after the Tab.
    QTest::keyClick(Texto, Qt::Key_Tab);
    EXPECT_EQ(Texto->text(), "Ana  Maria");
    EXPECT_EQ(Textos(), QStringList{QString::fromUtf8("O texto contém caracteres não permitidos:\r\nAna 2 Maria")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return Texto->hasFocus(); }, 2000));

    // A clean value leaves without a word.
    Relator->Limpa();
    QTest::keyClick(Texto, Qt::Key_Tab);
    EXPECT_TRUE(Proximo->hasFocus());
    EXPECT_TRUE(Relator->Mensagens().empty());
}

TEST_F(TextEdit, ValidacaoDeixaPassarOVazioEOQueNaoMudou)
{
    Texto->SetSomenteLetras(TSomenteLetras::slSim);
    Texto->setText("   ");
    EXPECT_TRUE(Texto->ValidaTexto());
    // Program-set text is checked only when ValidaTexto is called. Failing strips the digit and
    // gives one message, the only one in this test.
    Texto->setText("Rua 7");
    EXPECT_FALSE(Texto->ValidaTexto());
    EXPECT_EQ(Texto->text(), "Rua ");
    Texto->SetSomenteLetras(TSomenteLetras::slNao);
    Texto->setText("Rua 7");
    EXPECT_TRUE(Texto->ValidaTexto());
    EXPECT_EQ(Texto->text(), "Rua 7");
    EXPECT_EQ(Relator->Mensagens().size(), 1u);
}

// Typed at the end of the text: the name as it reads.
TEST_F(TextEdit, CapitulaAoDigitar)
{
    Texto->SetCapitular(TCapitular::capSim);
    MostraJanela();
    Foca(Texto);
    // Connectives stay in lower case ('de', 'das', 'e'), and 'XV', 'BR' and 'MS' after a slash
    // come out in capitals. 'ms' after a hyphen only gets its initial, and the caret stays at the
    // end.
    const QPair<QString, QString> casos[] = {
        {"rua xv de novembro", "Rua XV de Novembro"},
        {"campo grande/ms", "Campo Grande/MS"},
        {"campo grande - ms", "Campo Grande - Ms"},
        {"maria das dores e silva", "Maria das Dores e Silva"},
        {"rodovia br 101", "Rodovia BR 101"},
    };
    for (const auto& [teclas, esperado] : casos) {
        Texto->clear();
        Digita(Texto, teclas);
        EXPECT_EQ(Texto->text(), esperado) << teclas.toStdString();
        EXPECT_EQ(Texto->cursorPosition(), Texto->text().size());
    }
}

TEST_F(TextEdit, CapitulaSoNoFimDoTexto)
{
    Texto->SetCapitular(TCapitular::capSim);
    MostraJanela();
    Foca(Texto);
    Digita(Texto, "rua");
    EXPECT_EQ(Texto->text(), "Rua");
    QTest::keyClick(Texto, Qt::Key_Home);
    // Typed at the start, the letter is inserted as typed, and the caret stays right after it.
    Digita(Texto, "x");
    EXPECT_EQ(Texto->text(), "xRua");
    EXPECT_EQ(Texto->cursorPosition(), 1);
}

TEST_F(TextEdit, NaoCapitulaComCapsLockNemComOutroCaso)
{
    Texto->SetCapitular(TCapitular::capSim);
    MostraJanela();
    Foca(Texto);
    // Capitals typed without Shift: Caps Lock is on, the text stays as typed.
    Digita(Texto, "RUA DO SOL");
    EXPECT_EQ(Texto->text(), "RUA DO SOL");

    Texto->clear();
    // Upper case wins over capitalising; with both off, the text stays as typed.
    Texto->SetCharCase(TCharCase::ecUpperCase);
    Digita(Texto, "rua do sol");
    EXPECT_EQ(Texto->text(), "RUA DO SOL");

    Texto->clear();
    Texto->SetCharCase(TCharCase::ecNormal);
    Texto->SetCapitular(TCapitular::capNao);
    Digita(Texto, "rua do sol");
    EXPECT_EQ(Texto->text(), "rua do sol");
}

// Key released → rewritten or not (Shift, Alt or Ctrl alone holds it back).
TEST_F(TextEdit, CapitulaConformeATeclaSolta)
{
    Texto->SetCapitular(TCapitular::capSim);
    MostraJanela();
    Foca(Texto);
    struct TCaso
    {
        Qt::Key Tecla;
        Qt::KeyboardModifiers Modificadores;
        bool Capitula;
    };
    // Shift and Ctrl together still capitalise, and releasing the Shift key itself counts as not
    // held. Of the other keys only Home rewrites the text; Tab, Return, Enter, Page Up, End and
    // the arrows do not.
    const TCaso casos[] = {
        {Qt::Key_A, Qt::NoModifier, true},
        {Qt::Key_Home, Qt::NoModifier, true},
        {Qt::Key_A, Qt::ShiftModifier, false},
        {Qt::Key_A, Qt::AltModifier, false},
        {Qt::Key_A, Qt::ControlModifier, false},
        {Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier, true},
        {Qt::Key_Shift, Qt::ShiftModifier, true}, // the Shift key itself is no longer held
        {Qt::Key_Tab, Qt::NoModifier, false},
        {Qt::Key_Return, Qt::NoModifier, false},
        {Qt::Key_Enter, Qt::NoModifier, false},
        {Qt::Key_PageUp, Qt::NoModifier, false},
        {Qt::Key_End, Qt::NoModifier, false},
        {Qt::Key_Left, Qt::NoModifier, false},
        {Qt::Key_Right, Qt::NoModifier, false},
    };
    for (const TCaso& caso : casos) {
        // Set after the focus came in, so the text counts as changed since then.
        Texto->setText("ana maria");
        QKeyEvent soltura(QEvent::KeyRelease, caso.Tecla, caso.Modificadores);
        QApplication::sendEvent(Texto, &soltura);
        EXPECT_EQ(Texto->text(), caso.Capitula ? "Ana Maria" : "ana maria") << caso.Tecla << " " << caso.Modificadores;
    }

    // Unchanged since the field got the focus: left as it was.
    Fora->setFocus();
    Foca(Texto);
    QKeyEvent soltura(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(Texto, &soltura);
    EXPECT_EQ(Texto->text(), "ana maria");
}

TEST_F(TextEdit, AtalhosPreenchemEPassamOFoco)
{
    Texto->SetAutoCompletar(TAutoCompletar::acSim);
    Texto->setMaxLength(7);
    MostraJanela();
    // With a limit of 7, '*' alone fills the field with 7 stars, and '.' fills it with '.-'
    // repeated and cut to 7; then the focus moves on.
    const QPair<QString, QString> casos[] = {{"*", "*******"}, {".", ".-.-.-."}};
    for (const auto& [tecla, esperado] : casos) {
        Foca(Texto);
        Texto->clear();
        Digita(Texto, tecla);
        EXPECT_EQ(Texto->text(), esperado);
        EXPECT_TRUE(Proximo->hasFocus()) << tecla.toStdString();
    }

    // Other texts, no limit, or the shortcuts off: nothing happens.
    Foca(Texto);
    Texto->clear();
    // A shortcut character after other text is typed as it is.
    Digita(Texto, "a*");
    EXPECT_EQ(Texto->text(), "a*");
    // 32767 is QLineEdit's default limit, taken here as no limit.
    Texto->setMaxLength(32767);
    Texto->clear();
    Digita(Texto, "*");
    EXPECT_EQ(Texto->text(), "*");
    EXPECT_TRUE(Texto->hasFocus());
    Texto->setMaxLength(7);
    Texto->SetAutoCompletar(TAutoCompletar::acNao);
    Texto->clear();
    Digita(Texto, "*");
    EXPECT_EQ(Texto->text(), "*");
    EXPECT_TRUE(Texto->hasFocus());
}

TEST_F(TextEdit, LembraEntradasNumArquivoAoLadoDoPrograma)
{
    // The é is a single byte, read as Windows-1252.
    EscreveArquivo("nomes.txt", "Maria\r\nJos\xe9\r\n"); // Windows-1252
    Texto->SetArquivoLookUpItems("nomes.txt");
    EXPECT_EQ(Texto->ItensLookUp(), (QStringList{"Maria", QString::fromUtf8("José")}));
    MostraJanela();

    Foca(Texto);
    Digita(Texto, "Ana");
    QTest::keyClick(Texto, Qt::Key_Tab);
    // Leaving the field appends the new entry and rewrites the whole file in UTF-8, José included,
    // with CRLF line ends.
    EXPECT_EQ(LeArquivo("nomes.txt"), QString::fromUtf8("Maria\r\nJosé\r\nAna\r\n").toUtf8());

    // Known (case ignored) or blank: not added again.
    const QString repetidos[] = {"maria", "   "};
    // 'maria' matches 'Maria' ignoring case, and '   ' is blank: neither is added, so three items
    // and the same bytes remain.
    for (const QString& repetido : repetidos) {
        Foca(Texto);
        Texto->setText(repetido);
        QTest::keyClick(Texto, Qt::Key_Tab);
    }
    EXPECT_EQ(Texto->ItensLookUp().size(), 3);
    EXPECT_EQ(LeArquivo("nomes.txt"), QString::fromUtf8("Maria\r\nJosé\r\nAna\r\n").toUtf8());

    // Offered while typing.
    Foca(Texto);
    Texto->clear();
    // The completer offers the stored entry that matches the typed prefix.
    Digita(Texto, "ma");
    ASSERT_TRUE(Texto->completer());
    EXPECT_EQ(Texto->completer()->currentCompletion(), "Maria");
}

TEST_F(TextEdit, EntrarNoCampoRecarregaOArquivo)
{
    EscreveArquivo("nomes.txt", "Maria\n");
    Texto->SetArquivoLookUpItems("nomes.txt");
    MostraJanela();
    // The file changes after the field has read it; taking the focus reads it again.
    EscreveArquivo("nomes.txt", "Maria\nPedro\n");
    Foca(Texto);
    EXPECT_EQ(Texto->ItensLookUp(), (QStringList{"Maria", "Pedro"}));
}

TEST_F(TextEdit, CaixaDoCampoValeParaAsEntradas)
{
    EscreveArquivo("nomes.txt", "Maria\r\n");
    Texto->SetCharCase(TCharCase::ecUpperCase);
    // Upper case applies to loaded entries and to the saved one, which ValidaTexto writes without
    // the field being left.
    Texto->SetArquivoLookUpItems(Pasta.filePath("nomes.txt")); // an absolute path too
    EXPECT_EQ(Texto->ItensLookUp(), QStringList{"MARIA"});
    Texto->setText("pedro");
    Texto->ValidaTexto();
    EXPECT_EQ(LeArquivo("nomes.txt"), "MARIA\r\nPEDRO\r\n");
}

TEST_F(TextEdit, ArquivoQueNaoSePodeGravarNaoAtrapalha)
{
    // The folder does not exist: no items, validation passes, the text is untouched and no folder
    // is made.
    Texto->SetArquivoLookUpItems("sem_pasta/nomes.txt");
    EXPECT_TRUE(Texto->ItensLookUp().isEmpty());
    Texto->setText("Ana");
    EXPECT_TRUE(Texto->ValidaTexto());
    EXPECT_EQ(Texto->text(), "Ana");
    EXPECT_FALSE(QDir(Pasta.filePath("sem_pasta")).exists());

    // A directory holds the file's name: saving does not happen, validation still passes, and the
    // directory stays.
    ASSERT_TRUE(QDir(Pasta.path()).mkdir("pasta.txt"));
    Texto->SetArquivoLookUpItems("pasta.txt");
    Texto->setText("Bia");
    EXPECT_TRUE(Texto->ValidaTexto());
    EXPECT_TRUE(QFileInfo(Pasta.filePath("pasta.txt")).isDir());
}

TEST_F(TextEdit, CliqueEmCampoEmBrancoLevaOCursorAoInicio)
{
    MostraJanela();
    // Spaces alone count as blank: the click goes to the start, with nothing selected.
    Texto->setText("    ");
    QTest::mouseClick(Texto, Qt::LeftButton, {}, QPoint(250, 11));
    EXPECT_EQ(Texto->cursorPosition(), 0);
    EXPECT_FALSE(Texto->hasSelectedText());
}

TEST_F(TextEdit, CliqueComCursorDeAjudaAbreAPagina)
{
    MostraJanela();
    Texto->SetContextoAjuda(12);
    // Help mode is the override cursor; the click clears it and opens the page for context 12 on
    // the default site.
    QGuiApplication::setOverrideCursor(Qt::WhatsThisCursor);
    QTest::mouseClick(Texto, Qt::LeftButton, {}, QPoint(20, 11));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Enderecos(), QList<QUrl>{QUrl("https://ajuda.tavor.local/variaveis/variavelc_12.htm")});

    // The site configured beside the program; no context: only the cursor comes back.
    EscreveArquivo("TAVOR_CLIENTE.INI", "[PAR\xc3\x82METROS]\r\nAJUDA=https://ajuda.exemplo/tabelionato/\r\n");
    // With an AJUDA entry in the INI file in the program's folder, that address becomes the base
    // for the page of context 3.
    Texto->SetContextoAjuda(3);
    QGuiApplication::setOverrideCursor(Qt::WhatsThisCursor);
    QTest::mouseClick(Texto, Qt::LeftButton, {}, QPoint(20, 11));
    // Context 0 opens nothing but still clears the help cursor.
    Texto->SetContextoAjuda(0);
    QGuiApplication::setOverrideCursor(Qt::WhatsThisCursor);
    QTest::mouseClick(Texto, Qt::LeftButton, {}, QPoint(20, 11));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Enderecos().size(), 2);
    EXPECT_EQ(Enderecos().last(), QUrl("https://ajuda.exemplo/tabelionato/variaveis/variavelc_3.htm"));

    // Without the help cursor a click only edits.
    QTest::mouseClick(Texto, Qt::LeftButton, {}, QPoint(20, 11));
    // Without the help cursor the click only places the caret, and no new address is opened.
    EXPECT_EQ(Enderecos().size(), 2);
}

} // namespace
