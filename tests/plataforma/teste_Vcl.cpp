#include "platform/Vcl.h"

#include <QWidget>
#include <gtest/gtest.h>

TEST(Vcl, CorArmazenadaEmAzulVerdeVermelho)
{
    EXPECT_EQ(CorBGR(16727614), QColor(0x3E, 0x3E, 0xFF));
    EXPECT_EQ(CorBGR(9455636), QColor(0x14, 0x48, 0x90));
    EXPECT_EQ(CorBGR(65535), QColor(0xFF, 0xFF, 0x00));
}

TEST(Vcl, FonteEmPontosInteiros)
{
    QWidget controle;
    DefineFonte(&controle, "Arial", 200, true, Qt::white);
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

    RealinhaFilhos(&janela);
    RealinhaFilhos(meio);
    RealinhaFilhos(rodape);
    EXPECT_EQ(topo->geometry(), QRect(0, 0, 784, 39));
    EXPECT_EQ(rodape->geometry(), QRect(0, 328, 784, 234));
    EXPECT_EQ(meio->geometry(), QRect(0, 39, 784, 289));
    EXPECT_EQ(esquerda->geometry(), QRect(1, 1, 516, 287));
    EXPECT_EQ(hora->geometry(), QRect(1, 201, 782, 32));
    EXPECT_EQ(data->geometry(), QRect(1, 170, 782, 31));
}
