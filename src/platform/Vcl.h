// Panels and labels that behave like the classic form designer's: a design box
// in the parent, an alignment (top, bottom, left, right, client) that the
// parent applies on every resize, fonts kept as whole point sizes, colours
// given as stored blue-green-red integers.
#pragma once

#include <QColor>
#include <QLabel>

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

// Draws a label's text with its font made smaller, when needed, so that the
// whole text fits the width; the font itself (and its point size) stays.
void PintaTextoAjustado(QLabel* p_Rotulo);

class TPanel : public QLabel
{
    Q_OBJECT
public:
    TPanel(QWidget* p_Pai, const QString& p_Nome, bool p_ComBorda = true);

    QString Caption() const { return text(); }
    void SetCaption(const QString& p_Texto) { setText(p_Texto); }
    void SetCor(const QColor& p_Cor);
    void SetCorFonte(const QColor& p_Cor);
    QColor CorFonte() const;

    int Tag = 0;
    // Texts wider than the panel are drawn smaller instead of clipped.
    bool AjustaLargura = false;

protected:
    void resizeEvent(QResizeEvent* p_Evento) override;
    void paintEvent(QPaintEvent* p_Evento) override;
};

class TLabel : public QLabel
{
    Q_OBJECT
public:
    // A transparent label shows its parent's background behind the text.
    TLabel(QWidget* p_Pai, const QString& p_Nome, bool p_Transparente);

    QString Caption() const { return text(); }
    void SetCaption(const QString& p_Texto) { setText(p_Texto); }
    void SetCor(const QColor& p_Cor);
    // Texts wider than the label are drawn smaller instead of clipped.
    bool AjustaLargura = false;

protected:
    void paintEvent(QPaintEvent* p_Evento) override;
};
