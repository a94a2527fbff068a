/*
 * Tests for the scrolling marquee: the fade colour function, the strip's width and how laps wrap
 * in both directions, the frame the control paints, and when its timer runs. Helpers build a
 * marquee, compose a reference frame on their own through a keyed-transparency path, render the
 * control through its paint event, and compare pictures pixel by pixel with alpha masked off. Each
 * painting test sets up a control, moves Position or calls Avanca, and checks the painted frame
 * against the reference or against fixed colours.
 */
#include "display/ALScrollingText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

#include <climits>
#include <functional>

namespace {

// Collects the RGB colours found anywhere down one column, so a test can ask whether a colour
// appears there without knowing where the text sits vertically.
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
    return rodape;
}

// The frame composed the way the control first did it, kept here as the
// reference its pictures must match: a back picture in the font colour with
// the fade columns; over it the strip, whose text is written in a key colour
// that is made transparent so that the back picture shows through it.
QImage QuadroDeReferencia(const TALScrollingText& p_Rodape)
{
    const QColor verde(0x00, 0x80, 0x00), vermelho(0xFF, 0x00, 0x00);
    // The max(1, …) keeps every image non-empty when the control has no width or height.
    const int largura = std::max(1, p_Rodape.width());
    const int altura = std::max(1, p_Rodape.height());
    QFont fonte = p_Rodape.font();
    // Without antialiasing every text pixel is exactly the key colour, so the equality test below
    // catches all of them; blended edge pixels would stay opaque.
    fonte.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics medidas(fonte);
    const QColor fundo = p_Rodape.BackgroundColor();
    const QColor tinta = p_Rodape.CorFonte();
    // The key is green unless the ink or background is that green, in which case it is red, so
    // keying never makes a real colour transparent.
    const QColor chave = (tinta == verde || fundo == verde) ? vermelho : verde;

    // The strip is the text's advance plus one control width of blank on each side, the same rule
    // LarguraFaixa shows for empty text (100 wide gives 200).
    QImage faixa(medidas.horizontalAdvance(p_Rodape.Text()) + 2 * largura, altura, QImage::Format_RGB32);
    faixa.fill(fundo);
    {
        QPainter pintor(&faixa);
        pintor.setFont(fonte);
        pintor.setPen(chave);
        int y = 0;
        // Top keeps y at 0, centre splits the difference, and bottom aligns the font's height to
        // the control's; for example, a 30 px control and a 20 px font height give a centre y of
        // 15 - 10 = 5, and the baseline goes at y + ascent.
        if (p_Rodape.Layout() == TTextLayout::tlCenter)
            y = altura / 2 - medidas.height() / 2;
        else if (p_Rodape.Layout() == TTextLayout::tlBottom)
            y = altura - medidas.height();
        pintor.drawText(largura, y + medidas.ascent(), p_Rodape.Text());
    }
    // Every pixel that matches the key becomes fully transparent (0) in the premultiplied copy,
    // and only those pixels do.
    QImage vazada = faixa.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < faixa.height(); ++y)
        for (int x = 0; x < faixa.width(); ++x)
            if ((faixa.pixel(x, y) & 0xFFFFFF) == (chave.rgb() & 0xFFFFFF))
                vazada.setPixel(x, y, 0);

    QImage fundoDoTexto(largura, altura, QImage::Format_ARGB32_Premultiplied);
    fundoDoTexto.fill(tinta);
    {
        QPainter pintor(&fundoDoTexto);
        // Column i from each edge gets fade index i + 1, so column 0 is the background and column
        // passos - 1 is the ink. With 0 steps nothing is drawn. When twice the fade exceeds the
        // width, a column keeps whichever line was drawn into it last.
        const int passos = p_Rodape.EdgeFadeWidth();
        for (int i = 0; i < passos; ++i) {
            pintor.setPen(TALScrollingText::CorDoDegrade(fundo, tinta, i + 1, passos));
            pintor.drawLine(i, 0, i, altura - 1);
            pintor.drawLine(largura - i - 1, 0, largura - i - 1, altura - 1);
        }
    }
    QImage quadro(largura, altura, QImage::Format_ARGB32_Premultiplied);
    QPainter pintor(&quadro);
    // Source copies the back picture as is into the uninitialised frame; SourceOver then lays the
    // strip on top, so the ink and fades show only through the keyed-out letters.
    pintor.setCompositionMode(QPainter::CompositionMode_Source);
    pintor.drawImage(0, 0, fundoDoTexto);
    pintor.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // With a width of 200 and Position -200, the strip's leading blank lies entirely off the left
    // side, so the text starts at x = 0.
    pintor.drawImage(p_Rodape.Position, 0, vazada);
    return quadro;
}

