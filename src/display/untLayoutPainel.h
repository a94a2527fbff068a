// What the proportional rescale leaves to be done for the waiting room to
// read every text: a readable floor and growth with the screen for the texts
// whose size the rescale keeps, the history's rows of one height with their
// texts on one baseline, the desk's location over the row's free width, and
// clear room around the ticket and the desk number.
#pragma once

#include <QList>
#include <QRect>
#include <QSize>

#include <array>
#include <optional>

class QFont;
class QLabel;
class QWidget;
class TALScrollingText;
class TControleTexto;
class TLabel;
class TPanel;

// The window's controls that the layout places or sizes.
struct TControlesPainel
{
    TPanel* NomeRozerero;
    QLabel* IconeMenu;
    TPanel* CabecalhoSenha;
    TLabel* TituloSenha;
    TPanel* CabecalhoLocal;
    TLabel* Local;
    TPanel* NumeroSenha;
    TPanel* NumeroMesa;
    TPanel* Preferencial;
    TPanel* Data;
    TPanel* Horario;
    TPanel* Chamadas;
    TLabel* TituloChamadas;
    std::array<TPanel*, 3> Linhas; // the first also holds TituloChamadas
    std::array<TLabel*, 3> Senhas;
    std::array<TLabel*, 3> Preferenciais;
    std::array<TLabel*, 3> Mesas;
    TALScrollingText* Rodape;
};

class TLayoutPainel
{
public:
    explicit TLayoutPainel(const TControlesPainel& p_Controles) : FC(p_Controles) {}

    // After every rescale, on the rescaled design boxes of a window of p_Tamanho.
    void Aplica(QSize p_Tamanho);
    // After the history's texts change: the locations' room, one size per
    // column, one baseline per row.
    void AjustaHistorico();

    // The height of the landscape screen the layout is read as: the window's,
    // or for a portrait screen that of a 16:9 screen as wide.
    static double AlturaReferencia(QSize p_Tamanho);
    // The smallest cap height a text may have on a screen of p_Tamanho.
    static double AlturaMaiusculaMinima(QSize p_Tamanho);
    // How much the texts of fixed size grow: as at 1080 lines on larger screens.
    static double Ampliacao(QSize p_Tamanho);
    // The smallest pixel size of p_Fonte whose capitals are p_Altura tall.
    static int PixelsParaMaiuscula(const QFont& p_Fonte, double p_Altura);

private:
    void AjustaFontes(QSize p_Tamanho);
    void AjustaCaixas(QSize p_Tamanho);
    void AjustaRodape(QSize p_Tamanho);
    void AjustaLinhas();
    // Where row p_Linha's texts go, in its panel.
    QRect AreaDaLinha(int p_Linha) const;
    // The right end of the control's drawn text in its parent, or nothing.
    static std::optional<int> FimDoTexto(const TControleTexto* p_Controle);

    TControlesPainel FC;
    bool FAplicado = false;
    // The rescaled design boxes of the rows' labels, in their panels.
    std::array<QRect, 3> FCaixaSenha, FCaixaMesa;
    std::array<QRect, 3> FAreaLinha;
    int FEspaco = 0; // between two texts of a row
};
