#include "untLayoutPainel.h"

#include "ALScrollingText.h"
#include "platform/Vcl.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {

// The design reads well at 1080 lines; caps of 2.5 % of the screen's height
// are the least that reads from the back of a waiting room.
constexpr double LinhasDoDesenho = 1080.0;
constexpr double FracaoMaiusculaMinima = 0.025;
// Room kept free between two texts side by side, as a part of the window's width.
constexpr double FracaoEspaco = 0.02;

// The part of a control's box that its parent shows.
void RecortaNoPai(QWidget* p_Controle)
{
    p_Controle->setGeometry(p_Controle->geometry() & p_Controle->parentWidget()->rect());
}

} // namespace

double TLayoutPainel::AlturaReferencia(QSize p_Tamanho)
{
    return std::min(double(p_Tamanho.height()), p_Tamanho.width() * 9.0 / 16.0);
}

double TLayoutPainel::AlturaMaiusculaMinima(QSize p_Tamanho)
{
    return AlturaReferencia(p_Tamanho) * FracaoMaiusculaMinima;
}

double TLayoutPainel::Ampliacao(QSize p_Tamanho)
{
    return std::max(1.0, AlturaReferencia(p_Tamanho) / LinhasDoDesenho);
}

int TLayoutPainel::PixelsParaMaiuscula(const QFont& p_Fonte, double p_Altura)
{
    const double porPixel = QFontMetricsF(FonteEmPixels(p_Fonte, 100)).capHeight() / 100.0;
    int pixels = std::max(1, int(std::ceil(p_Altura / std::max(0.01, porPixel))));
    while (pixels > 1 && QFontMetricsF(FonteEmPixels(p_Fonte, pixels - 1)).capHeight() >= p_Altura)
        --pixels;
    while (QFontMetricsF(FonteEmPixels(p_Fonte, pixels)).capHeight() < p_Altura)
        ++pixels;
    return pixels;
}

void TLayoutPainel::Aplica(QSize p_Tamanho)
{
    FAplicado = true;
    FEspaco = int(std::lrint(p_Tamanho.width() * FracaoEspaco));
    AjustaFontes(p_Tamanho);
    AjustaCaixas(p_Tamanho);
    AjustaRodape(p_Tamanho);
    AjustaLinhas();
    AjustaHistorico();
}

void TLayoutPainel::AjustaFontes(QSize p_Tamanho)
{
    const double maiuscula = AlturaMaiusculaMinima(p_Tamanho);
    const double ampliacao = Ampliacao(p_Tamanho);
    // The texts of fixed size grow with a screen above 1080 lines; every
    // text that may be cut is cut only below the floor.
    for (TControleTexto* fixo : std::initializer_list<TControleTexto*>{
             FC.NomeRozerero, FC.TituloSenha, FC.Local, FC.TituloChamadas, FC.Data, FC.Horario}) {
        const int piso = PixelsParaMaiuscula(fixo->font(), maiuscula);
        const int alvo = std::max(int(std::lrint(fixo->font().pixelSize() * ampliacao)), piso);
        fixo->DefineLimitesFonte(alvo > fixo->font().pixelSize() ? alvo : 0, piso);
    }
    for (int i = 0; i < 3; ++i)
        for (TControleTexto* rotulo : std::initializer_list<TControleTexto*>{FC.Senhas[size_t(i)],
                                                                            FC.Preferenciais[size_t(i)],
                                                                            FC.Mesas[size_t(i)]})
            rotulo->DefineLimitesFonte(0, PixelsParaMaiuscula(rotulo->font(), maiuscula));
}

void TLayoutPainel::AjustaCaixas(QSize p_Tamanho)
{
    // The office name stays clear of the menu icon (a margin on both sides,
    // so that the name stays centred).
    FC.NomeRozerero->MargemHorizontal = FC.IconeMenu->width();
    // The ticket and the desk number never read as one: room on each side.
    const int margem = int(std::lrint(p_Tamanho.width() * FracaoEspaco));
    FC.NumeroSenha->MargemHorizontal = margem;
    FC.NumeroMesa->MargemHorizontal = margem;
    // The headers' labels draw only where their panels show them; the
    // location's header has its panel's whole width (the same colour).
    RecortaNoPai(FC.TituloSenha);
    RecortaNoPai(FC.TituloChamadas);
    FC.Local->setGeometry(FC.CabecalhoLocal->contentsRect());
    for (QWidget* controle : std::initializer_list<QWidget*>{FC.NomeRozerero, FC.NumeroSenha, FC.NumeroMesa})
        controle->update();
}

void TLayoutPainel::AjustaRodape(QSize p_Tamanho)
{
    // The footer never below the floor, and as tall as its line, so that no
    // accent leaves it.
    TALScrollingText* rodape = FC.Rodape;
    const int piso = PixelsParaMaiuscula(rodape->font(), AlturaMaiusculaMinima(p_Tamanho));
    if (rodape->font().pixelSize() < piso)
        DefineFontePontos(rodape, int(std::ceil(piso * 72.0 / 96.0)));
    const int altura = int(std::ceil(QFontMetricsF(rodape->font()).height()));
    if (rodape->height() < altura) {
        rodape->resize(rodape->width(), altura);
        RealinhaFilhos(FC.Chamadas);
    }
}

