#include "untLayoutPainel.h"

#include "ALScrollingText.h"
#include "platform/Vcl.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The design reads well at 1080 lines; caps of 2.5 % of the screen's height
// are the least that reads from the back of a waiting room.
constexpr double LinhasDoDesenho = 1080.0;
constexpr double FracaoMaiusculaMinima = 0.025;
// The design's window height, which its boxes are given for.
constexpr double AlturaDoDesenho = 600.0;
// Room kept free between two texts side by side, as a part of the window's width.
constexpr double FracaoEspaco = 0.02;
// The ticket's block keeps at least this part of the width beside the desk's.
constexpr double FracaoMinimaSenha = 0.5;
// In portrait, the part of the room left for the two numbers that the ticket takes.
constexpr double FracaoSenhaRetrato = 0.55;
constexpr double FatorDataRetrato = 1.5;
// The banner's outline, as a part of its letters' pixel size, in the dark of
// the history's title: against the light band it stands at more than 3:1
// in both colours of the blink.
constexpr double ContornoFaixa = 0.06;
constexpr int CorContornoFaixa = 5386535; // #273152
// The widest ticket a day gives (four digits), and every accent and
// descender a text of the history may have: the history is sized for them,
// not for the calls it shows now.
const QString SenhaMaisLarga = "W-8888";
const QString MarcaPreferencial = "Preferencial";
const QString SondaAltura = QStringLiteral("ÁÂÃÇÉÊÍÓÔÕÚgjpqy()/|");
// Texts as tall as any date and any time of day.
const QString DataAmostra = "30/12/2088";
const QString HorarioAmostra = "23:59:58";

// The part of a control's box that its parent shows.
void RecortaNoPai(QWidget* p_Controle)
{
    p_Controle->setGeometry(p_Controle->geometry() & p_Controle->parentWidget()->rect());
}

int Moldura(const QWidget* p_Painel)
{
    return p_Painel->height() - p_Painel->contentsRect().height();
}

int Escala(int p_Valor, double p_Razao)
{
    return int(std::lrint(p_Valor * p_Razao));
}

// The height p_Texto needs in p_Controle at its floor (0 for no text).
int AlturaNoPiso(const TControleTexto* p_Controle, const QString& p_Texto)
{
    if (p_Texto.trimmed().isEmpty())
        return 0;
    return int(std::ceil(
        EspacoNecessario(p_Controle->font(), p_Texto, p_Controle->PixelsMinimos(), p_Controle->Regra()).height()));
}

// The largest size, up to the control's own, at which every sample fits
// p_Largura and any text of the history fits the row's height.
int TamanhoDaColuna(const TControleTexto* p_Controle, const QStringList& p_Amostras, int p_Largura, int p_Altura)
{
    TRegraAjuste regra = p_Controle->Regra();
    regra.TetoPixels = 0;
    TRegraAjuste inteira = regra;
    inteira.Ajuste = TAjusteTexto::Encolhe;
    int pixels = AjustaTexto(p_Controle->font(), SondaAltura, QSize(1 << 20, p_Altura), inteira).PixelsFonte;
    for (const QString& amostra : p_Amostras)
        pixels = std::min(pixels,
                          AjustaTexto(p_Controle->font(), amostra, QSize(p_Largura, p_Altura), regra).PixelsFonte);
    return pixels;
}

// The widest of the samples at p_Pixels.
int LarguraMaior(const QFont& p_Fonte, int p_Pixels, const QStringList& p_Amostras)
{
    const QFontMetricsF medidas(FonteEmPixels(p_Fonte, p_Pixels));
    qreal maior = 0;
    for (const QString& amostra : p_Amostras)
        maior = std::max(maior, CaixaTexto(medidas, amostra).width());
    return int(std::ceil(maior));
}

