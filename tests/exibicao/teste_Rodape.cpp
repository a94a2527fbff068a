#include "display/ALScrollingText.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

QSet<QRgb> CoresDaColuna(const QImage& p_Quadro, int p_X)
{
    QSet<QRgb> cores;
    for (int y = 0; y < p_Quadro.height(); ++y)
        cores.insert(p_Quadro.pixel(p_X, y) & 0xFFFFFF);
    return cores;
}

// A marquee whose text covers the whole control.
std::unique_ptr<TALScrollingText> Marquee(const QColor& p_Fonte, int p_Fade = 15)
{
    auto rodape = std::make_unique<TALScrollingText>(nullptr, "rodape");
    rodape->resize(200, 30);
    QFont fonte("DejaVu Sans");
    fonte.setPixelSize(26);
    fonte.setBold(true);
    rodape->setFont(fonte);
    rodape->SetBackgroundColor(Qt::white);
    rodape->SetCorFonte(p_Fonte);
    rodape->SetEdgeFadeWidth(p_Fade);
    rodape->SetText(QString(30, QChar(0x2588))); // full blocks: solid ink
    rodape->Position = -200;                      // the text starts at the control's left edge
    rodape->Compoe();
    return rodape;
}

} // namespace

TEST(Rodape, CorDoDegrade)
{
    const QColor a(255, 255, 255), b(0, 0, 0);
    EXPECT_EQ(TALScrollingText::CorDoDegrade(a, b, 1, 15), a);
    EXPECT_EQ(TALScrollingText::CorDoDegrade(a, b, 15, 15), b);
    EXPECT_EQ(TALScrollingText::CorDoDegrade(a, b, 8, 15), QColor(127, 127, 127)); // 255 - 127.5, rounded away
    EXPECT_EQ(TALScrollingText::CorDoDegrade(QColor(10, 20, 30), QColor(40, 20, 0), 2, 4), QColor(20, 20, 20));
    EXPECT_EQ(TALScrollingText::CorDoDegrade(a, b, 1, 1), a);
    try {
        TALScrollingText::CorDoDegrade(a, b, 16, 15);
        ADD_FAILURE() << "no range error";
    } catch (const ERangeError& e) {
        EXPECT_STREQ(e.what(), "ColorIndex can't be less than 1 or greater than 15");
    }
    EXPECT_THROW(TALScrollingText::CorDoDegrade(a, b, 0, 15), ERangeError);
}

TEST(Rodape, FaixaEVoltasDaDireitaParaAEsquerda)
{
    TALScrollingText rodape(nullptr, "rodape");
    rodape.resize(100, 20);
    rodape.SetText("");
    EXPECT_EQ(rodape.LarguraFaixa(), 200); // a blank of one width on each side of nothing
    rodape.SetText("Texto do rodape");
    const int faixa = rodape.LarguraFaixa();
    EXPECT_GT(faixa, 200);
    rodape.SetTextDirection(TTextDirection::tdRightToLeft);
    EXPECT_EQ(rodape.Position, 0);
    rodape.SetPixelJump(7);
    int voltas = 0, anterior = 0;
    for (int i = 0; i < 200; ++i) {
        rodape.Avanca();
        if (rodape.Position > anterior)
            ++voltas;
        EXPECT_TRUE(rodape.Position == 0 || rodape.Position > 100 - faixa);
        anterior = rodape.Position;
    }
    EXPECT_EQ(voltas, 200 / ((faixa - 100 + 6) / 7));
    // A new text keeps the position.
    rodape.Position = -50;
    rodape.SetText("Outro");
    EXPECT_EQ(rodape.Position, -50);
    // Disabled: no movement; step 0: no movement either.
    rodape.SetEnabled(false);
    rodape.Avanca();
    EXPECT_EQ(rodape.Position, -50);
    rodape.SetEnabled(true);
    rodape.SetPixelJump(0);
    rodape.Avanca();
    EXPECT_EQ(rodape.Position, -50);
}

TEST(Rodape, DaEsquerdaParaADireita)
{
    TALScrollingText rodape(nullptr, "rodape");
    rodape.resize(100, 20);
    rodape.SetText("abc");
    rodape.SetTextDirection(TTextDirection::tdRightToLeft);
    rodape.SetTextDirection(TTextDirection::tdLeftToRight);
    EXPECT_EQ(rodape.Position, 100 - rodape.LarguraFaixa());
    rodape.Position = -1;
    rodape.Avanca();
    EXPECT_EQ(rodape.Position, 100 - rodape.LarguraFaixa());
}

TEST(Rodape, QuadroComDegradeNasBordas)
{
    const auto rodape = Marquee(Qt::black);
    const QImage& quadro = rodape->Quadro();
    EXPECT_EQ(CoresDaColuna(quadro, 0), (QSet<QRgb>{0xFFFFFF}));              // step 1: the background
    EXPECT_TRUE(CoresDaColuna(quadro, 7).contains(0x7F7F7F));                 // half way
    EXPECT_TRUE(CoresDaColuna(quadro, 100).contains(0x000000));               // the font colour
    EXPECT_TRUE(CoresDaColuna(quadro, 199 - 7).contains(0x7F7F7F));           // and the same at the right
    EXPECT_FALSE(CoresDaColuna(quadro, 100).contains(0x008000));              // no key colour shows
}

TEST(Rodape, TextoVerdeUsaChaveVermelha)
{
    const auto rodape = Marquee(QColor(0x00, 0x80, 0x00));
    const auto cores = CoresDaColuna(rodape->Quadro(), 100);
    EXPECT_TRUE(cores.contains(0x008000));
    EXPECT_FALSE(cores.contains(0xFF0000));
}

TEST(Rodape, SemDegrade)
{
    const auto rodape = Marquee(Qt::black, 0);
    EXPECT_TRUE(CoresDaColuna(rodape->Quadro(), 0).contains(0x000000));
}
