/*
 * Checks that each text control of the main window keeps its text inside its text area, following
 * one of three rules: the text is shown whole at its own size, shrunk whole to the largest size
 * that fits, or cut with an ellipsis at its floor size. A table of cases drives the first test.
 * Each case resizes a named control, sets its caption, and measures what TextoExibido reports
 * using the control's font. The other tests check that the office name stays clear of the menu
 * icon at two window sizes, which panels have a bevel, and that the three history rows share one
 * size.
 */
#include "comum/AmbienteJanela.h"

#include <QFontMetrics>
#include <QFontMetricsF>

#include <cmath>

namespace {

// How a text must come out of its control.
enum class TEsperado
{
    Inteiro,   // whole, at the control's own size
    Encolhido, // whole, at the largest smaller size that fits
    Cortado,   // at its floor (three quarters of its size before the window is laid out), cut with "…"
};

struct TCaso
{
    const char* Controle;
    QString Texto;
    int Largura;
    TEsperado Esperado;
    QString Final = {}; // what a cut text still ends with
};

// Measures p_Texto in a copy of the font set to p_Pixels, so other sizes can be tried without
// touching the control. With PixelsFonte + 1 it shows that the chosen size is the largest one that
// fits.
int Largura(const QFont& p_Fonte, int p_Pixels, const QString& p_Texto)
{
    QFont fonte = p_Fonte;
    fonte.setPixelSize(p_Pixels);
    return QFontMetrics(fonte).horizontalAdvance(p_Texto);
}

// U+2026, the single-character ellipsis that every cut text must contain.
const QChar Reticencias(0x2026);

} // namespace

class TextoLegivel : public AmbienteJanela
{
protected:
    void SetUp() override
    {
        AmbienteJanela::SetUp();
        // Each test starts with a fresh main window. HistoricoEmUmSoTamanho drops it and opens
        // another only after its data and calls are in place.
        Janela = std::make_unique<TFrmPrincipal>();
    }
};

TEST_F(TextoLegivel, CadaControleEncolheOuCortaPelaSuaRegra)
{
    const QString nomeLongo = "Cartório do Registro Civil das Pessoas Naturais e Tabelionato de Notas e Protesto de Títulos da Comarca da Capital";
    const std::vector<TCaso> casos = {
        {"PnlNumeroSenha", "A-1", 514, TEsperado::Inteiro},
        {"PnlNumeroSenha", "P-123456", 200, TEsperado::Encolhido},
        {"PnlNumeroMesa", "1234567890", 60, TEsperado::Encolhido},
        {"LblUltSenha1", "F-999999", 90, TEsperado::Encolhido},
        {"LblLocal", " Mesa", 400, TEsperado::Inteiro},
        {"LblLocal", " Atendimento de Registro de Imóveis", 163, TEsperado::Cortado},
        {"LblUltMesa2", "Registro de Imóveis e Protesto 07", 257, TEsperado::Cortado, " 07"},
        {"lblpPreferencial3", "Preferencial Gestante e Idoso com Prioridade", 256, TEsperado::Encolhido},
        {"PnlPreferencial", "PREFERENCIAL", 200, TEsperado::Encolhido},
        {"Label3", "  Últimas chamadas", 2000, TEsperado::Inteiro},
        {"PnlHorario", "10:04:30 10:04:30 10:04:30", 264, TEsperado::Cortado},
        {"PnlNomeRozerero", nomeLongo, 800, TEsperado::Cortado},
    };
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(std::string(caso.Controle) + " \"" + caso.Texto.toStdString() + "\" "
                     + std::to_string(caso.Largura));
        auto* controle = Controle<TControleTexto>(caso.Controle);
        ASSERT_NE(controle, nullptr);
        // Only the width changes; the height is kept, so in the Cortado case the area's height can
        // still force the font below its floor.
        controle->resize(caso.Largura, controle->height());
        controle->SetCaption(caso.Texto);
        const TTextoAjustado exibido = controle->TextoExibido();
        const QFont fonte = controle->font();
        const int base = fonte.pixelSize();
        const int area = controle->AreaTexto().width();
        // This holds for every case: the text at its drawn size fits the text area, which can be
        // narrower than the control itself.
        EXPECT_LE(Largura(fonte, exibido.PixelsFonte, exibido.Texto), area) << "drawn past the edge";
        switch (caso.Esperado) {
        case TEsperado::Inteiro:
            EXPECT_EQ(exibido.PixelsFonte, base);
            EXPECT_EQ(exibido.Texto, caso.Texto);
            break;
        case TEsperado::Encolhido:
            EXPECT_EQ(exibido.Texto, caso.Texto); // never a character lost
            EXPECT_LT(exibido.PixelsFonte, base);
            // The shrink must stop at the largest size that fits: one pixel more must overflow the
            // area.
            EXPECT_GT(Largura(fonte, exibido.PixelsFonte + 1, caso.Texto), area) << "could be larger";
            break;
        case TEsperado::Cortado:
            // At its floor, or lower only as far as the box's height needs.
            EXPECT_EQ(controle->PixelsMinimos(), int(std::ceil(base * 0.75)));
            EXPECT_LE(exibido.PixelsFonte, controle->PixelsMinimos());
            // Going below the floor is allowed only when one pixel more would make the text's box
            // taller than the area.
            if (exibido.PixelsFonte < controle->PixelsMinimos()) {
                QFont maior = fonte;
                maior.setPixelSize(exibido.PixelsFonte + 1);
                EXPECT_GT(CaixaTexto(QFontMetricsF(maior), exibido.Texto).height(), controle->AreaTexto().height());
            }
            EXPECT_TRUE(exibido.Texto.contains(Reticencias)) << exibido.Texto.toStdString();
            EXPECT_LT(exibido.Texto.size(), caso.Texto.size());
            // What is left of the text is its start.
            EXPECT_TRUE(caso.Texto.trimmed().startsWith(exibido.Texto.left(exibido.Texto.indexOf(Reticencias)).trimmed()))
                << exibido.Texto.toStdString();
            // Only the LblUltMesa2 case sets Final: there the cut falls in the middle, and the
            // desk number " 07" must stay after the ellipsis.
            if (!caso.Final.isEmpty())
                EXPECT_TRUE(exibido.Texto.endsWith(Reticencias + caso.Final)) << exibido.Texto.toStdString();
            break;
        }
    }
}

