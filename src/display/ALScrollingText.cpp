#include "ALScrollingText.h"

#include "platform/DesenhoWayland.h"
#include "platform/DesenhoX11.h"
#include "platform/InterfaceGrafica.h"
#include "platform/PintaFaixa.h"
#include "platform/Vcl.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPlatformSurfaceEvent>
#include <QWindow>

#include <cmath>

namespace {

// The largest picture an X server keeps: its sides are 16-bit.
constexpr int LadoMaximoX = 32767;

// a × b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c)
{
    return int(std::lround(double(a) * b / c));
}

// Makes the control a native window while its parents and siblings stay
// painted in the window's buffer. By default Qt makes the siblings native
// too, then their parent and its siblings; under Wayland each is a
// subsurface that Qt 6.4 never gives a buffer: it is not shown, nor is a
// surface placed in it (this control's), and its part of the window goes to
// the window's surface damaged at the wrong place (the clock stops changing
// on the screen).
void NativoSozinho(QWidget& p_Controle)
{
    const bool semIrmaos = QCoreApplication::testAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    p_Controle.setAttribute(Qt::WA_DontCreateNativeAncestors);
    p_Controle.setAttribute(Qt::WA_NativeWindow);
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, semIrmaos);
}

} // namespace

TALScrollingText::TALScrollingText(QWidget* p_Pai, const QString& p_Nome) : QWidget(p_Pai)
{
    setObjectName(p_Nome);
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (TDesenhoX11::Disponivel()) {
        // A window of its own, drawn by this control and never by Qt's
        // buffer of the whole window; its parents stay as they are.
        setAttribute(Qt::WA_DontCreateNativeAncestors);
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_PaintOnScreen);
        FNoX = true;
    } else if (NoWayland()) {
        // A surface of its own with a buffer of its own: a frame sends the
        // compositor a buffer of the control's size.
        NativoSozinho(*this);
        setAttribute(Qt::WA_PaintOnScreen);
        FBufferProprio = true;
    }
    fBackgroundColor = CorFaceBotao();
    QPalette paleta = palette();
    paleta.setColor(QPalette::WindowText, CorTextoJanela());
    setPalette(paleta);
    resize(50, 18);
    Position = -50;
    Timer.setParent(this); // found by name ("passo") by whoever counts the steps
    Timer.setObjectName("passo");
    connect(&Timer, &QTimer::timeout, this, &TALScrollingText::Avanca);
    Timer.setInterval(fSpeed);
    Reconstroi();
}

TALScrollingText::~TALScrollingText() = default;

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

