/*
 * Checks the helpers that give Qt widgets a VCL-like behaviour: colours stored as integers with
 * red in the low byte, font sizes converted between pixels and whole points, panels laid out by
 * their alignment inside a bevel, and a caption shrunk to fit its panel.
 */
#include "platform/Vcl.h"

#include <QImage>
#include <QWidget>

#include <algorithm>
#include <gtest/gtest.h>

TEST(Vcl, CorArmazenadaEmAzulVerdeVermelho)
{
    EXPECT_EQ(CorBGR(16727614), QColor(0x3E, 0x3E, 0xFF));
    EXPECT_EQ(CorBGR(9455636), QColor(0x14, 0x48, 0x90));
    // 65535 is 0x00FFFF: the low byte 0xFF is red, the next byte green and the top byte blue, so
    // it comes out yellow.
    EXPECT_EQ(CorBGR(65535), QColor(0xFF, 0xFF, 0x00));
}

TEST(Vcl, FonteEmPontosInteiros)
{
    QWidget controle;
    DefineFonte(&controle, "Arial", 200, true, Qt::white);
    // Points are three quarters of pixels: 200 px gives 150 pt, and 218 pt gives 218 × 4/3 ≈
    // 290.7, rounded to 291 px.
    EXPECT_EQ(FontePontos(&controle), 150);
    EXPECT_EQ(controle.font().pixelSize(), 200);
    DefineFontePontos(&controle, 218);
    EXPECT_EQ(controle.font().pixelSize(), 291);
}

TEST(Vcl, AlinhamentoComoNoDesenhista)
{
    // A bordered panel: children align inside its one-pixel bevel.
    QWidget janela;
    janela.resize(784, 562);
    auto* topo = new TPanel(&janela, "topo");
    topo->setGeometry(0, 0, 784, 39);
    DefineAlinhamento(topo, TAlign::alTop);
    auto* rodape = new TPanel(&janela, "rodape");
    rodape->setGeometry(0, 328, 784, 234);
    DefineAlinhamento(rodape, TAlign::alBottom);
    auto* meio = new TPanel(&janela, "meio");
    meio->setGeometry(0, 39, 500, 100);
    DefineAlinhamento(meio, TAlign::alClient);
    auto* esquerda = new TPanel(meio, "esquerda", false);
    esquerda->setGeometry(1, 1, 516, 50);
    DefineAlinhamento(esquerda, TAlign::alLeft);
    // Two bottoms: the one lower in the design stays at the very bottom.
    auto* data = new TPanel(rodape, "data", false);
    data->setGeometry(1, 170, 100, 31);
    DefineAlinhamento(data, TAlign::alBottom);
    auto* hora = new TPanel(rodape, "hora", false);
    hora->setGeometry(1, 201, 100, 32);
    DefineAlinhamento(hora, TAlign::alBottom);

    // The window is aligned first, so meio has its final size before its own children are laid out
    // inside it.
    RealinhaFilhos(&janela);
    RealinhaFilhos(meio);
    RealinhaFilhos(rodape);
    EXPECT_EQ(topo->geometry(), QRect(0, 0, 784, 39));
    EXPECT_EQ(rodape->geometry(), QRect(0, 328, 784, 234));
    // The client panel fills what the top and bottom panels leave: 328 − 39 = 289 high and the
    // whole 784 wide.
    EXPECT_EQ(meio->geometry(), QRect(0, 39, 784, 289));
    // esquerda keeps its design width and takes meio's height less the two bevel pixels: 289 − 2 =
    // 287.
    EXPECT_EQ(esquerda->geometry(), QRect(1, 1, 516, 287));
    // Inside rodape's 234-high bevel the lowest bottom panel ends at 233, so hora sits at 233 − 32
    // = 201 and data is stacked above it at 201 − 31 = 170; both span 784 − 2 = 782.
    EXPECT_EQ(hora->geometry(), QRect(1, 201, 782, 32));
    EXPECT_EQ(data->geometry(), QRect(1, 170, 782, 31));
}

TEST(Vcl, TextoLargoEncolheParaCaberNoPainel)
{
    // Bars in the text colour: their left and right ends show where ink is.
    auto tinta = [](TPanel& p_Painel) {
        const QImage imagem = p_Painel.grab().toImage();
        int esquerda = imagem.width(), direita = -1;
        for (int y = 0; y < imagem.height(); ++y)
            for (int x = 0; x < imagem.width(); ++x)
                if (imagem.pixelColor(x, y) == Qt::black) {
                    esquerda = std::min(esquerda, x);
                    direita = std::max(direita, x);
                }
        return std::pair{esquerda, direita};
    };
    TPanel painel(nullptr, "painel", false);
    painel.resize(200, 60);
    painel.SetCor(Qt::white);
    DefineFonte(&painel, "DejaVu Sans", 40, true, Qt::black);
    painel.SetCaption(QString(12, QChar(0x2588)));
    const auto [e1, d1] = tinta(painel);
    EXPECT_EQ(e1, 0);   // wider than the panel: cut at both edges
    EXPECT_EQ(d1, 199);
    painel.Ajuste = TAjusteTexto::Encolhe;
    const auto [e2, d2] = tinta(painel);
    EXPECT_GT(e2, 0);   // the whole text inside the panel
    EXPECT_LT(d2, 199);
    EXPECT_GT(d2 - e2, 150);
    // 40 px is 30 pt; shrinking changes only how the caption is drawn.
    EXPECT_EQ(FontePontos(&painel), 30); // the font itself is unchanged
}