// What the control puts on the screen, through its paint event.
QImage QuadroPintado(TALScrollingText& p_Rodape)
{
    QImage quadro(p_Rodape.size(), QImage::Format_ARGB32_Premultiplied);
    quadro.fill(Qt::magenta); // would show where the paint leaves a gap
    // render delivers a paint event that draws into the image.
    p_Rodape.render(&quadro);
    return quadro;
}

// Empty when the two frames are equal; else where and how they differ.
std::string Diferenca(const QImage& p_Obtido, const QImage& p_Esperado)
{
    // The post-increment records the message only for the first differing pixel, while the total
    // goes on counting; the empty result lets EXPECT_EQ against "" print the description.
    if (p_Obtido.size() != p_Esperado.size())
        return "sizes differ";
    int diferentes = 0;
    std::string primeira;
    for (int y = 0; y < p_Obtido.height(); ++y)
        for (int x = 0; x < p_Obtido.width(); ++x)
            if ((p_Obtido.pixel(x, y) & 0xFFFFFF) != (p_Esperado.pixel(x, y) & 0xFFFFFF) && diferentes++ == 0)
                primeira = QString("first at (%1,%2): %3 instead of %4")
                               .arg(x)
                               .arg(y)
                               .arg(p_Obtido.pixel(x, y) & 0xFFFFFF, 6, 16, QChar('0'))
                               .arg(p_Esperado.pixel(x, y) & 0xFFFFFF, 6, 16, QChar('0'))
                               .toStdString();
    return diferentes == 0 ? std::string() : std::to_string(diferentes) + " pixels differ, " + primeira;
}

// Counts the pixels whose RGB equals the colour exactly, ignoring alpha.
int PixelsDaCor(const QImage& p_Quadro, const QColor& p_Cor)
{
    int quantos = 0;
    for (int y = 0; y < p_Quadro.height(); ++y)
        for (int x = 0; x < p_Quadro.width(); ++x)
            quantos += (p_Quadro.pixel(x, y) & 0xFFFFFF) == (p_Cor.rgb() & 0xFFFFFF);
    return quantos;
}

// A marquee of 200 × 30 with a text shorter than its height, so that the
// three layouts place it differently.
void Prepara(TALScrollingText& p_Rodape)
{
    p_Rodape.resize(200, 30);
    QFont fonte("DejaVu Sans");
    fonte.setPixelSize(17);
    p_Rodape.setFont(fonte);
    p_Rodape.SetBackgroundColor(Qt::white);
    p_Rodape.SetCorFonte(Qt::black);
    p_Rodape.SetText("Senha F-032, Guichê 7: atenção!");
}

} // namespace

TEST(Rodape, CorDoDegrade)
{
    // The fraction is (index - 1) / (steps - 1): index 1 gives the first colour, index steps gives
    // the second, and index 8 of 15 gives 0.5 of the way.
    const QColor a(255, 255, 255), b(0, 0, 0);
    EXPECT_EQ(TALScrollingText::CorDoDegrade(a, b, 1, 15), a);
    EXPECT_EQ(TALScrollingText::CorDoDegrade(a, b, 15, 15), b);
    EXPECT_EQ(TALScrollingText::CorDoDegrade(a, b, 8, 15), QColor(127, 127, 127)); // 255 - 127.5, rounded away
    // At index 2 of 4 the fraction is 1/3: 10 + 30/3 = 20, 20 stays 20, and 30 - 30/3 = 20.
    EXPECT_EQ(TALScrollingText::CorDoDegrade(QColor(10, 20, 30), QColor(40, 20, 0), 2, 4), QColor(20, 20, 20));
    // With a single step, index 1 yields the first colour.
    EXPECT_EQ(TALScrollingText::CorDoDegrade(a, b, 1, 1), a);
    // An index outside 1..steps throws ERangeError, and the message names the upper limit.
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
    // Right to left starts at 0, with the leading blank filling the control.
    rodape.SetTextDirection(TTextDirection::tdRightToLeft);
    EXPECT_EQ(rodape.Position, 0);
    rodape.SetPixelJump(7);
    int voltas = 0, anterior = 0;
    // Each step moves 7 px left. Once a step reaches the end (100 - faixa), Position jumps back to
    // 0, and that rise counts as a lap.
    for (int i = 0; i < 200; ++i) {
        rodape.Avanca();
        if (rodape.Position > anterior)
            ++voltas;
        EXPECT_TRUE(rodape.Position == 0 || rodape.Position > 100 - faixa);
        anterior = rodape.Position;
    }
    // A lap takes ceil((faixa - 100) / 7) steps, and the + 6 makes the division round up: for
    // faixa 241, (141 + 6) / 7 = 21 steps, giving 200 / 21 = 9 laps.
    EXPECT_EQ(voltas, 200 / ((faixa - 100 + 6) / 7));
    // A new text keeps the position.
    rodape.Position = -50;
    rodape.SetText("Outro");
    EXPECT_EQ(rodape.Position, -50);
    // Disabled: no movement.
    rodape.SetEnabled(false);
    rodape.Avanca();
    EXPECT_EQ(rodape.Position, -50);
}

