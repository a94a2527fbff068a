// The footer marquee: one line of text scrolling across the control, fading
// out toward both edges. The text is rendered once, in its final colours,
// into a strip (a blank of one control width, the text, another blank); a
// frame shows the part of the strip under the control and recolours the
// text's pixels in the few fade columns at the edges. The timer runs only
// while there is something to scroll, and a step only asks for a repaint.
// On an X display the control is a window of its own that draws itself
// straight away: the strip is kept on the X server, and a step copies the
// part under the control and sends the fade columns, nothing more. Under
// Wayland it is a surface of its own (alone: its parents and siblings stay in
// the window's buffer), and the compositor keeps the strip, with the fade as
// layers over it: a step tells it which part of the strip to show, and the
// compositor has nothing to answer (a frame painted and sent at each step had
// its buffer given back at each step, which woke the program's threads that
// listen to the compositor, at several times the frame's own cost).
#pragma once

#include <QColor>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <stdexcept>
#include <utility>

class QBackingStore;
class QPainter;
class TDesenhoWayland;
class TDesenhoX11;

enum class TTextLayout { tlTop, tlCenter, tlBottom };
enum class TTextDirection { tdLeftToRight, tdRightToLeft };

class ERangeError : public std::range_error
{
public:
    using std::range_error::range_error;
};

class TALScrollingText : public QWidget
{
    Q_OBJECT
public:
    TALScrollingText(QWidget* p_Pai, const QString& p_Nome);
    ~TALScrollingText() override;

    QString Text() const { return fText; }
    void SetText(const QString& p_Texto);
    // Milliseconds between two steps; zero or less stands the text still at
    // its beginning (its first character at the control's left edge).
    int Speed() const { return fSpeed; }
    void SetSpeed(int p_Velocidade);
    QColor BackgroundColor() const { return fBackgroundColor; }
    void SetBackgroundColor(const QColor& p_Cor);
    int EdgeFadeWidth() const { return fEdgeFadeWidth; }
    void SetEdgeFadeWidth(int p_Largura);
    TTextLayout Layout() const { return fLayout; }
    void SetLayout(TTextLayout p_Layout);
    TTextDirection TextDirection() const { return fTextDirection; }
    void SetTextDirection(TTextDirection p_Direcao);
    // Pixels moved per step; less than 1 counts as 1.
    int PixelJump() const { return fPixelJump; }
    void SetPixelJump(int p_Passo);
    // A disabled marquee stands still.
    bool Enabled() const { return FAtivo; }
    void SetEnabled(bool p_Ativo);
    bool Visible() const { return fVisible; }
    void SetVisible(bool p_Visivel);
    QColor CorFonte() const { return palette().color(QPalette::WindowText); }
    void SetCorFonte(const QColor& p_Cor);

    int Position = 0;
    int LarguraFaixa() const { return WholeBitmap.width(); }
    // True while the timer runs: enabled, shown, with a text, a width and a
    // speed above zero.
    bool Rolando() const { return Timer.isActive(); }
    // The colour of fade step p_Passo of p_Passos, from p_De to p_Para.
    static QColor CorDoDegrade(const QColor& p_De, const QColor& p_Para, int p_Passo, int p_Passos);
    // One timer step.
    void Avanca();
    // The frame at the current position, as the control paints it.
    QImage Quadro();
    // True while the control draws straight onto its X window.
    bool DesenhaNoX() const { return FNoX; }

protected:
    QPaintEngine* paintEngine() const override;
    void paintEvent(QPaintEvent* p_Evento) override;
    void resizeEvent(QResizeEvent* p_Evento) override;
    void changeEvent(QEvent* p_Evento) override;
    void showEvent(QShowEvent* p_Evento) override;
    void hideEvent(QHideEvent* p_Evento) override;
    bool eventFilter(QObject* p_Objeto, QEvent* p_Evento) override;

private:
    void Reconstroi();
    void PreparaDegrade(int p_Largura, int p_Altura);
    void PosicaoInicial();
    bool Parado() const { return fSpeed <= 0; }
    void AtualizaTimer();
    void Desenha(QPainter& p_Pintor);
    void DesenhaDegrade(QPainter& p_Pintor, int p_De, int p_Ate);
    // Fills DrawnBitmap with the fade columns [p_De, p_Ate) of this frame.
    void PreparaQuadroDegrade(int p_De, int p_Ate);
    void DesenhaNaJanelaX();
    bool PreparaDesenhoX();
    void DeixaDeDesenharNoX();
    void DesenhaNoBufferProprio();
    bool PreparaDesenhoWayland();
    QList<std::pair<QPoint, QImage>> CamadasDegrade() const;

    QString fText = "Text";
    QTimer Timer;
    int fSpeed = 50;
    QColor fBackgroundColor;
    QImage WholeBitmap; // the strip, opaque, the text in the font colour
    QRgb FCorTexto = 0; // the text's pixels in the strip
    // Per control column, the colour the text takes there: the fade near
    // the edges, the font colour elsewhere.
    QList<QRgb> FCoresColunas;
    // The column ranges [first, last) where that colour is not the font's.
    QList<std::pair<int, int>> FFaixasDegrade;
    QImage DrawnBitmap; // one fade range of a frame, reused
    int fEdgeFadeWidth = 15;
    TTextLayout fLayout = TTextLayout::tlCenter;
    TTextDirection fTextDirection = TTextDirection::tdLeftToRight;
    int fPixelJump = 1;
    bool fVisible = true;
    bool FAtivo = true;
    bool FNoX = false;
    std::unique_ptr<TDesenhoX11> FDesenhoX11;
    // Under Wayland: the strip and the fade go to the drawing once, and a
    // step only tells it where the strip is (it crops the strip on the
    // compositor, or paints frames where the compositor has no viewports);
    // on a scaled screen the control's own surface is painted into Qt's
    // buffer of its size.
    bool FBufferProprio = false;
    std::unique_ptr<TDesenhoWayland> FDesenhoWayland;
    bool FSemDesenhoWayland = false;
    bool FEnviadoAoWayland = false; // the strip and the fade are on the compositor
    std::unique_ptr<QBackingStore> FBuffer;
};
