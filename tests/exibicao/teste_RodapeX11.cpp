// The footer marquee on a real X screen (run by scripts/sob_xvfb.sh): what reaches
// its window, read back from the X server, is the frame the control draws.
#include "display/ALScrollingText.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

struct TCasoX
{
    const char* Nome;
    int Largura;
    int Degrade;
    TTextDirection Direcao;
    int TamanhoTexto; // characters of the message
    // Where the strip stands before the three steps the case takes.
    std::function<void(TALScrollingText&)> Posiciona;
};

QString Mensagem(int p_Caracteres)
{
    const QString frase = "Bem-vindos! Retire sua senha e aguarde. ";
    QString texto;
    while (texto.size() < p_Caracteres)
        texto += frase;
    return texto.left(p_Caracteres);
}

// The control's pixels as the X server holds them in its window.
QImage NaTela(TALScrollingText& p_Rodape)
{
    return QGuiApplication::primaryScreen()->grabWindow(p_Rodape.winId()).toImage().convertToFormat(
        QImage::Format_RGB32);
}

// The first pixel where the two pictures differ, or "" when none does.
std::string Diferenca(const QImage& p_Tela, const QImage& p_Quadro)
{
    if (p_Tela.size() != p_Quadro.size())
        return "size " + std::to_string(p_Tela.width()) + "x" + std::to_string(p_Tela.height());
    for (int y = 0; y < p_Tela.height(); ++y)
        for (int x = 0; x < p_Tela.width(); ++x)
            if ((p_Tela.pixel(x, y) ^ p_Quadro.pixel(x, y)) & 0xFFFFFF)
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
    return "";
}

struct TJanelaComRodape
{
    QWidget Janela;
    TALScrollingText* Rodape;

    explicit TJanelaComRodape(const TCasoX& p_Caso)
    {
        Janela.setGeometry(0, 0, p_Caso.Largura + 40, 120);
        Janela.setAutoFillBackground(true);
        Rodape = new TALScrollingText(&Janela, "rodape");
        Rodape->setGeometry(20, 80, p_Caso.Largura, 33);
        QFont fonte("Caladea");
        fonte.setPixelSize(30);
        fonte.setBold(true);
        Rodape->setFont(fonte);
        Rodape->SetBackgroundColor(QColor(0xF0, 0xF0, 0xF0));
        Rodape->SetCorFonte(QColor(0x10, 0x20, 0x80));
        Rodape->SetEdgeFadeWidth(p_Caso.Degrade);
        Rodape->SetTextDirection(p_Caso.Direcao);
        Rodape->SetText(Mensagem(p_Caso.TamanhoTexto));
        Rodape->SetSpeed(3600000); // the steps are the test's own
        Janela.show();
    }
    bool Exposta() { return QTest::qWaitForWindowExposed(&Janela); }
};

// The text's middle under the control.
void NoMeio(TALScrollingText& p_Rodape)
{
    p_Rodape.Position = -p_Rodape.LarguraFaixa() / 2 + p_Rodape.width() / 2;
}

const TCasoX CasosX[] = {
    {"right to left, fading edges", 600, 15, TTextDirection::tdRightToLeft, 60, NoMeio},
    {"left to right", 600, 15, TTextDirection::tdLeftToRight, 60, NoMeio},
    {"no fade", 600, 0, TTextDirection::tdRightToLeft, 60, NoMeio},
    {"fade wider than half the control", 20, 15, TTextDirection::tdRightToLeft, 60, NoMeio},
    {"the text coming in", 600, 15, TTextDirection::tdRightToLeft, 60,
     [](TALScrollingText& r) { r.Position = -r.width() / 2; }},
    {"strip not covering the control", 600, 15, TTextDirection::tdRightToLeft, 60,
     [](TALScrollingText& r) { r.Position = 100; }},
    {"strip wider than the X server keeps", 600, 15, TTextDirection::tdRightToLeft, 3000,
     NoMeio},
};

} // namespace