TEST_F(TextoLegivel, NomeDoCartorioNaoPassaSobOIconeDoMenu)
{
    Janela->show();
    for (const QSize tamanho : {QSize(800, 600), QSize(1920, 1080)}) {
        Janela->resize(tamanho);
        QCoreApplication::processEvents();
        auto* nome = Controle<TPanel>("PnlNomeRozerero");
        auto* icone = Controle<QLabel>("ImgMenuCadastro");
        ASSERT_TRUE(nome && icone);
        // Eighty 'W's overflow at both sizes, so the area's bounds are what gets checked, not the
        // text's own width.
        nome->SetCaption(QString(80, 'W'));
        const QRect area = nome->AreaTexto();
        EXPECT_LE(area.right(), icone->geometry().left()) << tamanho.width();
        // The area's left edge must sit at least as far in as the icon's left edge is from the
        // panel's right end, so the text is centred between equal margins.
        EXPECT_GE(area.left(), nome->width() - icone->geometry().left()) << "centred";
    }
}

// Only the panels the layout marks "no bevel" have none.
TEST_F(TextoLegivel, PaineisDoHistoricoComBorda)
{
    for (const char* nome : {"Panel6", "Panel4", "PnlSenhaChamadas", "PnlNomeRozerero"})
        EXPECT_EQ(Painel(nome)->frameShape(), QFrame::Panel) << nome;
    for (const char* nome : {"Panel5", "PnlNumeroSenha", "PnlData"})
        EXPECT_EQ(Painel(nome)->frameShape(), QFrame::NoFrame) << nome;
}

// The three rows of the history show their desks at one size: the smallest
// any of them needs, here the long location's.
TEST_F(TextoLegivel, HistoricoEmUmSoTamanho)
{
    // Gives desk 2 a long location, so the row showing it needs the smallest size of the three.
    Conexao->Executa("UPDATE ATEND_TERMINAL SET LOCAL_ATEND = 'Registro de Imóveis e Protesto de Títulos' "
                     "WHERE CODATEND_TERM = 2");
    Janela.reset();
    Chama(1, "A", 1, 1, 1);
    Chama(2, "B", 2, 1, 2);
    Chama(3, "C", 3, 1, 1);
    AbreJanela();
    const char* const mesas[] = {"LblUltMesa1", "LblUltMesa2", "LblUltMesa3"};
    // Waits up to 15 s for the first and third rows to fill before any size is read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Texto(mesas[0]).isEmpty() && !Texto(mesas[2]).isEmpty(); }, 15000));
    Janela->ParaExibicao();
    // The first row's size is the reference that the other rows must match.
    const int tamanho = Controle<TLabel>(mesas[0])->TextoExibido().PixelsFonte;
    for (const char* nome : mesas)
        EXPECT_EQ(Controle<TLabel>(nome)->TextoExibido().PixelsFonte, tamanho) << nome;
    // "Mesa 01" alone would keep the label's own size.
    EXPECT_LT(tamanho, Controle<TLabel>(mesas[0])->font().pixelSize());
}
