// Panels and labels that behave like the classic form designer's: a design box
// in the parent, an alignment (top, bottom, left, right, client) that the
// parent applies on every resize, fonts kept as whole point sizes, colours
// given as stored blue-green-red integers.
#pragma once

#include <QColor>
#include <QFontMetricsF>
#include <QLabel>

#include <optional>

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// Takes effect at the parent's next RealinhaFilhos (every resize of a panel).
void DefineAlinhamento(QWidget* p_Controle, TAlign p_Alinhamento);
TAlign Alinhamento(const QWidget* p_Controle);

// Places the aligned children of p_Pai inside its contents rectangle: tops
// from the top down, bottoms from the bottom up, then lefts, rights and last
// the client-aligned control in what is left.
void RealinhaFilhos(QWidget* p_Pai);

// Font sizes are whole points; the font is set in pixels (points × 96 / 72)
// so that the picture does not depend on the screen's reported resolution.
void DefineFontePontos(QWidget* p_Controle, int p_Pontos);
int FontePontos(const QWidget* p_Controle);
// Sets family, character height in pixels at 96 pixels per inch, and weight.
void DefineFonte(QWidget* p_Controle, const QString& p_Familia, int p_AlturaPixels, bool p_Negrito,
                 const QColor& p_Cor);
int PixelsParaPontos(int p_Pixels);

// A stored colour integer in blue-green-red byte order.
QColor CorBGR(int p_Valor);
// The system colours the design uses.
QColor CorFaceBotao();
QColor CorTextoJanela();

// Fills the control's background with p_Fundo and writes its text in p_Texto.
void DefineCores(QWidget* p_Controle, const QColor& p_Fundo, const QColor& p_Texto);

// How a text that does not fit its control is fitted.
enum class TAjusteTexto
{
    Nenhum,        // drawn as it is, cut at the control's edges
    Encolhe,       // the font shrinks until the whole text fits: no character is lost
    EncolheECorta, // the font shrinks to no less than its floor, then the text is cut with "…"
};

// The smallest part of its size a text that may be cut keeps when no floor is given.
constexpr double FracaoMinimaFonte = 0.75;

// What a control's text is fitted by, besides its font and its box.
struct TRegraAjuste
{
    TAjusteTexto Ajuste = TAjusteTexto::Nenhum;
    int TetoPixels = 0; // > 0: caps the size (controls that share one size)
    int AlvoPixels = 0; // > the font's size: the size wanted when the box holds it
    int PisoPixels = 0; // > 0: the smallest size before a cut; else 75 % of the font's
    int MaximoLinhas = 1; // 2: the text may break once, at a blank
    // A cut never takes the text after the last blank (the desk number after a location).
    bool PreservaUltimaPalavra = false;
    // Air kept around the ink inside the box: FracaoFolga of the ink's
    // height, no less than FolgaMinimaPixels (texts that must not crowd their
    // panel's edges nor one another).
    bool Folga = false;
    // An outline around the letters, this part of the font's pixel size wide
    // (no less than ContornoMinimoPixels); 0: none.
    double Contorno = 0;
};

constexpr double FracaoFolga = 0.10;
constexpr double FolgaMinimaPixels = 4;
constexpr double ContornoMinimoPixels = 2;

// The air a text of ink p_AlturaTinta tall keeps around it.
double FolgaDoTexto(double p_AlturaTinta);
// The outline's width for a font of p_Pixels under p_Regra (0: none).
double LarguraContorno(int p_Pixels, const TRegraAjuste& p_Regra);

// A text as it is drawn in a given box.
struct TTextoAjustado
{
    int PixelsFonte = 0; // the font's pixel size
    QString Texto;       // the text drawn: the whole text, its start and "…", or two lines joined by '\n'
};

// p_Fonte at a pixel size (at least 1).
QFont FonteEmPixels(QFont p_Fonte, int p_Pixels);

// The box a text's ink and advance take, relative to the start of its baseline.
QRectF CaixaTexto(const QFontMetricsF& p_Medidas, const QString& p_Texto);

