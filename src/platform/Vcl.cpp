/*
 * Gives Qt widgets a form-designer style of layout and text. Alignment is stored as a dynamic
 * property and applied by RealinhaFilhos, and whole point sizes become pixels at 96 per inch.
 * AjustaTexto finds the largest pixel size at which a text's ink, outline and air fit a box,
 * breaking it into two lines or eliding it below a floor when the rule allows. TControleTexto
 * turns its own settings into a TRegraAjuste, places the fitted lines and paints them.
 * AjustaEmGrupo caps several controls at the smallest size any of them needs, and TPanel realigns
 * its children on each resize.
 */
#include "Vcl.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// Dynamic property names under which a widget carries its alignment and its whole point size.
const char* const PropAlinhamento = "tavorAlign";
const char* const PropPontos = "tavorFontPoints";
}

void DefineAlinhamento(QWidget* p_Controle, TAlign p_Alinhamento)
{
    p_Controle->setProperty(PropAlinhamento, int(p_Alinhamento));
}

TAlign Alinhamento(const QWidget* p_Controle)
{
    const QVariant valor = p_Controle->property(PropAlinhamento);
    // A widget never given an alignment has no property and counts as alNone, so RealinhaFilhos
    // leaves it where it is.
    return valor.isValid() ? TAlign(valor.toInt()) : TAlign::alNone;
}

void RealinhaFilhos(QWidget* p_Pai)
{
    // One bucket per TAlign value, indexed by the enum's integer (alNone 0 to alClient 5);
    // top-level windows among the children are skipped.
    std::vector<QWidget*> filhos[6];
    for (QObject* objeto : p_Pai->children())
        if (auto* filho = qobject_cast<QWidget*>(objeto); filho && !filho->isWindow())
            filhos[int(Alinhamento(filho))].push_back(filho);

    // Within one alignment the control nearer its edge goes first; ties keep
    // creation order (stable sort).
    auto ordena = [&](TAlign a, auto chave) {
        auto& lista = filhos[int(a)];
        std::stable_sort(lista.begin(), lista.end(),
                         [&](QWidget* x, QWidget* y) { return chave(x) < chave(y); });
        return lista;
    };
    // The free rectangle shrinks from each side as controls claim it: tops and bottoms take the
    // full width, lefts and rights only the height left between them, and client controls get the
    // remainder.
    QRect livre = p_Pai->contentsRect();
    for (QWidget* c : ordena(TAlign::alTop, [](QWidget* w) { return w->y(); })) {
        c->setGeometry(livre.left(), livre.top(), livre.width(), c->height());
        livre.setTop(livre.top() + c->height());
    }
    // Keyed by the negated bottom edge, so the control lowest in the parent is placed first,
    // against the bottom.
    for (QWidget* c : ordena(TAlign::alBottom, [](QWidget* w) { return -(w->y() + w->height()); })) {
        // QRect::bottom() is top + height - 1, hence the +1: with free rows 0 to 99 and a 20-pixel
        // control, it lands at y 80 and the free bottom becomes 79.
        c->setGeometry(livre.left(), livre.bottom() + 1 - c->height(), livre.width(), c->height());
        livre.setBottom(livre.bottom() - c->height());
    }
    for (QWidget* c : ordena(TAlign::alLeft, [](QWidget* w) { return w->x(); })) {
        // Heights are clamped at 0 because tops and bottoms taller than the parent can leave the
        // free rectangle with a negative height.
        c->setGeometry(livre.left(), livre.top(), c->width(), std::max(0, livre.height()));
        livre.setLeft(livre.left() + c->width());
    }
    for (QWidget* c : ordena(TAlign::alRight, [](QWidget* w) { return -(w->x() + w->width()); })) {
        c->setGeometry(livre.right() + 1 - c->width(), livre.top(), c->width(), std::max(0, livre.height()));
        livre.setRight(livre.right() - c->width());
    }
    // Client controls are not sorted; each one gets the whole remaining rectangle.
    for (QWidget* c : filhos[int(TAlign::alClient)])
        c->setGeometry(livre.left(), livre.top(), std::max(0, livre.width()), std::max(0, livre.height()));
}

