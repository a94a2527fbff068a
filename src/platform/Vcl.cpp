#include "Vcl.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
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
    return valor.isValid() ? TAlign(valor.toInt()) : TAlign::alNone;
}

void RealinhaFilhos(QWidget* p_Pai)
{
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
    QRect livre = p_Pai->contentsRect();
    for (QWidget* c : ordena(TAlign::alTop, [](QWidget* w) { return w->y(); })) {
        c->setGeometry(livre.left(), livre.top(), livre.width(), c->height());
        livre.setTop(livre.top() + c->height());
    }
    for (QWidget* c : ordena(TAlign::alBottom, [](QWidget* w) { return -(w->y() + w->height()); })) {
        c->setGeometry(livre.left(), livre.bottom() + 1 - c->height(), livre.width(), c->height());
        livre.setBottom(livre.bottom() - c->height());
    }
    for (QWidget* c : ordena(TAlign::alLeft, [](QWidget* w) { return w->x(); })) {
        c->setGeometry(livre.left(), livre.top(), c->width(), std::max(0, livre.height()));
        livre.setLeft(livre.left() + c->width());
    }
    for (QWidget* c : ordena(TAlign::alRight, [](QWidget* w) { return -(w->x() + w->width()); })) {
        c->setGeometry(livre.right() + 1 - c->width(), livre.top(), c->width(), std::max(0, livre.height()));
        livre.setRight(livre.right() - c->width());
    }
    for (QWidget* c : filhos[int(TAlign::alClient)])
        c->setGeometry(livre.left(), livre.top(), std::max(0, livre.width()), std::max(0, livre.height()));
}

int PixelsParaPontos(int p_Pixels)
{
    return int(std::lrint(p_Pixels * 72.0 / 96.0));
}

void DefineFontePontos(QWidget* p_Controle, int p_Pontos)
{
    p_Controle->setProperty(PropPontos, p_Pontos);
    QFont fonte = p_Controle->font();
    fonte.setPixelSize(std::max(1, int(std::lrint(p_Pontos * 96.0 / 72.0))));
    p_Controle->setFont(fonte);
}

int FontePontos(const QWidget* p_Controle)
{
    const QVariant valor = p_Controle->property(PropPontos);
    if (valor.isValid())
        return valor.toInt();
    const QFont& fonte = p_Controle->font();
    return fonte.pixelSize() > 0 ? PixelsParaPontos(fonte.pixelSize()) : int(std::lrint(fonte.pointSizeF()));
}

void DefineFonte(QWidget* p_Controle, const QString& p_Familia, int p_AlturaPixels, bool p_Negrito,
                 const QColor& p_Cor)
{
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
    p_Controle->setAutoFillBackground(true);
    QPalette paleta = p_Controle->palette();
    paleta.setColor(QPalette::Window, p_Fundo);
    paleta.setColor(QPalette::WindowText, p_Texto);
    p_Controle->setPalette(paleta);
}

namespace {

int LarguraTexto(QFont p_Fonte, int p_Pixels, const QString& p_Texto)
{
    p_Fonte.setPixelSize(p_Pixels);
    return QFontMetrics(p_Fonte).horizontalAdvance(p_Texto);
}

// The largest pixel size up to p_Maximo at which the text fits (at least 1).
int MaiorTamanhoQueCabe(const QFont& p_Fonte, const QString& p_Texto, int p_Largura, int p_Maximo)
{
    const int largura = LarguraTexto(p_Fonte, p_Maximo, p_Texto);
    if (largura <= p_Largura)
        return p_Maximo;
    // The width grows about in proportion to the size; hinting makes it uneven.
    int pixels = std::clamp(int(qint64(p_Maximo) * p_Largura / std::max(1, largura)), 1, p_Maximo);
    while (pixels > 1 && LarguraTexto(p_Fonte, pixels, p_Texto) > p_Largura)
        --pixels;
    while (pixels < p_Maximo && LarguraTexto(p_Fonte, pixels + 1, p_Texto) <= p_Largura)
        ++pixels;
    return pixels;
}

// The text cut with "…" to fit; the last word stays whole when asked.
QString Corta(QFont p_Fonte, int p_Pixels, const QString& p_Texto, int p_Largura, bool p_PreservaUltimaPalavra)
{
    p_Fonte.setPixelSize(p_Pixels);
    const QFontMetrics medidas(p_Fonte);
    QString corpo = p_Texto;
    QString fim;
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
    return cortado + fim;
}

} // namespace

TTextoAjustado AjustaTexto(const QFont& p_Fonte, const QString& p_Texto, int p_Largura, TAjusteTexto p_Ajuste,
                           int p_TetoPixels, bool p_PreservaUltimaPalavra)
{
    const int base = p_Fonte.pixelSize() > 0 ? p_Fonte.pixelSize() : QFontInfo(p_Fonte).pixelSize();
    TTextoAjustado ajustado{base, p_Texto};
    if (p_Ajuste == TAjusteTexto::Nenhum || p_Texto.isEmpty())
        return ajustado;
    const int maximo = p_TetoPixels > 0 ? std::min(base, p_TetoPixels) : base;
    const int largura = std::max(0, p_Largura);
    ajustado.PixelsFonte = MaiorTamanhoQueCabe(p_Fonte, p_Texto, largura, maximo);
    if (p_Ajuste == TAjusteTexto::Encolhe)
        return ajustado;
    const int minimo = std::min(maximo, int(std::ceil(base * FracaoMinimaFonte)));
    if (ajustado.PixelsFonte < minimo) {
        ajustado.PixelsFonte = minimo;
        ajustado.Texto = Corta(p_Fonte, minimo, p_Texto, largura, p_PreservaUltimaPalavra);
    }
    return ajustado;
}

void TControleTexto::DefineTetoFonte(int p_Pixels)
{
    if (p_Pixels == FTetoFonte)
        return;
    FTetoFonte = p_Pixels;
    update();
}

QRect TControleTexto::AreaTexto() const
{
    return contentsRect().adjusted(MargemHorizontal, 0, -MargemHorizontal, 0);
}

TTextoAjustado TControleTexto::TextoExibido() const
{
    return AjustaTexto(font(), text(), AreaTexto().width(), Ajuste, FTetoFonte, PreservaUltimaPalavra);
}

void TControleTexto::paintEvent(QPaintEvent* p_Evento)
{
    if (Ajuste == TAjusteTexto::Nenhum && MargemHorizontal == 0) {
        QLabel::paintEvent(p_Evento);
        return;
    }
    QFrame::paintEvent(p_Evento); // background and bevel
    const TTextoAjustado exibido = TextoExibido();
    QFont fonte = font();
    fonte.setPixelSize(exibido.PixelsFonte);
    QPainter pintor(this);
    pintor.setFont(fonte);
    pintor.setPen(palette().color(QPalette::WindowText));
    pintor.drawText(AreaTexto(), int(alignment()), exibido.Texto);
}

void AjustaEmGrupo(const QList<TControleTexto*>& p_Controles)
{
    int menor = 0;
    for (TControleTexto* controle : p_Controles) {
        controle->DefineTetoFonte(0);
        if (!controle->Caption().isEmpty()) {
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
    RealinhaFilhos(this);
}

TLabel::TLabel(QWidget* p_Pai, const QString& p_Nome, bool p_Transparente) : TControleTexto(p_Pai)
{
    setObjectName(p_Nome);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAutoFillBackground(!p_Transparente);
}

void TLabel::SetCor(const QColor& p_Cor)
{
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, p_Cor);
    setPalette(paleta);
}
