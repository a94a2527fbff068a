#include "Vcl.h"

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

TPanel::TPanel(QWidget* p_Pai, const QString& p_Nome, bool p_ComBorda) : QLabel(p_Pai)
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
    QLabel::resizeEvent(p_Evento);
    RealinhaFilhos(this);
}

TLabel::TLabel(QWidget* p_Pai, const QString& p_Nome, bool p_Transparente) : QLabel(p_Pai)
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

void PintaTextoAjustado(QLabel* p_Rotulo)
{
    QPainter pintor(p_Rotulo);
    const QRect area = p_Rotulo->contentsRect();
    QFont fonte = p_Rotulo->font();
    const int largura = QFontMetrics(fonte).horizontalAdvance(p_Rotulo->text());
    if (largura > area.width() && largura > 0 && fonte.pixelSize() > 0)
        fonte.setPixelSize(std::max(1, fonte.pixelSize() * area.width() / largura));
    pintor.setFont(fonte);
    pintor.setPen(p_Rotulo->palette().color(QPalette::WindowText));
    pintor.drawText(area, int(p_Rotulo->alignment()), p_Rotulo->text());
}

void TPanel::paintEvent(QPaintEvent* p_Evento)
{
    if (!AjustaLargura) {
        QLabel::paintEvent(p_Evento);
        return;
    }
    QFrame::paintEvent(p_Evento); // background and bevel
    PintaTextoAjustado(this);
}

void TLabel::paintEvent(QPaintEvent* p_Evento)
{
    if (!AjustaLargura) {
        QLabel::paintEvent(p_Evento);
        return;
    }
    QFrame::paintEvent(p_Evento);
    PintaTextoAjustado(this);
}
