/*
 * Tests for the labels that the custom controls create beside themselves. They check where a label
 * is placed from the control's box, its width and its position setting. They check how the label
 * follows the control's visibility, parent and deletion, and the colours of faces and borders on
 * focus and read-only. They also cover the framed check box lying over its label and a Tab order
 * that skips captions.
 */
#include "AmbienteControles.h"
#include "controls/untVX_CheckBox.h"
#include "controls/untVX_ComboSelecao.h"
#include "controls/untVX_HoraEdit.h"
#include "controls/untVX_TextEdit.h"

#include <QPointer>

namespace {

using Rotulos = AmbienteControles;

// Design boxes of the settings window: control box and label width → label box.
TEST_F(Rotulos, LabelAoLadoDoControle)
{
    auto* hora = new TVX_HoraEdit(Janela.get());
    hora->DefineLabel(QString::fromUtf8(" Horário encerrar/desligar"), 150);
    hora->setGeometry(908 - 400, 16, 48, 22);
    auto* velocidade = new TVX_ComboSelecao(Janela.get());
    velocidade->VX_Label()->resize(80, 22); // width first, bounds after
    velocidade->setGeometry(96, 32, 65, 22);
    auto* rodape = new TVX_TextEdit(Janela.get());
    rodape->setGeometry(129, 304 - 100, 500, 22);
    rodape->DefineLabel(QString::fromUtf8(" Mensagem Rodapé"), 121); // bounds first, width after
    auto* topo = new TVX_TextEdit(Janela.get());
    topo->SetPosicaoLabel(TPosicaoLabel::poslTop);
    topo->setGeometry(300, 100, 200, 22);
    auto* marcador = new TVX_CheckBox(Janela.get());
    marcador->setGeometry(18, 250, 334, 22);

    MostraJanela();
    // A side label ends 2 pixels inside the control, whichever of width and bounds was set first:
    // 508 − 150 + 2 = 360, 96 − 80 + 2 = 18 and 129 − 121 + 2 = 10. It takes the control's y and
    // height.
    EXPECT_EQ(hora->VX_Label()->geometry(), QRect(360, 16, 150, 22));
    EXPECT_EQ(velocidade->VX_Label()->geometry(), QRect(18, 32, 80, 22));
    EXPECT_EQ(rodape->VX_Label()->geometry(), QRect(10, 204, 121, 22));
    // A top label sits 18 pixels above the control, at its x, with the default width of 87.
    EXPECT_EQ(topo->VX_Label()->geometry(), QRect(300, 82, 87, 22));
    // The check box's label covers exactly the control's own box.
    EXPECT_EQ(marcador->VX_Label()->geometry(), QRect(18, 250, 334, 22));

    // Moving a shown control takes its label along.
    velocidade->setGeometry(196, 132, 65, 30);
    // 196 − 80 + 2 = 118, and the label's height follows the control's new height of 30.
    EXPECT_EQ(velocidade->VX_Label()->geometry(), QRect(118, 132, 80, 30));
    // The check box lies on its label: a click there reaches the box.
    EXPECT_EQ(Janela->childAt(QPoint(300, 260)), marcador);
}

TEST_F(Rotulos, PosicaoDoLabelValeNaProximaColocacao)
{
    auto* texto = new TVX_TextEdit(Janela.get());
    texto->setGeometry(200, 100, 200, 22);
    MostraJanela();
    const QRect aoLado = texto->VX_Label()->geometry();
    EXPECT_EQ(aoLado, QRect(115, 100, 87, 22));
    // Changing the position does not move the label at once; the next placement of the control
    // applies it, here at 101 − 18 = 83.
    texto->SetPosicaoLabel(TPosicaoLabel::poslTop);
    EXPECT_EQ(texto->VX_Label()->geometry(), aoLado);
    texto->move(200, 101);
    EXPECT_EQ(texto->VX_Label()->geometry(), QRect(200, 83, 87, 22));

    struct TCaso
    {
        TPosicaoLabel Posicao;
        bool Opaco;
        Qt::Alignment Alinhamento;
    };
    const TCaso casos[] = {{TPosicaoLabel::poslLeft, true, Qt::AlignLeft},
                           {TPosicaoLabel::poslTop, false, Qt::AlignLeft},
                           {TPosicaoLabel::poslLeftSemContornoAlEsq, false, Qt::AlignLeft},
                           {TPosicaoLabel::poslLeftSemContornoAlDir, false, Qt::AlignRight}};
    for (const TCaso& caso : casos) {
        texto->SetPosicaoLabel(caso.Posicao);
        // Each case moves the control so that the new position takes effect. Among these four,
        // only the plain left label is opaque, and only the right-aligned variant aligns right.
        texto->move(texto->x() + 1, 150);
        QLabel* label = texto->VX_Label();
        EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask, caso.Alinhamento);
        // A transparent label shows the window behind it.
        EXPECT_EQ(CorEm(label, QPoint(label->width() / 2, 2)) == QColor(0xCD, 0xDD, 0xED), caso.Opaco);
    }
}