int PixelsParaPontos(int p_Pixels)
{
    // Pixels at 96 per inch to points, rounded to nearest: 16 px gives 12 pt, and 13 px gives
    // 9.75, so 10 pt.
    return int(std::lrint(p_Pixels * 72.0 / 96.0));
}

void DefineFontePontos(QWidget* p_Controle, int p_Pontos)
{
    // The points are stored so that FontePontos returns the value given rather than one re-derived
    // from the rounded pixel size.
    p_Controle->setProperty(PropPontos, p_Pontos);
    QFont fonte = p_Controle->font();
    // Points to pixels, at least 1: 12 pt gives 16 px, and 0 pt still gives 1 px.
    fonte.setPixelSize(std::max(1, int(std::lrint(p_Pontos * 96.0 / 72.0))));
    p_Controle->setFont(fonte);
}

int FontePontos(const QWidget* p_Controle)
{
    const QVariant valor = p_Controle->property(PropPontos);
    if (valor.isValid())
        return valor.toInt();
    const QFont& fonte = p_Controle->font();
    // For fonts never set through DefineFontePontos, a pixel-sized font is converted back at 96
    // per inch and a point-sized one is rounded to whole points.
    return fonte.pixelSize() > 0 ? PixelsParaPontos(fonte.pixelSize()) : int(std::lrint(fonte.pointSizeF()));
}

void DefineFonte(QWidget* p_Controle, const QString& p_Familia, int p_AlturaPixels, bool p_Negrito,
                 const QColor& p_Cor)
{
    // A fresh font of the family replaces the control's. The height then passes through whole
    // points, so 14 px becomes 10.5, rounded to 10 pt, and is set as 13 px.
    QFont fonte(p_Familia);
    fonte.setBold(p_Negrito);
    p_Controle->setFont(fonte);
    DefineFontePontos(p_Controle, PixelsParaPontos(p_AlturaPixels));
    QPalette paleta = p_Controle->palette();
    paleta.setColor(QPalette::WindowText, p_Cor);
    p_Controle->setPalette(paleta);
}

QColor CorBGR(int p_Valor)
{
    // The low byte is red, the next green, the third blue: 0x0000FF is red and 0xFF0000 is blue;
    // the top byte is ignored.
    return QColor(p_Valor & 0xFF, (p_Valor >> 8) & 0xFF, (p_Valor >> 16) & 0xFF);
}

QColor CorFaceBotao()
{
    return QColor(0xF0, 0xF0, 0xF0);
}

QColor CorTextoJanela()
{
    return QColor(0, 0, 0);
}

void DefineCores(QWidget* p_Controle, const QColor& p_Fundo, const QColor& p_Texto)
{
    // Without auto-fill the Window colour would not be painted behind the control.
    p_Controle->setAutoFillBackground(true);
    QPalette paleta = p_Controle->palette();
    paleta.setColor(QPalette::Window, p_Fundo);
    paleta.setColor(QPalette::WindowText, p_Texto);
    p_Controle->setPalette(paleta);
}

QRectF CaixaTexto(const QFontMetricsF& p_Medidas, const QString& p_Texto)
{
    // An empty text gets a null box, which the union in CaixaLinhas leaves out.
    if (p_Texto.isEmpty())
        return QRectF();
    const QRectF tinta = p_Medidas.tightBoundingRect(p_Texto);
    // Horizontally the box runs from the pen start (or further left when ink starts before it) to
    // the larger of the advance and the ink's right edge; vertically it is the ink alone.
    const qreal esquerda = std::min<qreal>(0, tinta.left());
    const qreal direita = std::max(p_Medidas.horizontalAdvance(p_Texto), tinta.right());
    return QRectF(esquerda, tinta.top(), direita - esquerda, tinta.height());
}

QFont FonteEmPixels(QFont p_Fonte, int p_Pixels)
{
    p_Fonte.setPixelSize(std::max(1, p_Pixels));
    return p_Fonte;
}