// Fits p_Texto into p_Area with p_Fonte (a pixel-sized font) by p_Regra:
// the largest size, up to the font's (or the wanted size), at which its ink
// fits the box in width and height.
TTextoAjustado AjustaTexto(const QFont& p_Fonte, const QString& p_Texto, QSize p_Area, const TRegraAjuste& p_Regra);
// The room p_Texto takes at p_Pixels under p_Regra (ink, outline and air):
// on one line, or broken once at its best blank when the rule allows two lines.
QSizeF EspacoNecessario(const QFont& p_Fonte, const QString& p_Texto, int p_Pixels, const TRegraAjuste& p_Regra);

// One line of a control's text where it is drawn.
struct TLinhaDesenhada
{
    QString Texto;
    QFont Fonte;    // pixel-sized
    QPointF Origem; // the start of its baseline, in the control
};

// A panel's or label's text with its fitting rule.
class TControleTexto : public QLabel
{
    Q_OBJECT
public:
    explicit TControleTexto(QWidget* p_Pai) : QLabel(p_Pai) {}

    QString Caption() const { return text(); }
    void SetCaption(const QString& p_Texto)
    {
        const bool mudou = p_Texto != text();
        setText(p_Texto);
        if (mudou)
            emit CaptionAlterado();
    }

    TAjusteTexto Ajuste = TAjusteTexto::Nenhum;
    bool PreservaUltimaPalavra = false;
    int MaximoLinhas = 1;
    bool Folga = false;  // see TRegraAjuste
    double Contorno = 0; // see TRegraAjuste; drawn in CorContorno
    QColor CorContorno = Qt::black;
    // Kept free of text on both sides (a picture at one side; the text stays centred).
    int MargemHorizontal = 0;

    // Caps the font's pixel size (0: no cap); see AjustaEmGrupo.
    void DefineTetoFonte(int p_Pixels);
    // The size wanted above the font's when the box holds it (0: the font's),
    // and the smallest size before a cut (0: 75 % of the font's).
    void DefineLimitesFonte(int p_AlvoPixels, int p_PisoPixels);
    // The size below which a text that may be cut is cut instead.
    int PixelsMinimos() const;
    // Left-aligned text starts here when the rest of the line fits (-1: at the left edge).
    void DefineInicioPreferido(int p_X);
    // The baseline of the first line, for texts that sit on one line with
    // others (none: the text is centred in height).
    void DefineLinhaBase(std::optional<int> p_Y);

    // Where the text is drawn, and what is drawn there.
    QRect AreaTexto() const;
    TTextoAjustado TextoExibido() const;
    QList<TLinhaDesenhada> LinhasDesenhadas() const;
    // The rule the text is fitted by.
    TRegraAjuste Regra() const;

signals:
    // SetCaption gave the control another text.
    void CaptionAlterado();

protected:
    void paintEvent(QPaintEvent* p_Evento) override;

private:
    int FTetoFonte = 0;
    int FAlvoPixels = 0;
    int FPisoPixels = 0;
    int FInicioPreferido = -1;
    std::optional<int> FLinhaBase;
};

// Gives the controls one size: the smallest any of them needs for its text
// (empty ones need none). Call again after their texts or sizes change.
void AjustaEmGrupo(const QList<TControleTexto*>& p_Controles);

class TPanel : public TControleTexto
{
    Q_OBJECT
public:
    TPanel(QWidget* p_Pai, const QString& p_Nome, bool p_ComBorda = true);

    void SetCor(const QColor& p_Cor);
    void SetCorFonte(const QColor& p_Cor);
    QColor CorFonte() const;

    int Tag = 0;

protected:
    void resizeEvent(QResizeEvent* p_Evento) override;
};

class TLabel : public TControleTexto
{
    Q_OBJECT
public:
    // A transparent label shows its parent's background behind the text.
    TLabel(QWidget* p_Pai, const QString& p_Nome, bool p_Transparente);

    void SetCor(const QColor& p_Cor);
};