TEST_F(Rotulos, LabelAcompanhaOControle)
{
    auto* texto = new TVX_TextEdit(Janela.get());
    texto->setGeometry(200, 10, 100, 22);
    QPointer<QLabel> label = texto->VX_Label();
    MostraJanela();
    EXPECT_TRUE(label->isVisible());
    texto->hide();
    EXPECT_FALSE(label->isVisible());
    texto->show();
    EXPECT_TRUE(label->isVisible());

    // Added to a window already shown: hidden until shown itself.
    auto* tarde = new TVX_ComboSelecao(Janela.get());
    // A child added to a window already shown stays hidden until shown itself, and its label waits
    // with it.
    EXPECT_FALSE(tarde->VX_Label()->isVisible());
    tarde->show();
    EXPECT_TRUE(tarde->VX_Label()->isVisible());

    // Another parent: the label goes along.
    QWidget outra;
    // Reparenting the control moves the label to the same parent; shown again in the window, the
    // label shows too.
    texto->setParent(&outra);
    EXPECT_EQ(label->parentWidget(), &outra);
    texto->setParent(Janela.get());
    texto->show();
    EXPECT_EQ(label->parentWidget(), Janela.get());
    EXPECT_TRUE(label->isVisible());

    // The control takes its label with it.
    delete texto;
    // Deleting the control deletes its label, which the QPointer then sees as null.
    EXPECT_TRUE(label.isNull());
}

TEST_F(Rotulos, LabelApagadoEhEsquecido)
{
    auto* hora = new TVX_HoraEdit(Janela.get());
    MostraJanela();
    // Once its label is deleted the control forgets it: placing, relabelling and hiding it
    // afterwards act on the control alone and leave its box as set.
    delete hora->VX_Label();
    EXPECT_EQ(hora->VX_Label(), nullptr);
    hora->setGeometry(300, 30, 48, 22);
    hora->DefineLabel("x", 10);
    hora->hide();
    EXPECT_EQ(hora->geometry(), QRect(300, 30, 48, 22));
}

TEST_F(Rotulos, SemPaiOLabelNaoViraJanela)
{
    auto texto = std::make_unique<TVX_TextEdit>();
    texto->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(texto.get()));
    // A parentless control is its own window, and its label is not shown as a separate one.
    EXPECT_FALSE(texto->VX_Label()->isVisible());
    texto->setParent(Janela.get());
    texto->show();
    MostraJanela();
    EXPECT_TRUE(texto->VX_Label()->isVisible());
    // Once inside the window the label gets its place: default width 87, starting 85 pixels to the
    // left of the control, so it overlaps by 2.
    EXPECT_EQ(texto->VX_Label()->geometry(), QRect(texto->x() - 85, texto->y(), 87, 22));
    texto.release(); // the window owns it now
}

TEST_F(Rotulos, CoresDeFocoESomenteLeitura)
{
    auto* texto = new TVX_TextEdit(Janela.get());
    texto->setGeometry(100, 10, 100, 22);
    auto* hora = new TVX_HoraEdit(Janela.get());
    hora->setGeometry(300, 10, 48, 22);
    auto* combo = new TVX_ComboSelecao(Janela.get());
    combo->setGeometry(100, 50, 100, 22);
    MostraJanela();
    // Inside the border, away from caret, text and drop-down button.
    const auto face = [](QWidget* p_Controle) { return CorEm(p_Controle, QPoint(p_Controle->width() - 3, 3)); };
    const auto borda = [](QWidget* p_Controle) { return CorEm(p_Controle, QPoint(0, 11)); };
    // Face colours for plain, focused and read-only; then the focused border and each kind of
    // control's own border.
    const QColor branco(Qt::white), foco(0xFF, 0xFF, 0xD2), leitura(0xF4, 0xF4, 0xF4);
    const QColor bordaFoco(0xFF, 0xB8, 0x71), bordaTexto(0x98, 0xB4, 0xD1), bordaHora(0x9E, 0xAF, 0xC7);

    EXPECT_EQ(face(texto), branco);
    EXPECT_EQ(borda(texto), bordaTexto);
    EXPECT_EQ(face(hora), branco);
    EXPECT_EQ(borda(hora), bordaHora);
    EXPECT_EQ(CorEm(combo, QPoint(3, 3)), branco);
    EXPECT_EQ(borda(combo), bordaHora);

    // Focus colours both face and border, and both revert as soon as the focus moves on.
    texto->setFocus();
    EXPECT_EQ(face(texto), foco);
    EXPECT_EQ(borda(texto), bordaFoco);
    hora->setFocus();
    EXPECT_EQ(face(texto), branco);
    EXPECT_EQ(face(hora), foco);
    EXPECT_EQ(borda(hora), bordaFoco);
    combo->setFocus();
    EXPECT_EQ(borda(hora), bordaHora);
    EXPECT_EQ(CorEm(combo, QPoint(3, 3)), foco);
    EXPECT_EQ(borda(combo), bordaFoco);

    // Read-only is checked with the focus away, so the focus colour cannot hide it; the face
    // reverts when editing is allowed again.
    Fora->setFocus();
    texto->setReadOnly(true);
    EXPECT_EQ(face(texto), leitura);
    texto->setReadOnly(false);
    EXPECT_EQ(face(texto), branco);
    combo->SetSomenteLeitura(true);
    EXPECT_EQ(CorEm(combo, QPoint(3, 3)), leitura);

    // Labels: the time edit's own colours, the others' shared ones.
    EXPECT_EQ(face(hora->VX_Label()), QColor(0xE0, 0xE5, 0xEC));
    EXPECT_EQ(borda(hora->VX_Label()), bordaHora);
    EXPECT_EQ(face(texto->VX_Label()), QColor(0xCD, 0xDD, 0xED));
    EXPECT_EQ(borda(texto->VX_Label()), bordaTexto);
    EXPECT_EQ(face(combo->VX_Label()), QColor(0xCD, 0xDD, 0xED));
    EXPECT_EQ(borda(combo->VX_Label()), bordaTexto);
}