namespace {

// The lines' boxes, each line at its baseline (one line spacing apart),
// relative to the start of the first baseline.
QRectF CaixaLinhas(const QFont& p_Fonte, const QStringList& p_Linhas)
{
    const QFontMetricsF medidas(p_Fonte);
    QRectF caixa;
    for (qsizetype i = 0; i < p_Linhas.size(); ++i)
        caixa |= CaixaTexto(medidas, p_Linhas[i]).translated(0, i * medidas.lineSpacing());
    return caixa;
}

// The room the lines take at p_Pixels: their ink, with the outline and the
// air of the rule around it.
QSizeF Ocupa(const QFont& p_Fonte, int p_Pixels, const QStringList& p_Linhas, const TRegraAjuste& p_Regra)
{
    const QRectF caixa = CaixaLinhas(FonteEmPixels(p_Fonte, p_Pixels), p_Linhas);
    const double contorno = LarguraContorno(p_Pixels, p_Regra);
    // The outline counts on both sides, and the air is taken from the height with the outline
    // included: 30 px of ink plus a 2 px outline gives 34, air max(4, 3.4) = 4, so 42 in all.
    QSizeF espaco(caixa.width() + 2 * contorno, caixa.height() + 2 * contorno);
    if (p_Regra.Folga) {
        const double folga = FolgaDoTexto(espaco.height());
        espaco += QSizeF(2 * folga, 2 * folga);
    }
    return espaco;
}

bool Cabe(const QFont& p_Fonte, int p_Pixels, const QStringList& p_Linhas, QSize p_Area, const TRegraAjuste& p_Regra)
{
    const QSizeF espaco = Ocupa(p_Fonte, p_Pixels, p_Linhas, p_Regra);
    return espaco.width() <= p_Area.width() && espaco.height() <= p_Area.height();
}

// The largest pixel size up to p_Maximo at which the lines fit (at least 1).
int MaiorTamanhoQueCabe(const QFont& p_Fonte, const QStringList& p_Linhas, QSize p_Area, int p_Maximo,
                        const TRegraAjuste& p_Regra)
{
    // The maximum is tried first; a smaller size is searched only when it fails.
    if (Cabe(p_Fonte, p_Maximo, p_Linhas, p_Area, p_Regra))
        return p_Maximo;
    // The box grows about in proportion to the size; hinting makes it uneven.
    const QSizeF espaco = Ocupa(p_Fonte, p_Maximo, p_Linhas, p_Regra);
    // The ratio of box to room gives a first guess: needing 200 px of width in a 150 px box at
    // size 40 gives 30.
    const double razao = std::min(p_Area.width() / std::max(1.0, espaco.width()),
                                  p_Area.height() / std::max(1.0, espaco.height()));
    int pixels = std::clamp(int(p_Maximo * razao), 1, p_Maximo);
    // The guess steps down until it fits, then up while the next size still fits, so the result is
    // exact despite uneven growth; at 1 the descent stops even if nothing fits.
    while (pixels > 1 && !Cabe(p_Fonte, pixels, p_Linhas, p_Area, p_Regra))
        --pixels;
    while (pixels < p_Maximo && Cabe(p_Fonte, pixels + 1, p_Linhas, p_Area, p_Regra))
        ++pixels;
    return pixels;
}

// The text broken at the blank that makes its longer line the shortest; the
// second line keeps the first's leading blanks. Empty when there is no such blank.
QStringList EmDuasLinhas(const QFont& p_Fonte, const QString& p_Texto)
{
    const QFontMetricsF medidas(p_Fonte);
    // inicio is the index of the first non-blank character, or 0 when the text has no blanks
    // around it.
    const qsizetype inicio = p_Texto.size() - QStringView(p_Texto).trimmed().size() > 0
                                 ? p_Texto.indexOf(QStringView(p_Texto).trimmed())
                                 : 0;
    const QString recuo = p_Texto.left(inicio);
    QStringList melhor;
    qreal menor = 0;
    // Only spaces after the indentation are tried. Each split is scored by its wider line, and a
    // later split must be strictly narrower to win, so ties keep the earlier break.
    for (qsizetype i = p_Texto.indexOf(' ', inicio); i > inicio; i = p_Texto.indexOf(' ', i + 1)) {
        const QString primeira = p_Texto.left(i).trimmed().isEmpty() ? QString() : p_Texto.left(i);
        const QString segunda = recuo + p_Texto.mid(i).trimmed();
        if (primeira.isEmpty() || segunda.trimmed().isEmpty())
            continue;
        const qreal maior = std::max(medidas.horizontalAdvance(primeira), medidas.horizontalAdvance(segunda));
        if (melhor.isEmpty() || maior < menor) {
            melhor = {primeira, segunda};
            menor = maior;
        }
    }
    return melhor;
}

// The text cut with "…" to fit; the last word stays whole when asked.
QString Corta(const QFont& p_Fonte, const QString& p_Texto, int p_Largura, bool p_PreservaUltimaPalavra)
{
    const QFontMetrics medidas(p_Fonte);
    QString corpo = p_Texto;
    QString fim;
    // With PreservaUltimaPalavra the text from the last space on is held back, and only the part
    // before it is elided into the width that remains.
    if (const qsizetype blank = p_Texto.lastIndexOf(' '); p_PreservaUltimaPalavra && blank >= 0) {
        corpo = p_Texto.left(blank);
        fim = p_Texto.mid(blank);
    }
    QString cortado = medidas.elidedText(corpo, Qt::ElideRight, std::max(0, p_Largura - medidas.horizontalAdvance(fim)));
    const QChar reticencias(0x2026);
    if (!cortado.endsWith(reticencias))
        cortado = reticencias; // not even one character and the mark fit
    // No blank before the mark: "Guichê… 7", not "Guichê … 7".
    while (cortado.size() > 1 && cortado[cortado.size() - 2].isSpace())
        cortado.remove(cortado.size() - 2, 1);
    // Ink that overhangs its advance: one character less until the box holds it.
    QString resultado = cortado + fim;
    // Stops at the bare mark, so the result can still be wider than p_Largura.
    while (CaixaTexto(QFontMetricsF(p_Fonte), resultado).width() > p_Largura && cortado.size() > 1) {
        cortado.remove(cortado.size() - 2, 1);
        resultado = cortado + fim;
    }
    return resultado;
}

int PixelsDaFonte(const QFont& p_Fonte)
{
    // A point-sized font reports pixelSize -1, so QFontInfo gives the pixel size it actually
    // resolves to.
    return p_Fonte.pixelSize() > 0 ? p_Fonte.pixelSize() : QFontInfo(p_Fonte).pixelSize();
}

int PixelsMinimosDe(const QFont& p_Fonte, const TRegraAjuste& p_Regra)
{
    // Without a floor the minimum is 75 % of the font, rounded up: a 22 px font gives ceil(16.5) =
    // 17.
    return p_Regra.PisoPixels > 0 ? p_Regra.PisoPixels
                                  : int(std::ceil(PixelsDaFonte(p_Fonte) * FracaoMinimaFonte));
}

} // namespace