TEST(Rodape, DaEsquerdaParaADireita)
{
    TALScrollingText rodape(nullptr, "rodape");
    rodape.resize(100, 20);
    rodape.SetText("abc");
    rodape.SetTextDirection(TTextDirection::tdRightToLeft);
    // Left to right starts with the strip's right edge on the control's right edge, at width -
    // faixa.
    rodape.SetTextDirection(TTextDirection::tdLeftToRight);
    EXPECT_EQ(rodape.Position, 100 - rodape.LarguraFaixa());
    // One step right from -1 reaches 0, and that wraps back to the start.
    rodape.Position = -1;
    rodape.Avanca();
    EXPECT_EQ(rodape.Position, 100 - rodape.LarguraFaixa());
}

TEST(Rodape, QuadroComDegradeNasBordas)
{
    const auto rodape = Marquee(Qt::black);
    const QImage quadro = rodape->Quadro();
    // Column 0 takes fade index 1, the background. Column 7 takes index 8 of 15, which is half way
    // (0x7F). Column 192 mirrors column 7.
    EXPECT_EQ(CoresDaColuna(quadro, 0), (QSet<QRgb>{0xFFFFFF}));              // step 1: the background
    EXPECT_TRUE(CoresDaColuna(quadro, 7).contains(0x7F7F7F));                 // half way
    EXPECT_TRUE(CoresDaColuna(quadro, 100).contains(0x000000));               // the font colour
    EXPECT_TRUE(CoresDaColuna(quadro, 199 - 7).contains(0x7F7F7F));           // and the same at the right
    EXPECT_FALSE(CoresDaColuna(quadro, 100).contains(0x008000));              // no key colour shows
}

TEST(Rodape, TextoVerdeAparece)
{
    // With green ink the key becomes red, so the green text is kept and no red appears.
    const auto rodape = Marquee(QColor(0x00, 0x80, 0x00));
    const auto cores = CoresDaColuna(rodape->Quadro(), 100);
    EXPECT_TRUE(cores.contains(0x008000));
    EXPECT_FALSE(cores.contains(0xFF0000));
}

TEST(Rodape, SemDegrade)
{
    const auto rodape = Marquee(Qt::black, 0);
    // With no fade, even column 0 carries the ink colour.
    EXPECT_TRUE(CoresDaColuna(rodape->Quadro(), 0).contains(0x000000));
}

TEST(Rodape, QuadroIgualAoDaComposicaoOriginal)
{
    struct Cores { QColor fundo, fonte; };
    const Cores paletas[] = {{Qt::white, Qt::black}, {QColor(0, 0, 0x80), QColor(0xFF, 0xFF, 0)},
                             {Qt::white, QColor(0x00, 0x80, 0x00)}};
    const TTextLayout layouts[] = {TTextLayout::tlTop, TTextLayout::tlCenter, TTextLayout::tlBottom};
    const TTextDirection direcoes[] = {TTextDirection::tdRightToLeft, TTextDirection::tdLeftToRight};
    const int degrades[] = {15, 0, 1, 120}; // 120: the two fades overlap in the middle
    for (const Cores& cores : paletas)
        for (const TTextLayout layout : layouts)
            for (const TTextDirection direcao : direcoes)
                for (const int degrade : degrades) {
                    TALScrollingText rodape(nullptr, "rodape");
                    Prepara(rodape);
                    rodape.SetBackgroundColor(cores.fundo);
                    rodape.SetCorFonte(cores.fonte);
                    rodape.SetLayout(layout);
                    rodape.SetEdgeFadeWidth(degrade);
                    rodape.SetTextDirection(direcao);
                    // fim is the leftmost position, where the strip's right edge meets the
                    // control's right edge; it is negative.
                    const int fim = rodape.width() - rodape.LarguraFaixa();
                    // A whole lap in uneven steps, then the text across each edge.
                    rodape.SetPixelJump(-fim / 9 + 1);
                    std::vector<int> posicoes;
                    for (int i = 0; i < 11; ++i) {
                        posicoes.push_back(rodape.Position);
                        rodape.Avanca();
                    }
                    // At -8 the text begins at x = 192 and crosses the right fade. At -207 it
                    // begins 7 px left of the control. At fim + 12 the text ends at x = 12.
                    posicoes.insert(posicoes.end(), {-8, -200 - 7, fim + 12});
                    // anterior starts as a null image, so the first frame always differs from it.
                    QImage anterior;
                    for (const int posicao : posicoes) {
                        rodape.Position = posicao;
                        const QImage quadro = QuadroPintado(rodape);
                        EXPECT_EQ(Diferenca(quadro, QuadroDeReferencia(rodape)), "")
                            << "fade " << degrade << ", layout " << int(layout) << ", direction " << int(direcao)
                            << ", font " << cores.fonte.name().toStdString() << ", position " << posicao;
                        // Each step shows the text elsewhere: the comparison is
                        // of a moving text, not of one frame again and again.
                        EXPECT_NE(quadro, anterior) << "position " << posicao;
                        anterior = quadro;
                    }
                }
}

