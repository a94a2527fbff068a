#include "ALScrollingText.h"

#include "platform/Vcl.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace {

const QColor Verde(0x00, 0x80, 0x00);
const QColor Vermelho(0xFF, 0x00, 0x00);

// a × b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c)
{
    return int(std::lround(double(a) * b / c));
}

} // namespace

TALScrollingText::TALScrollingText(QWidget* p_Pai, const QString& p_Nome) : QWidget(p_Pai)
{
    setObjectName(p_Nome);
    setAttribute(Qt::WA_OpaquePaintEvent);
    fBackgroundColor = CorFaceBotao();
    QPalette paleta = palette();
    paleta.setColor(QPalette::WindowText, CorTextoJanela());
    setPalette(paleta);
    resize(50, 18);
    Position = -50;
    connect(&Timer, &QTimer::timeout, this, &TALScrollingText::Avanca);
    Timer.setInterval(fSpeed);
    Reconstroi();
}

QColor TALScrollingText::CorDoDegrade(const QColor& p_De, const QColor& p_Para, int p_Passo, int p_Passos)
{
    if (p_Passo < 1 || p_Passo > p_Passos)
        throw ERangeError("ColorIndex can't be less than 1 or greater than " + std::to_string(p_Passos));
    // A single step has nowhere to fade: it is the background colour.
    if (p_Passos == 1)
        return p_De;
    auto canal = [&](int a, int b) { return a + MulDiv(p_Passo - 1, b - a, p_Passos - 1); };
    return QColor(canal(p_De.red(), p_Para.red()), canal(p_De.green(), p_Para.green()),
                  canal(p_De.blue(), p_Para.blue()));
}

void TALScrollingText::SetText(const QString& p_Texto)
{
    if (p_Texto == fText)
        return;
    fText = p_Texto;
    Reconstroi();
}

void TALScrollingText::SetSpeed(int p_Velocidade)
{
    if (p_Velocidade == fSpeed)
        return;
    fSpeed = p_Velocidade;
    // A timer of interval 0 would fire without pause: no timer at all then.
    if (Parado()) {
        PosicaoInicial();
        Compoe();
        update();
    } else {
        Timer.setInterval(fSpeed);
    }
    AtualizaTimer();
}

void TALScrollingText::SetPixelJump(int p_Passo)
{
    fPixelJump = std::max(1, p_Passo);
}

void TALScrollingText::SetEnabled(bool p_Ativo)
{
    FAtivo = p_Ativo;
    AtualizaTimer();
}

void TALScrollingText::SetBackgroundColor(const QColor& p_Cor)
{
    if (p_Cor == fBackgroundColor)
        return;
    fBackgroundColor = p_Cor;
    Reconstroi();
}

void TALScrollingText::SetEdgeFadeWidth(int p_Largura)
{
    if (p_Largura == fEdgeFadeWidth)
        return;
    fEdgeFadeWidth = p_Largura;
    Reconstroi();
}

void TALScrollingText::SetLayout(TTextLayout p_Layout)
{
    if (p_Layout == fLayout)
        return;
    fLayout = p_Layout;
    Reconstroi();
}

void TALScrollingText::SetTextDirection(TTextDirection p_Direcao)
{
    if (p_Direcao == fTextDirection)
        return;
    fTextDirection = p_Direcao;
    PosicaoInicial();
    Reconstroi();
}

void TALScrollingText::PosicaoInicial()
{
    if (Parado())
        Position = -width(); // the text's first character at the left edge
    else
        Position = fTextDirection == TTextDirection::tdRightToLeft ? 0 : width() - LarguraFaixa();
}

void TALScrollingText::SetVisible(bool p_Visivel)
{
    if (p_Visivel == fVisible)
        return;
    fVisible = p_Visivel;
    FAtivo = p_Visivel;
    QWidget::setVisible(p_Visivel);
    AtualizaTimer();
}

void TALScrollingText::SetCorFonte(const QColor& p_Cor)
{
    QPalette paleta = palette();
    paleta.setColor(QPalette::WindowText, p_Cor);
    setPalette(paleta);
    Reconstroi();
}

void TALScrollingText::resizeEvent(QResizeEvent* p_Evento)
{
    QWidget::resizeEvent(p_Evento);
    Reconstroi();
}

void TALScrollingText::changeEvent(QEvent* p_Evento)
{
    QWidget::changeEvent(p_Evento);
    if (p_Evento->type() == QEvent::FontChange)
        Reconstroi();
}