double FolgaDoTexto(double p_AlturaTinta)
{
    // The air is 10 % of the height, at least 4 px: 30 px of ink gives 4, and 60 px gives 6.
    return std::max(FolgaMinimaPixels, FracaoFolga * p_AlturaTinta);
}

double LarguraContorno(int p_Pixels, const TRegraAjuste& p_Regra)
{
    // Contorno is a fraction of the pixel size: 0.05 at 30 px gives 1.5, raised to the 2 px
    // minimum, while at 60 px it gives 3.
    return p_Regra.Contorno > 0 ? std::max(ContornoMinimoPixels, p_Regra.Contorno * p_Pixels) : 0.0;
}

QSizeF EspacoNecessario(const QFont& p_Fonte, const QString& p_Texto, int p_Pixels, const TRegraAjuste& p_Regra)
{
    // Two lines replace one only when they are narrower; their greater height is accepted.
    QSizeF espaco = Ocupa(p_Fonte, p_Pixels, {p_Texto}, p_Regra);
    if (p_Regra.MaximoLinhas >= 2)
        if (const QStringList linhas = EmDuasLinhas(FonteEmPixels(p_Fonte, p_Pixels), p_Texto); !linhas.isEmpty())
            if (const QSizeF duas = Ocupa(p_Fonte, p_Pixels, linhas, p_Regra); duas.width() < espaco.width())
                espaco = duas;
    return espaco;
}