// Whether the control's text shows at the size its column was given (a
// longer text than the column was sized for does not).
bool CabeNaColuna(const TControleTexto* p_Controle)
{
    TRegraAjuste regra = p_Controle->Regra();
    const int teto = regra.TetoPixels;
    if (teto <= 0 || p_Controle->Caption().isEmpty())
        return true;
    regra.TetoPixels = 0;
    return AjustaTexto(p_Controle->font(), p_Controle->Caption(), p_Controle->AreaTexto().size(), regra).PixelsFonte
           >= teto;
}

} // namespace

TLayoutPainel::TLayoutPainel(const TControlesPainel& p_Controles) : FC(p_Controles)
{
    FAmostras[0] = {SenhaMaisLarga};
    FAmostras[1] = {MarcaPreferencial};
    // A longer location than any known, and the ticket that sizes the desk number.
    FLigacoes << QObject::connect(FC.Local, &TControleTexto::CaptionAlterado, FC.Local, [this] { LocalExibido(); });
    FLigacoes << QObject::connect(FC.NumeroSenha, &TControleTexto::CaptionAlterado, FC.NumeroSenha,
                                  [this] { LimitaMesa(); });
}

TLayoutPainel::~TLayoutPainel()
{
    for (const QMetaObject::Connection& ligacao : std::as_const(FLigacoes))
        QObject::disconnect(ligacao);
}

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
    FTamanho = p_Tamanho;
    FEspaco = int(std::lrint(p_Tamanho.width() * FracaoEspaco));
    // Air around the headers, the date, the clock and the two numbers; the
    // banner's letters outlined.
    for (TControleTexto* comFolga : std::initializer_list<TControleTexto*>{
             FC.NomeRozerero, FC.TituloSenha, FC.Local, FC.TituloChamadas, FC.Data, FC.Horario, FC.NumeroSenha,
             FC.NumeroMesa})
        comFolga->Folga = true;
    FC.Preferencial->Contorno = ContornoFaixa;
    FC.Preferencial->CorContorno = CorBGR(CorContornoFaixa);
    AjustaFontes(p_Tamanho);
    AjustaCaixas(p_Tamanho);
    AjustaRodape(p_Tamanho);
    AjustaLinhas();
    DimensionaHistorico();
    LimitaMesa();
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
    if (p_Tamanho.height() > p_Tamanho.width())
        AjustaRetrato(p_Tamanho);
    else
        AjustaPaisagem();
    // The headers' labels draw only where their panels show them; the
    // location's header has its panel's whole width (the same colour).
    RecortaNoPai(FC.TituloSenha);
    RecortaNoPai(FC.TituloChamadas);
    FC.Local->setGeometry(FC.CabecalhoLocal->contentsRect());
    for (QWidget* controle : std::initializer_list<QWidget*>{FC.NomeRozerero, FC.NumeroSenha, FC.NumeroMesa})
        controle->update();
}

QString TLayoutPainel::LocalMaisLongo() const
{
    QString maisLongo;
    qreal maior = -1;
    for (const QString& local : FLocais) {
        const qreal largura =
            EspacoNecessario(FC.Local->font(), local, FC.Local->PixelsMinimos(), FC.Local->Regra()).width();
        if (largura > maior) {
            maior = largura;
            maisLongo = local;
        }
    }
    return maisLongo;
}

int TLayoutPainel::AlturaLocal() const
{
    return AlturaNoPiso(FC.Local, LocalMaisLongo());
}

int TLayoutPainel::AlturaData() const
{
    return AlturaNoPiso(FC.Data, DataAmostra);
}

int TLayoutPainel::AlturaHorario() const
{
    return AlturaNoPiso(FC.Horario, HorarioAmostra);
}