void TLayoutPainel::AjustaLinhas()
{
    // The three rows share what the header of the history and the footer leave.
    const int titulo = std::max(0, FC.TituloChamadas->geometry().bottom() + 1);
    const int livre = FC.Chamadas->contentsRect().height() - FC.Rodape->height() - titulo;
    const int linha = std::max(3, livre / 3);
    const int sobra = std::max(0, livre - 3 * linha);
    FC.Linhas[0]->resize(FC.Linhas[0]->width(), titulo + sobra + linha);
    FC.Linhas[1]->resize(FC.Linhas[1]->width(), linha);
    FC.Linhas[2]->resize(FC.Linhas[2]->width(), linha);
    RealinhaFilhos(FC.Chamadas);
    for (int i = 0; i < 3; ++i) {
        const auto n = size_t(i);
        // Rows with a bevel lose a pixel at each edge; the first row, without
        // one, keeps the same height.
        FAreaLinha[n] = i == 0 ? QRect(0, titulo + sobra + 1, FC.Linhas[0]->width(), linha - 2)
                               : FC.Linhas[n]->contentsRect();
        auto naLinha = [&](TLabel* p_Rotulo) {
            QRect caixa = p_Rotulo->geometry();
            caixa.setTop(FAreaLinha[n].top());
            caixa.setHeight(FAreaLinha[n].height());
            caixa &= QRect(FAreaLinha[n].left(), caixa.top(), FAreaLinha[n].width(), caixa.height());
            p_Rotulo->setGeometry(caixa);
            return caixa;
        };
        FCaixaSenha[n] = naLinha(FC.Senhas[n]);
        naLinha(FC.Preferenciais[n]);
        FCaixaMesa[n] = naLinha(FC.Mesas[n]);
    }
}

std::optional<int> TLayoutPainel::FimDoTexto(const TControleTexto* p_Controle)
{
    std::optional<int> fim;
    for (const TLinhaDesenhada& linha : p_Controle->LinhasDesenhadas()) {
        const QRectF caixa = CaixaTexto(QFontMetricsF(linha.Fonte), linha.Texto).translated(linha.Origem);
        const int direita = p_Controle->x() + int(std::ceil(caixa.right()));
        fim = std::max(fim.value_or(direita), direita);
    }
    return fim;
}

void TLayoutPainel::AjustaHistorico()
{
    if (!FAplicado)
        return; // the design boxes are not known yet
    auto lista = [](const std::array<TLabel*, 3>& p_Rotulos) {
        return QList<TControleTexto*>(p_Rotulos.begin(), p_Rotulos.end());
    };
    AjustaEmGrupo(lista(FC.Senhas));
    AjustaEmGrupo(lista(FC.Preferenciais));
    // A location takes the row from the end of the texts before it; it starts
    // where the design puts it when it fits from there.
    for (size_t i = 0; i < 3; ++i) {
        int inicio = FCaixaSenha[i].left();
        for (const TControleTexto* antes : {static_cast<TControleTexto*>(FC.Senhas[i]),
                                            static_cast<TControleTexto*>(FC.Preferenciais[i])})
            if (const std::optional<int> fim = FimDoTexto(antes))
                inicio = std::max(inicio, *fim + FEspaco);
        QRect caixa = FCaixaMesa[i];
        caixa.setLeft(std::clamp(inicio, FAreaLinha[i].left(), FCaixaMesa[i].left()));
        FC.Mesas[i]->setGeometry(caixa);
        FC.Mesas[i]->DefineInicioPreferido(FCaixaMesa[i].left() - caixa.left());
    }
    AjustaEmGrupo(lista(FC.Mesas));
    // One baseline per row: the row's ink, together, centred in the row.
    for (size_t i = 0; i < 3; ++i) {
        qreal acima = 0, abaixo = 0;
        const std::array<TLabel*, 3> rotulos = {FC.Senhas[i], FC.Preferenciais[i], FC.Mesas[i]};
        for (TLabel* rotulo : rotulos) {
            const TTextoAjustado exibido = rotulo->TextoExibido();
            if (exibido.Texto.isEmpty())
                continue;
            const QRectF caixa = CaixaTexto(QFontMetricsF(FonteEmPixels(rotulo->font(), exibido.PixelsFonte)), exibido.Texto);
            acima = std::max(acima, -caixa.top());
            abaixo = std::max(abaixo, caixa.bottom());
        }
        const QRect area = FAreaLinha[i];
        const int base = area.top() + int(std::floor((area.height() - (acima + abaixo)) / 2 + acima));
        for (TLabel* rotulo : rotulos)
            rotulo->DefineLinhaBase(base - rotulo->y());
    }
}
