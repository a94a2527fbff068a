// What the proportional rescale leaves to be done for the waiting room to
// read every text: a readable floor and growth with the screen for the texts
// whose size the rescale keeps, air around the headers, the date and the
// clock, room for the longest location on two lines over the desk number, a
// portrait screen's desk stacked under the ticket, the history's rows of one
// height with columns and sizes that do not change with the calls shown, the
// ticket never smaller than the desk number, an outlined banner, and a place
// for the pointer where nothing shows a hint.
#pragma once

#include <QList>
#include <QMetaObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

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
    TPanel* Meio;       // holds the ticket's block and the desk's
    TPanel* BlocoSenha; // header, ticket and banner
    TPanel* BlocoMesa;  // location, desk number, date and clock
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

// One of the office's terminals, as its calls are shown.
struct TTerminalExibido
{
    QString Local;      // LOCAL_ATEND, trimmed
    QString NumeroMesa; // NUMERO_MESA, trimmed
};

class TLayoutPainel
{
public:
    explicit TLayoutPainel(const TControlesPainel& p_Controles);
    ~TLayoutPainel();
    TLayoutPainel(const TLayoutPainel&) = delete;
    TLayoutPainel& operator=(const TLayoutPainel&) = delete;

    // After every rescale, on the rescaled design boxes of a window of p_Tamanho.
    void Aplica(QSize p_Tamanho);
    // After the history's texts change: a text longer than any before sizes
    // the history again; otherwise nothing moves.
    void AjustaHistorico();
    // The office's terminals: the location over the desk number and the
    // history are sized once for the longest of them.
    void DefineTerminais(const QList<TTerminalExibido>& p_Terminais);
    // Where the pointer rests, in the window: over no control with a hint,
    // in a corner where most of it falls off the screen.
    QPoint PontoDeRepouso() const;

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
    // Landscape: the desk's block widens as far as the longest location needs
    // on two lines at the floor (the ticket's keeps half the width at least).
    void AjustaPaisagem();
    // Portrait: the desk's block under the ticket's, apart by more than the
    // ticket's capitals are tall.
    void AjustaRetrato(QSize p_Tamanho);
    // The heights the location, the date and the clock need at their floor.
    int AlturaLocal() const;
    int AlturaData() const;
    int AlturaHorario() const;
    void AjustaRodape(QSize p_Tamanho);
    void AjustaLinhas();
    // The columns and sizes of the history, from the longest texts known.
    void DimensionaHistorico();
    // The desk number never larger than the ticket.
    void LimitaMesa();
    // A location shown that is longer than every one known.
    void LocalExibido();
    // The longest location known, as the header over the desk number shows it.
    QString LocalMaisLongo() const;

    TControlesPainel FC;
    bool FAplicado = false;
    QSize FTamanho;
    // The rescaled design boxes of the rows' labels, in their panels.
    std::array<QRect, 3> FCaixaSenha, FCaixaPreferencial, FCaixaMesa;
    std::array<QRect, 3> FAreaLinha;
    int FEspaco = 0; // between two texts of a row
    // What the history and the header over the desk number are sized for.
    QStringList FLocais; // as the header shows them (" " + location)
    // The widest texts of the history's columns: tickets, marks, locations
    // with their desks (as the history shows them: location + " " + desk).
    std::array<QStringList, 3> FAmostras;
    QList<QMetaObject::Connection> FLigacoes;
};