bool TALScrollingText::eventFilter(QObject* p_Objeto, QEvent* p_Evento)
{
    if (FDesenhoWayland && p_Evento->type() == QEvent::PlatformSurface
        && static_cast<QPlatformSurfaceEvent*>(p_Evento)->surfaceEventType()
               == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
        FDesenhoWayland->Esquece();
    return QWidget::eventFilter(p_Objeto, p_Evento);
}

void TALScrollingText::hideEvent(QHideEvent* p_Evento)
{
    QWidget::hideEvent(p_Evento);
    // Qt may make the surface again when the control shows.
    if (FDesenhoWayland)
        FDesenhoWayland->Esquece();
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
    // Drawn without smoothing, the text has exactly one colour, by which the
    // fade finds its pixels again.
    QFont fonte = font();
    fonte.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics medidas(fonte);
    const int larguraTexto = medidas.horizontalAdvance(fText);
    FCorTexto = CorFonte().rgb();

    WholeBitmap = QImage(larguraTexto + 2 * largura, altura, QImage::Format_RGB32);
    WholeBitmap.fill(fBackgroundColor);
    {
        QPainter pintor(&WholeBitmap);
        pintor.setFont(fonte);
        pintor.setPen(QColor(FCorTexto));
        const int alturaTexto = medidas.height();
        int y = 0;
        if (fLayout == TTextLayout::tlCenter)
            y = altura / 2 - alturaTexto / 2;
        else if (fLayout == TTextLayout::tlBottom)
            y = altura - alturaTexto;
        pintor.drawText(largura, y + medidas.ascent(), fText);
    }
    if (FDesenhoX11)
        FDesenhoX11->GuardaImagem(QImage()); // the strip the server keeps is stale
    FEnviadoAoWayland = false; // and the one the compositor keeps
    PreparaDegrade(largura, altura);
    // A strip that no longer covers the control from the current position
    // (a shorter text, a narrower control) starts again.
    if (Parado() || Position > 0 || Position < width() - LarguraFaixa())
        PosicaoInicial();
    AtualizaTimer();
    update();
}

void TALScrollingText::PreparaDegrade(int p_Largura, int p_Altura)
{
    // Fade steps beyond the control's width fall outside it.
    const int colunas = std::min(fEdgeFadeWidth, p_Largura);
    FCoresColunas.fill(FCorTexto, p_Largura);
    for (int i = 0; i < colunas; ++i) {
        const QRgb cor = CorDoDegrade(fBackgroundColor, CorFonte(), i + 1, fEdgeFadeWidth).rgb();
        FCoresColunas[i] = cor;
        FCoresColunas[p_Largura - i - 1] = cor;
    }
    FFaixasDegrade.clear();
    if (colunas > 0 && 2 * colunas >= p_Largura)
        FFaixasDegrade = {{0, p_Largura}};
    else if (colunas > 0)
        FFaixasDegrade = {{0, colunas}, {p_Largura - colunas, p_Largura}};
    const int largura = FFaixasDegrade.isEmpty() ? 1 : FFaixasDegrade[0].second - FFaixasDegrade[0].first;
    DrawnBitmap = QImage(largura, p_Altura, QImage::Format_RGB32);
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
    if (FNoX && isVisible())
        DesenhaNaJanelaX();
    else if (FBufferProprio && isVisible())
        DesenhaNoBufferProprio();
    else
        update();
}

QPaintEngine* TALScrollingText::paintEngine() const
{
    // Painting on screen: no engine, the control draws through X itself.
    return nullptr;
}

void TALScrollingText::paintEvent(QPaintEvent*)
{
    if (FNoX) {
        DesenhaNaJanelaX();
        return;
    }
    if (FBufferProprio) {
        DesenhaNoBufferProprio();
        return;
    }
    QPainter pintor(this);
    Desenha(pintor);
}

bool TALScrollingText::PreparaDesenhoX()
{
    if (!FDesenhoX11 || FDesenhoX11->Janela() != winId())
        FDesenhoX11 = TDesenhoX11::Para(*this);
    return FDesenhoX11 != nullptr;
}

// A window whose pixels X keeps in another layout is painted by Qt, as
// everywhere else.
void TALScrollingText::DeixaDeDesenharNoX()
{
    FNoX = false;
    FDesenhoX11.reset();
    setAttribute(Qt::WA_PaintOnScreen, false);
    update();
}

void TALScrollingText::DesenhaNaJanelaX()
{
    if (!PreparaDesenhoX()) {
        DeixaDeDesenharNoX();
        return;
    }
    const QRect controle = rect();
    const QRect faixa(Position, 0, WholeBitmap.width(), WholeBitmap.height());
    const bool faixaCabe = WholeBitmap.width() <= LadoMaximoX && WholeBitmap.height() <= LadoMaximoX;
    if (faixaCabe && (controle & faixa) == controle) {
        if (!FDesenhoX11->TemImagem())
            FDesenhoX11->GuardaImagem(WholeBitmap);
        FDesenhoX11->CopiaDaImagem(controle.translated(-Position, 0), QPoint(0, 0));
        for (const auto& [de, ate] : FFaixasDegrade) {
            PreparaQuadroDegrade(de, ate);
            FDesenhoX11->Envia(DrawnBitmap, QRect(0, 0, ate - de, DrawnBitmap.height()), QPoint(de, 0));
        }
    } else {
        // The strip does not cover the control, or is too wide to keep:
        // the whole frame goes as it is.
        FDesenhoX11->Envia(Quadro(), controle, QPoint(0, 0));
    }
    FDesenhoX11->Descarrega();
}

void TALScrollingText::DesenhaNoBufferProprio()
{
    QWindow* janela = windowHandle();
    if (!janela || !janela->handle())
        return;
    if (FDesenhoWayland || PreparaDesenhoWayland()) {
        if (!FEnviadoAoWayland) {
            FDesenhoWayland->GuardaImagem(WholeBitmap);
            FDesenhoWayland->GuardaFundo(fBackgroundColor);
            FDesenhoWayland->GuardaSobreposicoes(CamadasDegrade());
            FEnviadoAoWayland = true;
        }
        FDesenhoWayland->Mostra(Position);
        return;
    }
    if (!FBuffer || FBuffer->window() != janela)
        FBuffer = std::make_unique<QBackingStore>(janela);
    const QRect controle = rect();
    if (FBuffer->size() != controle.size())
        FBuffer->resize(controle.size());
    FBuffer->beginPaint(controle);
    {
        QPainter pintor(FBuffer->paintDevice());
        Desenha(pintor);
    }
    FBuffer->endPaint();
    FBuffer->flush(controle);
}

// Asked once: on a scaled screen (or without the compositor's shared
// memory) the control keeps Qt's buffer of its size.
bool TALScrollingText::PreparaDesenhoWayland()
{
    if (FSemDesenhoWayland)
        return false;
    FDesenhoWayland = TDesenhoWayland::Para(*this);
    FSemDesenhoWayland = !FDesenhoWayland;
    // What was made inside the surface goes with it: a surface Qt makes
    // again could even come at the same address.
    if (FDesenhoWayland)
        windowHandle()->installEventFilter(this);
    FEnviadoAoWayland = false;
    return !FSemDesenhoWayland;
}

// The fade as layers of the background colour over the strip, opaque at the
// edge and clear where the text has the font colour: over a text pixel a
// column's layer gives that column's fade colour, over the background the
// background.
QList<std::pair<QPoint, QImage>> TALScrollingText::CamadasDegrade() const
{
    const QColor fundo = fBackgroundColor;
    const QColor fonte = QColor(FCorTexto);
    // The channel where font and background differ most tells each column's
    // share of the background.
    const int canais[3][2] = {{fundo.red(), fonte.red()}, {fundo.green(), fonte.green()}, {fundo.blue(), fonte.blue()}};
    int canal = 0;
    for (int c = 1; c < 3; ++c)
        if (std::abs(canais[c][1] - canais[c][0]) > std::abs(canais[canal][1] - canais[canal][0]))
            canal = c;
    const int diferenca = canais[canal][1] - canais[canal][0];
    QList<std::pair<QPoint, QImage>> camadas;
    for (const auto& [de, ate] : FFaixasDegrade) {
        QImage camada(ate - de, std::max(1, height()), QImage::Format_ARGB32_Premultiplied);
        for (int x = de; x < ate; ++x) {
            const QColor cor(FCoresColunas[x]);
            const int valor = canal == 0 ? cor.red() : canal == 1 ? cor.green() : cor.blue();
            const double parteFonte = diferenca == 0 ? 1.0 : double(valor - canais[canal][0]) / diferenca;
            const int alfa = std::clamp(int(std::lround(255 * (1.0 - parteFonte))), 0, 255);
            const QRgb pixel = qPremultiply(qRgba(fundo.red(), fundo.green(), fundo.blue(), alfa));
            for (int y = 0; y < camada.height(); ++y)
                reinterpret_cast<QRgb*>(camada.scanLine(y))[x - de] = pixel;
        }
        camadas.append({QPoint(de, 0), camada});
    }
    return camadas;
}

QImage TALScrollingText::Quadro()
{
    QImage quadro(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    QPainter pintor(&quadro);
    Desenha(pintor);
    return quadro;
}

void TALScrollingText::Desenha(QPainter& p_Pintor)
{
    PintaFaixa(p_Pintor, rect(), WholeBitmap, Position, fBackgroundColor);
    for (const auto& [de, ate] : FFaixasDegrade)
        DesenhaDegrade(p_Pintor, de, ate);
}

void TALScrollingText::DesenhaDegrade(QPainter& p_Pintor, int p_De, int p_Ate)
{
    PreparaQuadroDegrade(p_De, p_Ate);
    p_Pintor.drawImage(QPoint(p_De, 0), DrawnBitmap, QRect(0, 0, p_Ate - p_De, DrawnBitmap.height()));
}

void TALScrollingText::PreparaQuadroDegrade(int p_De, int p_Ate)
{
    const qint64 larguraFaixa = WholeBitmap.width();
    const QRgb fundo = fBackgroundColor.rgb();
    for (int y = 0; y < DrawnBitmap.height(); ++y) {
        const QRgb* faixa = reinterpret_cast<const QRgb*>(WholeBitmap.constScanLine(y));
        QRgb* destino = reinterpret_cast<QRgb*>(DrawnBitmap.scanLine(y));
        for (int x = p_De; x < p_Ate; ++x) {
            const qint64 xFaixa = x - qint64(Position);
            QRgb cor = fundo;
            if (xFaixa >= 0 && xFaixa < larguraFaixa) {
                cor = faixa[xFaixa];
                if (((cor ^ FCorTexto) & 0xFFFFFF) == 0)
                    cor = FCoresColunas[x];
            }
            destino[x - p_De] = cor;
        }
    }
}