TEST(Rodape, VelocidadeZeroOuNegativaParaOTexto)
{
    const int velocidades[] = {0, -1, INT_MIN, 1, 33, INT_MAX};
    for (const int velocidade : velocidades) {
        SCOPED_TRACE(velocidade);
        TALScrollingText rodape(nullptr, "rodape");
        Prepara(rodape);
        rodape.SetTextDirection(TTextDirection::tdRightToLeft);
        rodape.show();
        rodape.SetSpeed(velocidade);
        EXPECT_EQ(rodape.Speed(), velocidade);
        // A positive speed scrolls at the default jump of one pixel per step.
        if (velocidade > 0) {
            EXPECT_TRUE(rodape.Rolando());
            const int antes = rodape.Position;
            rodape.Avanca();
            EXPECT_EQ(rodape.Position, antes - 1);
            continue;
        }
        // No timer, and the text stands still from its first character on.
        EXPECT_FALSE(rodape.Rolando());
        // -width puts the leading blank just off the left side, so the text's first character
        // stands at x = 0.
        EXPECT_EQ(rodape.Position, -200);
        const QImage parado = rodape.Quadro();
        EXPECT_EQ(Diferenca(parado, QuadroDeReferencia(rodape)), "");
        EXPECT_GT(PixelsDaCor(parado.copy(15, 0, 60, 30), Qt::black), 20); // the text shows at the left
        for (int i = 0; i < 5; ++i)
            rodape.Avanca();
        EXPECT_EQ(rodape.Position, -200);
        EXPECT_EQ(Diferenca(rodape.Quadro(), parado), "");
        // It stays so through a new text, a new width and being enabled again.
        rodape.SetText("Outro aviso");
        // After the resize, the standing position follows the new width, -300, so the text still
        // starts at the left edge.
        rodape.resize(300, 30);
        rodape.SetEnabled(false);
        rodape.SetEnabled(true);
        EXPECT_FALSE(rodape.Rolando());
        EXPECT_EQ(rodape.Position, -300);
        // A real speed scrolls again, from there.
        rodape.SetSpeed(30);
        EXPECT_TRUE(rodape.Rolando());
        rodape.Avanca();
        // Scrolling resumes from -300, one pixel per step.
        EXPECT_EQ(rodape.Position, -301);
    }
}

TEST(Rodape, PassoZeroOuNegativoValeUm)
{
    struct Caso { int passo; int efetivo; };
    const Caso casos[] = {{0, 1}, {-1, 1}, {INT_MIN, 1}, {1, 1}, {33, 33}, {INT_MAX, INT_MAX}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.passo);
        TALScrollingText rodape(nullptr, "rodape");
        Prepara(rodape);
        rodape.SetPixelJump(c.passo);
        EXPECT_EQ(rodape.PixelJump(), c.efetivo);
        // qint64 keeps -250 ± INT_MAX from overflowing in the expected values.
        const qint64 fim = rodape.width() - rodape.LarguraFaixa();
        for (const TTextDirection direcao : {TTextDirection::tdRightToLeft, TTextDirection::tdLeftToRight}) {
            rodape.SetTextDirection(direcao);
            const bool paraEsquerda = direcao == TTextDirection::tdRightToLeft;
            rodape.Position = -250;
            rodape.Avanca();
            const qint64 seguinte = paraEsquerda ? -250 - qint64(c.efetivo) : -250 + qint64(c.efetivo);
            // Leftward, any step reaching fim or beyond wraps to 0; rightward, any step reaching 0
            // or beyond wraps to fim. For example, a rightward INT_MAX step from -250 gives fim.
            const qint64 esperada = paraEsquerda ? (seguinte <= fim ? 0 : seguinte) : (seguinte >= 0 ? fim : seguinte);
            EXPECT_EQ(rodape.Position, esperada);
            // Never out of the strip, so never a bar of the font colour.
            for (int i = 0; i < 60; ++i) {
                rodape.Avanca();
                // The invariant fim ≤ Position ≤ 0 holds for every jump size, so the strip always
                // covers the control.
                ASSERT_GE(rodape.Position, fim);
                ASSERT_LE(rodape.Position, 0);
            }
            EXPECT_EQ(Diferenca(rodape.Quadro(), QuadroDeReferencia(rodape)), "");
        }
    }
}