TEST(RodapeNoX, OQueChegaAJanelaEOQuadroDesenhado)
{
    if (QGuiApplication::platformName() != "xcb" || QGuiApplication::primaryScreen()->depth() != 24)
        GTEST_SKIP() << "Needs a 24-bit X screen (run through sob_xvfb.sh).";
    for (const TCasoX& caso : CasosX) {
        SCOPED_TRACE(caso.Nome);
        TJanelaComRodape janela(caso);
        ASSERT_TRUE(janela.Exposta());
        TALScrollingText& rodape = *janela.Rodape;
        // The first frame comes from the window's exposure alone.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Diferenca(NaTela(rodape), rodape.Quadro()).empty(); }, 5000))
            << Diferenca(NaTela(rodape), rodape.Quadro());
        EXPECT_TRUE(rodape.DesenhaNoX());
        caso.Posiciona(rodape);
        rodape.repaint();
        EXPECT_EQ(Diferenca(NaTela(rodape), rodape.Quadro()), "") << "before the steps";
        for (int passo = 0; passo < 3; ++passo)
            rodape.Avanca();
        EXPECT_EQ(Diferenca(NaTela(rodape), rodape.Quadro()), "");
    }
}

TEST(RodapeNoX, TextoNovoChegaAJanela)
{
    if (QGuiApplication::platformName() != "xcb" || QGuiApplication::primaryScreen()->depth() != 24)
        GTEST_SKIP() << "Needs a 24-bit X screen (run through sob_xvfb.sh).";
    TJanelaComRodape janela(CasosX[0]);
    ASSERT_TRUE(janela.Exposta());
    TALScrollingText& rodape = *janela.Rodape;
    rodape.Avanca();
    // A new message, a new colour: the strip kept on the server is replaced.
    rodape.SetText("Atendimento preferencial no guichê 3");
    rodape.SetCorFonte(QColor(0xC0, 0x10, 0x10));
    rodape.Position = -rodape.width() / 2;
    rodape.Avanca();
    EXPECT_EQ(Diferenca(NaTela(rodape), rodape.Quadro()), "");
}

// A screen whose windows keep their pixels in another layout is painted by
// Qt, as everywhere else: the picture is there all the same. On a 24-bit
// screen the case runs this program again on a 16-bit one.
TEST(RodapeNaTelaDe16Bits, PintadoPeloQt)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "Needs an X screen (run through sob_xvfb.sh).";
    if (QGuiApplication::primaryScreen()->depth() != 16) {
        QProcess filho;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert("TAVOR_XVFB_PROFUNDIDADE", "16");
        filho.setProcessEnvironment(ambiente);
        filho.setProcessChannelMode(QProcess::MergedChannels);
        filho.start(TAVOR_DIR_FONTE "/scripts/sob_xvfb.sh",
                    {QCoreApplication::applicationFilePath(), "--gtest_filter=RodapeNaTelaDe16Bits.*"});
        ASSERT_TRUE(filho.waitForFinished(60000));
        const QString saida = QString::fromUtf8(filho.readAll());
        EXPECT_EQ(filho.exitCode(), 0) << saida.toStdString();
        EXPECT_TRUE(saida.contains("[  PASSED  ] 1 test") && !saida.contains("SKIPPED")) << saida.toStdString();
        return;
    }
    TJanelaComRodape janela(CasosX[0]);
    ASSERT_TRUE(janela.Exposta());
    TALScrollingText& rodape = *janela.Rodape;
    const auto em16Bits = [](const QImage& p_Imagem) {
        return p_Imagem.convertToFormat(QImage::Format_RGB16).convertToFormat(QImage::Format_RGB32);
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Diferenca(NaTela(rodape), em16Bits(rodape.Quadro())).empty(); }, 5000))
        << Diferenca(NaTela(rodape), em16Bits(rodape.Quadro()));
    EXPECT_FALSE(rodape.DesenhaNoX());
    NoMeio(rodape);
    rodape.Avanca();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Diferenca(NaTela(rodape), em16Bits(rodape.Quadro())).empty(); }, 5000))
        << Diferenca(NaTela(rodape), em16Bits(rodape.Quadro()));
}