TTextoAjustado AjustaTexto(const QFont& p_Fonte, const QString& p_Texto, QSize p_Area, const TRegraAjuste& p_Regra)
{
    // AlvoPixels only raises the starting size; it never goes below the font's own.
    const int base = PixelsDaFonte(p_Fonte);
    TTextoAjustado ajustado{std::max(base, p_Regra.AlvoPixels), p_Texto};
    // With no fitting, or nothing to fit, the text keeps the font's own size even when AlvoPixels
    // is larger.
    if (p_Regra.Ajuste == TAjusteTexto::Nenhum || p_Texto.isEmpty()) {
        ajustado.PixelsFonte = base;
        return ajustado;
    }
    // TetoPixels can cap the size below the font's own; AjustaEmGrupo uses this to give controls
    // one size.
    int maximo = ajustado.PixelsFonte;
    if (p_Regra.TetoPixels > 0)
        maximo = std::min(maximo, p_Regra.TetoPixels);
    // Negative box sizes count as 0; nothing fits then, and the search returns 1.
    const QSize area(std::max(0, p_Area.width()), std::max(0, p_Area.height()));
    ajustado.PixelsFonte = MaiorTamanhoQueCabe(p_Fonte, {p_Texto}, area, maximo, p_Regra);
    // Two lines when they hold a larger text than one.
    if (p_Regra.MaximoLinhas >= 2 && ajustado.PixelsFonte < maximo) {
        // The break is chosen at the maximum size and kept for the whole search, so the same two
        // lines are tried at every size; they win only when they allow a strictly larger size.
        if (const QStringList linhas = EmDuasLinhas(FonteEmPixels(p_Fonte, maximo), p_Texto); !linhas.isEmpty()) {
            if (const int pixels = MaiorTamanhoQueCabe(p_Fonte, linhas, area, maximo, p_Regra);
                pixels > ajustado.PixelsFonte)
                ajustado = {pixels, linhas.join('\n')};
        }
    }
    // Encolhe never cuts: the size found stands, down to 1 pixel.
    if (p_Regra.Ajuste == TAjusteTexto::Encolhe)
        return ajustado;
    // The floor never exceeds the maximum, so with a cap of 15 and a floor of 17 the text is cut
    // at 15.
    const int minimo = std::min(maximo, PixelsMinimosDe(p_Fonte, p_Regra));
    if (ajustado.PixelsFonte >= minimo)
        return ajustado;
    // Cut at the floor; lower only where the box is not even that tall.
    ajustado.PixelsFonte = minimo;
    for (;;) {
        const QFont fonte = FonteEmPixels(p_Fonte, ajustado.PixelsFonte);
        // The outline and the air around the whole text take their part of the width.
        const QSizeF inteiro = Ocupa(p_Fonte, ajustado.PixelsFonte, {p_Texto}, p_Regra);
        const QRectF tinta = CaixaTexto(QFontMetricsF(fonte), p_Texto);
        // The width left for ink is the box minus what outline and air add at this size, rounded
        // down to whole pixels for Corta.
        const int largura = int(std::floor(area.width() - (inteiro.width() - tinta.width())));
        ajustado.Texto = Corta(fonte, p_Texto, largura, p_Regra.PreservaUltimaPalavra);
        // Below the floor only height drives the descent; at 1 px the cut text is returned whether
        // it fits or not.
        if (ajustado.PixelsFonte == 1
            || Ocupa(p_Fonte, ajustado.PixelsFonte, {ajustado.Texto}, p_Regra).height() <= area.height())
            return ajustado;
        --ajustado.PixelsFonte;
    }
}

void TControleTexto::DefineTetoFonte(int p_Pixels)
{
    // Each setter returns early on an unchanged value, so repeating a call schedules no repaint;
    // fitting is redone at the next paint.
    if (p_Pixels == FTetoFonte)
        return;
    FTetoFonte = p_Pixels;
    update();
}