void TALScrollingText::showEvent(QShowEvent* p_Evento)
{
    QWidget::showEvent(p_Evento);
    AtualizaTimer();
}

void TALScrollingText::hideEvent(QHideEvent* p_Evento)
{
    QWidget::hideEvent(p_Evento);
    AtualizaTimer();
}

void TALScrollingText::AtualizaTimer()
{
    const bool haTextoParaRolar =
        FAtivo && !Parado() && isVisible() && !fText.isEmpty() && width() > 0 && height() > 0;
    if (!haTextoParaRolar)
        Timer.stop();
    else if (!Timer.isActive())
        Timer.start();
}

void TALScrollingText::Reconstroi()
{
    const int largura = std::max(1, width());
    const int altura = std::max(1, height());
    // The key pixels must be exact: the text is drawn without smoothing.
    QFont fonte = font();
    fonte.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics medidas(fonte);
    const int larguraTexto = medidas.horizontalAdvance(fText);
    const QColor chave = (CorFonte() == Verde || fBackgroundColor == Verde) ? Vermelho : Verde;

    QImage faixa(larguraTexto + 2 * largura, altura, QImage::Format_RGB32);
    faixa.fill(fBackgroundColor);
    {
        QPainter pintor(&faixa);
        pintor.setFont(fonte);
        pintor.setPen(chave);
        const int alturaTexto = medidas.height();
        int y = 0;
        if (fLayout == TTextLayout::tlCenter)
            y = altura / 2 - alturaTexto / 2;
        else if (fLayout == TTextLayout::tlBottom)
            y = altura - alturaTexto;
        pintor.drawText(largura, y + medidas.ascent(), fText);
    }
    // Transparent where the key colour is, so that one draw skips it.
    WholeBitmap = faixa.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRgb rgbChave = chave.rgb();
    for (int y = 0; y < faixa.height(); ++y) {
        const QRgb* origem = reinterpret_cast<const QRgb*>(faixa.constScanLine(y));
        QRgb* destino = reinterpret_cast<QRgb*>(WholeBitmap.scanLine(y));
        for (int x = 0; x < faixa.width(); ++x)
            if ((origem[x] & 0xFFFFFF) == (rgbChave & 0xFFFFFF))
                destino[x] = 0;
    }

    BackBitmap = QImage(largura, altura, QImage::Format_ARGB32_Premultiplied);
    BackBitmap.fill(CorFonte());
    {
        QPainter pintor(&BackBitmap);
        for (int i = 0; i < fEdgeFadeWidth; ++i) {
            pintor.setPen(CorDoDegrade(fBackgroundColor, CorFonte(), i + 1, fEdgeFadeWidth));
            pintor.drawLine(i, 0, i, altura - 1);
            pintor.drawLine(largura - i - 1, 0, largura - i - 1, altura - 1);
        }
    }
    DrawnBitmap = QImage(largura, altura, QImage::Format_ARGB32_Premultiplied);
    // A strip that no longer covers the control from the current position
    // (a shorter text, a narrower control) starts again.
    if (Parado() || Position > 0 || Position < width() - LarguraFaixa())
        PosicaoInicial();
    AtualizaTimer();
    Compoe();
    update();
}

void TALScrollingText::Compoe()
{
    QPainter pintor(&DrawnBitmap);
    pintor.setCompositionMode(QPainter::CompositionMode_Source);
    pintor.drawImage(0, 0, BackBitmap);
    pintor.setCompositionMode(QPainter::CompositionMode_SourceOver);
    pintor.drawImage(Position, 0, WholeBitmap);
}

void TALScrollingText::Avanca()
{
    if (!FAtivo || Parado())
        return;
    // In 64 bits: a step as large as an int must not overflow.
    const qint64 fim = qint64(width()) - LarguraFaixa();
    qint64 posicao = Position;
    if (fTextDirection == TTextDirection::tdRightToLeft) {
        posicao -= fPixelJump;
        if (posicao <= fim)
            posicao = 0;
    } else {
        posicao += fPixelJump;
        if (posicao >= 0)
            posicao = fim;
    }
    Position = int(posicao);
    repaint();
}

void TALScrollingText::paintEvent(QPaintEvent*)
{
    Compoe();
    QPainter pintor(this);
    pintor.drawImage(0, 0, DrawnBitmap);
}
