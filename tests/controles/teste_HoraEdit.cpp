/*
 * Tests for the time field: its mask, and how typed or program-set text is padded and checked.
 * They cover how an invalid time is cleared with or without an error message, the optional QTime
 * accessors and the seconds format. They also cover what leaving by Tab does and where a click
 * puts the caret.
 */
#include "AmbienteControles.h"
#include "controls/untVX_HoraEdit.h"

#include <QLineEdit>

namespace {

class HoraEdit : public AmbienteControles
{
protected:
    void SetUp() override
    {
        AmbienteControles::SetUp();
        Hora = new TVX_HoraEdit(Janela.get());
        Hora->setObjectName("VX_HoraEdit_Teste");
        Hora->setGeometry(200, 10, 48, 22);
        // Created after the time field, so it follows it in the focus chain and takes the focus
        // when Tab leaves a valid time.
        Outro = new QLineEdit(Janela.get());
        Outro->setGeometry(300, 10, 100, 22);
    }

    TVX_HoraEdit* Hora = nullptr;
    QLineEdit* Outro = nullptr;
};

TEST_F(HoraEdit, ComoNasce)
{
    EXPECT_EQ(Hora->displayText(), "  :  ");
    EXPECT_TRUE(Hora->Vazia());
    EXPECT_EQ(Hora->FormatoHora(), TFormatoHora::fhHoraMin);
    ASSERT_TRUE(Hora->VX_Label());
    EXPECT_EQ(Hora->VX_Label()->text(), " Hora");
    EXPECT_EQ(Hora->VX_Label()->objectName(), "SubLabel");
    TVX_HoraEdit solto;
    EXPECT_EQ(solto.geometry(), QRect(85, 0, 48, 22));
}

// Keys typed into the field, then validated without a message.
TEST_F(HoraEdit, DigitadoEValidado)
{
    struct TCaso
    {
        QString Teclas;
        bool Valida;
        QString Texto; // displayed afterwards
    };
    // A digit then a colon is padded to two digits ('7:3' gives 07:03). Empty input, a lone colon
    // or letters alone leave an empty field that counts as valid. An hour past 23, minutes past
    // 59, a missing minute ('12') or a missing hour (':30') fail, and with no message asked the
    // field is cleared silently.
    const TCaso casos[] = {
        {"7:3", true, "07:03"},  {"0703", true, "07:03"}, {"9:5", true, "09:05"},    {"2359", true, "23:59"},
        {"", true, "  :  "},     {":", true, "  :  "},    {"ab:cd", true, "  :  "},  {"2410", false, "  :  "},
        {"2500", false, "  :  "}, {"12", false, "  :  "}, {"1260", false, "  :  "}, {":30", false, "  :  "},
    };
    for (const TCaso& caso : casos) {
        Hora->Limpa();
        // Typing starts at the first mask position, whatever the previous case left behind.
        Hora->setCursorPosition(0);
        Digita(Hora, caso.Teclas);
        EXPECT_EQ(Hora->HoraValida(false), caso.Valida) << caso.Teclas.toStdString();
        EXPECT_EQ(Hora->displayText(), caso.Texto) << caso.Teclas.toStdString();
    }
    EXPECT_TRUE(Relator->Mensagens().empty());
}

TEST_F(HoraEdit, TextoPostoPeloPrograma)
{
    const QPair<QString, QString> casos[] = {{"19:00", "19:00"}, {"9:5", "09:05"}, {"7:03", "07:03"}, {"", "  :  "}};
    for (const auto& [texto, esperado] : casos) {
        Hora->setText(texto);
        EXPECT_TRUE(Hora->HoraValida(false)) << texto.toStdString();
        EXPECT_EQ(Hora->displayText(), esperado) << texto.toStdString();
    }
}

TEST_F(HoraEdit, HoraInvalidaComMensagemLimpaOCampo)
{
    Hora->setText("25:00");
    // Asked with a message, the error is reported once with an error icon and an Ok button, and
    // the field is emptied as well.
    EXPECT_FALSE(Hora->HoraValida(true));
    EXPECT_TRUE(Hora->Vazia());
    ASSERT_EQ(Relator->Mensagens().size(), 1u);
    const TMensagem mensagem = Relator->Mensagens().front();
    EXPECT_EQ(mensagem.Texto, QString::fromUtf8("Hora inválida."));
    EXPECT_EQ(mensagem.Tipo, TIconeMensagem::Erro | TBotoesMensagem::Ok);

    Relator->Limpa();
    Hora->setText("24:10");
    EXPECT_FALSE(Hora->HoraValida(false));
    EXPECT_TRUE(Hora->Vazia());
    EXPECT_TRUE(Relator->Mensagens().empty());
}

TEST_F(HoraEdit, ValoresTipados)
{
    Hora->SetHora(QTime(7, 3));
    EXPECT_EQ(Hora->text(), "07:03");
    EXPECT_EQ(Hora->Hora(), QTime(7, 3));
    Hora->setText("7:5");
    EXPECT_EQ(Hora->Hora(), QTime(7, 5));
    // Hora() only parses: an invalid text yields no time but is not cleared, unlike with
    // HoraValida.
    Hora->setText("25:00");
    EXPECT_FALSE(Hora->Hora());
    EXPECT_FALSE(Hora->Vazia());
    Hora->SetHora(std::nullopt);
    EXPECT_TRUE(Hora->Vazia());
    EXPECT_FALSE(Hora->Hora());
}

TEST_F(HoraEdit, ComSegundos)
{
    Hora->setText("12:00");
    // Changing the format clears the field, so the seconds are typed into the new mask.
    Hora->SetFormatoHora(TFormatoHora::fhHrMinSeg);
    EXPECT_EQ(Hora->displayText(), "  :  :  "); // the format change clears the field
    Digita(Hora, "7:3:9");
    EXPECT_TRUE(Hora->HoraValida(false));
    EXPECT_EQ(Hora->text(), "07:03:09");
    // Seconds past 59 fail just as minutes past 59 do.
    Hora->setText("07:03:60");
    EXPECT_FALSE(Hora->HoraValida(false));
    EXPECT_TRUE(Hora->Vazia());
}

TEST_F(HoraEdit, SairComHoraInvalidaDevolveOFoco)
{
    MostraJanela();
    Foca(Hora);
    Digita(Hora, "2410");
    QTest::keyClick(Hora, Qt::Key_Tab);
    EXPECT_TRUE(Hora->Vazia());
    // The focus comes back only after the Tab has moved it, so the test waits for it; no message
    // is shown on the way.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Hora->hasFocus(); }, 2000));
    EXPECT_TRUE(Relator->Mensagens().empty());
}

TEST_F(HoraEdit, SairComHoraValidaEscreveAHoraInteira)
{
    MostraJanela();
    Foca(Hora);
    Digita(Hora, "7:5");
    QTest::keyClick(Hora, Qt::Key_Tab);
    EXPECT_TRUE(Outro->hasFocus());
    EXPECT_EQ(Hora->text(), "07:05");
    // After a short wait the focus is still on the next field: nothing queued pulls it back when
    // the time is valid.
    QTest::qWait(20);
    EXPECT_TRUE(Outro->hasFocus());
}

TEST_F(HoraEdit, CliqueNoCampoVazioLevaOCursorAoInicio)
{
    MostraJanela();
    // A click to the right of the empty mask puts the caret at the start, with nothing selected.
    QTest::mouseClick(Hora, Qt::LeftButton, {}, QPoint(40, 11));
    EXPECT_EQ(Hora->cursorPosition(), 0);
    EXPECT_FALSE(Hora->hasSelectedText());

    // With text in the field, the click position is kept.
    Hora->setText("12:34");
    QTest::mouseClick(Hora, Qt::LeftButton, {}, QPoint(40, 11));
    EXPECT_GT(Hora->cursorPosition(), 0);
}

} // namespace