void TControleTexto::DefineLimitesFonte(int p_AlvoPixels, int p_PisoPixels)
{
    if (p_AlvoPixels == FAlvoPixels && p_PisoPixels == FPisoPixels)
        return;
    FAlvoPixels = p_AlvoPixels;
    FPisoPixels = p_PisoPixels;
    update();
}

int TControleTexto::PixelsMinimos() const
{
    return PixelsMinimosDe(font(), Regra());
}

void TControleTexto::DefineInicioPreferido(int p_X)
{
    if (p_X == FInicioPreferido)
        return;
    FInicioPreferido = p_X;
    update();
}

void TControleTexto::DefineLinhaBase(std::optional<int> p_Y)
{
    if (p_Y == FLinhaBase)
        return;
    FLinhaBase = p_Y;
    update();
}

TRegraAjuste TControleTexto::Regra() const
{
    // Aggregate order follows TRegraAjuste's fields: fit, cap, target, floor, lines, last word,
    // air, outline.
    return {Ajuste, FTetoFonte, FAlvoPixels, FPisoPixels, MaximoLinhas, PreservaUltimaPalavra, Folga, Contorno};
}

QRect TControleTexto::AreaTexto() const
{
    // Only the sides are narrowed by the margin; the whole height stays available.
    return contentsRect().adjusted(MargemHorizontal, 0, -MargemHorizontal, 0);
}

TTextoAjustado TControleTexto::TextoExibido() const
{
    return AjustaTexto(font(), text(), AreaTexto().size(), Regra());
}

QList<TLinhaDesenhada> TControleTexto::LinhasDesenhadas() const
{
    // The text is refitted on every call, so the lines follow the current text, size and rule.
    const TTextoAjustado exibido = TextoExibido();
    if (exibido.Texto.isEmpty())
        return {};
    const QFont fonte = FonteEmPixels(font(), exibido.PixelsFonte);
    const QFontMetricsF medidas(fonte);
    const QStringList linhas = exibido.Texto.split('\n');
    const QRectF caixa = CaixaLinhas(fonte, linhas);
    // The outline and the air stand between the ink and the box's sides.
    const TRegraAjuste regra = Regra();
    const double contorno = LarguraContorno(exibido.PixelsFonte, regra);
    // Repeats Ocupa's arithmetic (the outline, plus air computed from the ink height with the
    // outline on both sides), so the lines land where the fit measured them.
    const double lado = contorno + (regra.Folga ? FolgaDoTexto(caixa.height() + 2 * contorno) : 0.0);
    const QRectF areaInteira = AreaTexto();
    const QRectF area = areaInteira.adjusted(lado, 0, -lado, 0);
    // The ink is centred in height, or sits on the baseline given.
    const qreal base = FLinhaBase ? qreal(*FLinhaBase)
                                  : areaInteira.top() + (areaInteira.height() - caixa.height()) / 2 - caixa.top();
    QList<TLinhaDesenhada> desenhadas;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const QRectF linha = CaixaTexto(medidas, linhas[i]);
        // Subtracting the box's left edge keeps ink that starts before the pen inside the area.
        qreal x = area.left() - linha.left();
        // Centred and right-aligned lines ignore FInicioPreferido; for left text it moves the
        // start right only while the line still ends inside the area, never left of the area's
        // edge.
        if (alignment() & Qt::AlignHCenter)
            x = area.left() + (area.width() - linha.width()) / 2 - linha.left();
        else if (alignment() & Qt::AlignRight)
            x = area.right() - linha.right();
        else if (FInicioPreferido >= 0)
            x = std::max(x, std::min<qreal>(FInicioPreferido, area.right() - linha.right()));
        // Each baseline lies one line spacing below the previous one, as in CaixaLinhas. When
        // centred, base puts the middle of the box at the middle of the area, and subtracting
        // caixa.top (negative, above the baseline) turns the box's top into the first baseline.
        desenhadas.append({linhas[i], fonte, QPointF(x, base + i * medidas.lineSpacing())});
    }
    return desenhadas;
}