void TLayoutPainel::AjustaPaisagem()
{
    DefineAlinhamento(FC.BlocoSenha, TAlign::alLeft);
    DefineAlinhamento(FC.BlocoMesa, TAlign::alClient);
    // The desk's block as wide as the longest location needs on two lines at
    // its floor (two pixels more for the line break hinting may move).
    if (const QString local = LocalMaisLongo(); !local.isEmpty()) {
        const int largura =
            int(std::ceil(EspacoNecessario(FC.Local->font(), local, FC.Local->PixelsMinimos(), FC.Local->Regra())
                              .width()))
            + 2 + Moldura(FC.BlocoMesa);
        const int meio = FC.Meio->contentsRect().width();
        const int livre = meio - FC.BlocoSenha->width();
        if (livre < largura) {
            const int senha = std::max(int(std::ceil(meio * FracaoMinimaSenha)), meio - largura);
            if (senha < FC.BlocoSenha->width()) {
                FC.BlocoSenha->resize(senha, FC.BlocoSenha->height());
                FC.NumeroSenha->resize(FC.BlocoSenha->contentsRect().width(), FC.NumeroSenha->height());
            }
        }
    }
    // The location, the date and the clock each with room for their floor and its air.
    FC.CabecalhoLocal->resize(FC.CabecalhoLocal->width(), std::max(FC.CabecalhoLocal->height(), AlturaLocal()));
    FC.Data->resize(FC.Data->width(), std::max(FC.Data->height(), AlturaData()));
    FC.Horario->resize(FC.Horario->width(), std::max(FC.Horario->height(), AlturaHorario()));
    RealinhaFilhos(FC.Meio);
    RealinhaFilhos(FC.BlocoSenha);
    RealinhaFilhos(FC.BlocoMesa);
}

void TLayoutPainel::AjustaRetrato(QSize p_Tamanho)
{
    // The design's strips at the size of the landscape screen this one reads
    // as, each with room for its text at the floor.
    const double razao = AlturaReferencia(p_Tamanho) / AlturaDoDesenho;
    const int cabecalho = Escala(58, razao);
    const int faixa = Escala(60, razao);
    const int local = std::max(Escala(58, razao), AlturaLocal());
    // Date and clock on strips half as tall again: the column is the screen's width.
    const int data = std::max(Escala(31, razao * FatorDataRetrato), AlturaData());
    const int horario = std::max(Escala(30, razao * FatorDataRetrato), AlturaHorario());
    const QRect meio = FC.Meio->contentsRect();
    const int molduras = Moldura(FC.BlocoSenha) + Moldura(FC.BlocoMesa);
    const int numeros = std::max(0, meio.height() - (cabecalho + faixa + local + data + horario + molduras));
    // The ticket's ink is at most its box's height less its air; between it
    // and the desk number stand the banner, the gap and the location:
    // together they outgrow the ticket's capitals.
    const double a = FracaoSenhaRetrato / (1 + 2 * FracaoFolga);
    const int vaoMinimo = int(std::ceil(2 * AlturaMaiusculaMinima(p_Tamanho)));
    const int vao = std::min(numeros / 2, std::max(vaoMinimo, int(std::ceil((a * numeros - faixa - local) / (1 + a)))));
    const int senha = int(std::floor(FracaoSenhaRetrato * (numeros - vao)));
    const int mesa = numeros - vao - senha;
    FC.CabecalhoSenha->resize(meio.width(), cabecalho);
    FC.Preferencial->resize(meio.width(), faixa);
    // Placed here, not by alignment: the next rescale then finds them where it
    // put them, as the landscape layout expects.
    DefineAlinhamento(FC.BlocoSenha, TAlign::alNone);
    DefineAlinhamento(FC.BlocoMesa, TAlign::alNone);
    FC.BlocoSenha->setGeometry(meio.left(), meio.top(), meio.width(),
                               cabecalho + senha + faixa + Moldura(FC.BlocoSenha));
    FC.NumeroSenha->resize(FC.BlocoSenha->contentsRect().width(), senha);
    FC.CabecalhoLocal->resize(meio.width(), local);
    FC.Data->resize(meio.width(), data);
    FC.Horario->resize(meio.width(), horario);
    const int alturaMesa = local + mesa + data + horario + Moldura(FC.BlocoMesa);
    FC.BlocoMesa->setGeometry(meio.left(), meio.bottom() + 1 - alturaMesa, meio.width(), alturaMesa);
    RealinhaFilhos(FC.BlocoSenha);
    RealinhaFilhos(FC.BlocoMesa);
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
        FCaixaPreferencial[n] = naLinha(FC.Preferenciais[n]);
        FCaixaMesa[n] = naLinha(FC.Mesas[n]);
    }
}