TEST(Rodape, TimerSoCorreComAlgoParaRolar)
{
    struct Caso {
        const char* nome;
        std::function<void(TALScrollingText&, QWidget&)> desliga, religa;
    };
    const Caso casos[] = {
        {"disabled", [](auto& r, auto&) { r.SetEnabled(false); }, [](auto& r, auto&) { r.SetEnabled(true); }},
        {"hidden", [](auto& r, auto&) { r.SetVisible(false); }, [](auto& r, auto&) { r.SetVisible(true); }},
        {"window hidden", [](auto&, auto& j) { j.hide(); }, [](auto&, auto& j) { j.show(); }},
        {"empty text", [](auto& r, auto&) { r.SetText(""); }, [](auto& r, auto&) { r.SetText("Aviso"); }},
        {"speed 0", [](auto& r, auto&) { r.SetSpeed(0); }, [](auto& r, auto&) { r.SetSpeed(30); }},
        {"speed -30", [](auto& r, auto&) { r.SetSpeed(-30); }, [](auto& r, auto&) { r.SetSpeed(5); }},
        {"no width", [](auto& r, auto&) { r.resize(0, 30); }, [](auto& r, auto&) { r.resize(200, 30); }},
        {"no height", [](auto& r, auto&) { r.resize(200, 0); }, [](auto& r, auto&) { r.resize(200, 30); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QWidget janela;
        // The parent window owns the control and deletes it with itself at the end of each
        // iteration.
        auto* rodape = new TALScrollingText(&janela, "rodape");
        Prepara(*rodape);
        EXPECT_FALSE(rodape->Rolando()); // not shown yet
        janela.show();
        ASSERT_TRUE(rodape->Rolando());
        c.desliga(*rodape, janela);
        EXPECT_FALSE(rodape->Rolando());
        c.religa(*rodape, janela);
        EXPECT_TRUE(rodape->Rolando());
    }
}

// Counts the paint events a widget gets.
class TContaPinturas : public QObject
{
public:
    int Pinturas = 0;
    bool eventFilter(QObject*, QEvent* p_Evento) override
    {
        // Adds one for each Paint event and returns false, so the widget still gets every event.
        Pinturas += p_Evento->type() == QEvent::Paint;
        return false;
    }
};

TEST(Rodape, PassoSoPedeAPintura)
{
    QWidget janela;
    auto* rodape = new TALScrollingText(&janela, "rodape");
    Prepara(*rodape);
    rodape->SetTextDirection(TTextDirection::tdRightToLeft);
    rodape->SetSpeed(INT_MAX); // the test drives the steps
    janela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
    // Events pending from showing the window are handled before the counter is installed.
    QCoreApplication::processEvents();
    TContaPinturas contador;
    rodape->installEventFilter(&contador);
    const int antes = rodape->Position;
    // Avanca changes Position at once but only schedules the repaint, which arrives later through
    // the event loop.
    rodape->Avanca();
    EXPECT_EQ(rodape->Position, antes - 1);
    EXPECT_EQ(contador.Pinturas, 0); // not painted within the step
    EXPECT_TRUE(QTest::qWaitFor([&] { return contador.Pinturas > 0; }, 5000));
}

TEST(Rodape, TimerMoveOTexto)
{
    TALScrollingText rodape(nullptr, "rodape");
    Prepara(rodape);
    // A speed of 5 with the control shown lets its own timer move Position.
    rodape.SetSpeed(5);
    rodape.show();
    const int inicio = rodape.Position;
    EXPECT_TRUE(QTest::qWaitFor([&] { return rodape.Position != inicio; }, 5000));
}