void TControleTexto::paintEvent(QPaintEvent* p_Evento)
{
    // With no fitting, margin, baseline, air or outline, QLabel paints the text itself with its
    // own alignment.
    if (Ajuste == TAjusteTexto::Nenhum && MargemHorizontal == 0 && !FLinhaBase && !Folga && Contorno <= 0) {
        QLabel::paintEvent(p_Evento);
        return;
    }
    // Calls QFrame directly, skipping QLabel's text drawing, so only the lines computed here
    // appear.
    QFrame::paintEvent(p_Evento); // background and bevel
    QPainter pintor(this);
    pintor.setPen(palette().color(QPalette::WindowText));
    const QList<TLinhaDesenhada> linhas = LinhasDesenhadas();
    // All lines share one font, so the first line's pixel size gives the outline width for all of
    // them.
    const double contorno = linhas.isEmpty() ? 0.0 : LarguraContorno(linhas.front().Fonte.pixelSize(), Regra());
    for (const TLinhaDesenhada& linha : linhas) {
        if (contorno <= 0) {
            pintor.setFont(linha.Fonte);
            pintor.drawText(linha.Origem, linha.Texto);
            continue;
        }
        // The outline first (half of its stroke falls inside the letters),
        // then the letters over it.
        QPainterPath letras;
        letras.addText(linha.Origem, linha.Fonte, linha.Texto);
        pintor.setRenderHint(QPainter::Antialiasing);
        // The pen is twice the outline width and centred on the glyph edges, so exactly one
        // outline width lies outside the letters.
        pintor.strokePath(letras, QPen(CorContorno, 2 * contorno, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        pintor.fillPath(letras, palette().color(QPalette::WindowText));
    }
}

void AjustaEmGrupo(const QList<TControleTexto*>& p_Controles)
{
    // menor stays 0 when every caption is empty, and a cap of 0 means none, so the controls are
    // then left uncapped.
    int menor = 0;
    for (TControleTexto* controle : p_Controles) {
        // Each cap is cleared first, so the size measured is what the control needs by itself
        // rather than the previous group size.
        controle->DefineTetoFonte(0);
        if (!controle->Caption().isEmpty()) {
            // Empty captions are skipped, since they would report the font's own size.
            const int pixels = controle->TextoExibido().PixelsFonte;
            menor = menor == 0 ? pixels : std::min(menor, pixels);
        }
    }
    for (TControleTexto* controle : p_Controles)
        controle->DefineTetoFonte(menor);
}

TPanel::TPanel(QWidget* p_Pai, const QString& p_Nome, bool p_ComBorda) : TControleTexto(p_Pai)
{
    setObjectName(p_Nome);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    // Panels fill their background with CorFaceBotao unless SetCor changes it.
    setAutoFillBackground(true);
    if (p_ComBorda) {
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setLineWidth(1);
    }
    SetCor(CorFaceBotao());
}

void TPanel::SetCor(const QColor& p_Cor)
{
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, p_Cor);
    setPalette(paleta);
}

void TPanel::SetCorFonte(const QColor& p_Cor)
{
    QPalette paleta = palette();
    paleta.setColor(QPalette::WindowText, p_Cor);
    setPalette(paleta);
}

QColor TPanel::CorFonte() const
{
    return palette().color(QPalette::WindowText);
}

void TPanel::resizeEvent(QResizeEvent* p_Evento)
{
    TControleTexto::resizeEvent(p_Evento);
    // Runs after the base class has handled the resize, so aligned children follow each change of
    // the panel's size.
    RealinhaFilhos(this);
}

TLabel::TLabel(QWidget* p_Pai, const QString& p_Nome, bool p_Transparente) : TControleTexto(p_Pai)
{
    setObjectName(p_Nome);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A transparent label leaves auto-fill off, so a Window colour set through SetCor is not
    // painted behind it.
    setAutoFillBackground(!p_Transparente);
}

void TLabel::SetCor(const QColor& p_Cor)
{
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, p_Cor);
    setPalette(paleta);
}