void TLayoutPainel::DimensionaHistorico()
{
    // One set of columns for the three rows, from the first row's design boxes.
    int altura = FAreaLinha[0].height();
    for (const QRect& area : FAreaLinha)
        altura = std::min(altura, area.height());
    const QRect senhaDesenho = FCaixaSenha[0], preferencialDesenho = FCaixaPreferencial[0];
    const QRect mesaDesenho = FCaixaMesa[0];
    // The ticket where the design puts it; the mark after the widest ticket.
    const int pixelsSenha = TamanhoDaColuna(FC.Senhas[0], FAmostras[0], senhaDesenho.width(), altura);
    const int fimSenha =
        senhaDesenho.left() + LarguraMaior(FC.Senhas[0]->font(), pixelsSenha, FAmostras[0]) + FEspaco;
    const QRect preferencial(std::max(preferencialDesenho.left(), fimSenha), 0, preferencialDesenho.width(), altura);
    int pixelsPreferencial = TamanhoDaColuna(FC.Preferenciais[0], FAmostras[1], preferencial.width(), altura);
    // The locations where the design puts them when the longest fits from
    // there at the size the design gives; else right after the mark.
    const int direita = mesaDesenho.right();
    const int pixelsMesaDesenho = TamanhoDaColuna(FC.Mesas[0], {}, 1 << 20, altura);
    int inicioMesa = 0, pixelsMesa = 0;
    auto colocaMesa = [&] {
        const int fimPreferencial = preferencial.left()
                                    + LarguraMaior(FC.Preferenciais[0]->font(), pixelsPreferencial, FAmostras[1])
                                    + FEspaco;
        inicioMesa = fimPreferencial;
        pixelsMesa = TamanhoDaColuna(FC.Mesas[0], FAmostras[2], direita + 1 - inicioMesa, altura);
        if (mesaDesenho.left() >= fimPreferencial) {
            const int noDesenho =
                TamanhoDaColuna(FC.Mesas[0], FAmostras[2], direita + 1 - mesaDesenho.left(), altura);
            if (noDesenho >= pixelsMesaDesenho) {
                inicioMesa = mesaDesenho.left();
                pixelsMesa = noDesenho;
            }
        }
    };
    colocaMesa();
    // Long locations that had to shrink: the mark no larger than they are,
    // which leaves them more room.
    if (pixelsMesa < pixelsPreferencial) {
        pixelsPreferencial = std::max(pixelsMesa, FC.Preferenciais[0]->PixelsMinimos());
        colocaMesa();
    }
    // One baseline per row, for any text: the tallest accent and the deepest
    // descender of the three columns, together, centred in the row.
    qreal acima = 0, abaixo = 0;
    for (const auto& [rotulo, pixels] : {std::pair{FC.Senhas[0], pixelsSenha},
                                         std::pair{FC.Preferenciais[0], pixelsPreferencial},
                                         std::pair{FC.Mesas[0], pixelsMesa}}) {
        const QRectF caixa = CaixaTexto(QFontMetricsF(FonteEmPixels(rotulo->font(), pixels)), SondaAltura);
        acima = std::max(acima, -caixa.top());
        abaixo = std::max(abaixo, caixa.bottom());
    }
    for (size_t i = 0; i < 3; ++i) {
        const QRect area = FAreaLinha[i];
        const int base = area.top() + int(std::floor((area.height() - (acima + abaixo)) / 2 + acima));
        auto coloca = [&](TLabel* p_Rotulo, int p_Esquerda, int p_Largura, int p_Pixels) {
            p_Rotulo->setGeometry(p_Esquerda, area.top(), p_Largura, area.height());
            p_Rotulo->DefineInicioPreferido(-1);
            p_Rotulo->DefineTetoFonte(p_Pixels);
            p_Rotulo->DefineLinhaBase(base - area.top());
        };
        coloca(FC.Senhas[i], senhaDesenho.left(), senhaDesenho.width(), pixelsSenha);
        coloca(FC.Preferenciais[i], preferencial.left(), preferencial.width(), pixelsPreferencial);
        coloca(FC.Mesas[i], inicioMesa, direita + 1 - inicioMesa, pixelsMesa);
    }
}