TEST_F(Rotulos, CheckBoxEmolduradoMarcaComCliqueEmQualquerPonto)
{
    auto* marcador = new TVX_CheckBox(Janela.get());
    EXPECT_EQ(marcador->size(), QSize(98, 19));
    EXPECT_EQ(marcador->text(), "CheckBox");
    EXPECT_FALSE(marcador->isChecked());
    EXPECT_TRUE(marcador->VX_Label()->text().isEmpty());
    marcador->setText(QString::fromUtf8("Executar SOM em todas as chamadas de senhas"));
    marcador->setGeometry(18, 16, 334, 22);
    MostraJanela();

    // The label's colour shows through; the thick frame is the box's own.
    EXPECT_EQ(CorEm(Janela.get(), QPoint(18 + 330, 16 + 11)), QColor(0xCD, 0xDD, 0xED));
    // The pixels at x 18 and 19 both show the frame colour, so the frame is at least two pixels
    // wide.
    EXPECT_EQ(CorEm(Janela.get(), QPoint(18, 16 + 11)), QColor(0x5F, 0x8E, 0xDE));
    EXPECT_EQ(CorEm(Janela.get(), QPoint(19, 16 + 11)), QColor(0x5F, 0x8E, 0xDE));

    // Clicked near its right end, far from the indicator, the box still toggles.
    QTest::mouseClick(marcador, Qt::LeftButton, {}, QPoint(325, 11));
    EXPECT_TRUE(marcador->isChecked());
    QTest::keyClick(marcador, Qt::Key_Space);
    EXPECT_FALSE(marcador->isChecked());
    // With the focus, the area that showed the label's colour turns to the focus colour.
    EXPECT_EQ(CorEm(Janela.get(), QPoint(18 + 330, 16 + 11)), QColor(0xFF, 0xFF, 0xD2)); // focused
}

// The keyboard goes from control to control in the order the window sets,
// never to a caption.
TEST_F(Rotulos, TabPassaDeControleEmControle)
{
    auto* som = new TVX_CheckBox(Janela.get());
    som->setGeometry(18, 16, 200, 22);
    auto* encerra = new TVX_CheckBox(Janela.get());
    encerra->setGeometry(300, 16, 200, 22);
    auto* hora = new TVX_HoraEdit(Janela.get());
    hora->setGeometry(600, 16, 48, 22);
    auto* velocidade = new TVX_ComboSelecao(Janela.get());
    velocidade->setGeometry(100, 60, 65, 22);
    auto* rodape = new TVX_TextEdit(Janela.get());
    rodape->setGeometry(130, 100, 400, 22);
    // The chain ends at Fora, so the Tab out of the text field is checked too.
    const QList<QWidget*> ordem = {som, encerra, hora, velocidade, rodape, Fora};
    for (qsizetype i = 1; i < ordem.size(); ++i)
        QWidget::setTabOrder(ordem[i - 1], ordem[i]);
    MostraJanela();
    // The focus is given as a Tab would give it. Each stop is read back from the application, so a
    // label taking the focus would show up in the list.
    som->setFocus(Qt::TabFocusReason);
    QList<QWidget*> visitados = {QApplication::focusWidget()};
    for (qsizetype i = 1; i < ordem.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visitados << QApplication::focusWidget();
    }
    EXPECT_EQ(visitados, ordem);
}

} // namespace