void TLayoutPainel::AjustaHistorico()
{
    if (!FAplicado)
        return; // the design boxes are not known yet
    // A text wider than its column was sized for joins the samples, and the
    // history is sized again; otherwise the rows stay as they are.
    bool novo = false;
    for (size_t i = 0; i < 3; ++i) {
        const std::array<TLabel*, 3> rotulos = {FC.Senhas[i], FC.Preferenciais[i], FC.Mesas[i]};
        for (size_t coluna = 0; coluna < 3; ++coluna)
            if (!CabeNaColuna(rotulos[coluna]) && !FAmostras[coluna].contains(rotulos[coluna]->Caption())) {
                FAmostras[coluna] << rotulos[coluna]->Caption();
                novo = true;
            }
    }
    if (novo)
        DimensionaHistorico();
}

void TLayoutPainel::DefineTerminais(const QList<TTerminalExibido>& p_Terminais)
{
    for (const TTerminalExibido& terminal : p_Terminais) {
        // As the poller writes them: the header " " + location, the history
        // location + " " + desk.
        if (!terminal.Local.isEmpty() && !FLocais.contains(" " + terminal.Local))
            FLocais << " " + terminal.Local;
        if (const QString mesa = terminal.Local + " " + terminal.NumeroMesa; !FAmostras[2].contains(mesa))
            FAmostras[2] << mesa;
    }
    if (!FAplicado)
        return;
    AjustaCaixas(FTamanho);
    DimensionaHistorico();
    LimitaMesa();
}

void TLayoutPainel::LocalExibido()
{
    const QString local = FC.Local->Caption();
    if (local.trimmed().isEmpty() || FLocais.contains(local))
        return;
    const QString antes = LocalMaisLongo();
    FLocais << local;
    if (FAplicado && LocalMaisLongo() != antes)
        AjustaCaixas(FTamanho);
}

void TLayoutPainel::LimitaMesa()
{
    if (!FAplicado)
        return;
    // The ticket stays the largest text: the desk number no larger than it.
    FC.NumeroMesa->DefineTetoFonte(FC.NumeroSenha->Caption().isEmpty() ? 0
                                                                        : FC.NumeroSenha->TextoExibido().PixelsFonte);
}

QPoint TLayoutPainel::PontoDeRepouso() const
{
    const QWidget* janela = FC.NomeRozerero->window();
    const QRect tela = janela->rect();
    QList<QRect> comDica;
    for (const QWidget* controle : janela->findChildren<QWidget*>())
        if (!controle->toolTip().isEmpty() && controle->isVisibleTo(janela))
            comDica << QRect(controle->mapTo(janela, QPoint()), controle->size());
    // The bottom right corner first: the pointer's arrow falls off the screen.
    for (const QPoint canto : {tela.bottomRight(), tela.bottomLeft(), tela.topLeft(), tela.topRight()})
        if (std::none_of(comDica.begin(), comDica.end(), [&](const QRect& p_Caixa) { return p_Caixa.contains(canto); }))
            return canto;
    return tela.bottomRight();
}
