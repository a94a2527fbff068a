// What the four labelled controls share: their caption label (a sibling in
// the same parent, placed beside or behind the control whenever the control
// is moved or resized, shown and hidden with it), their colours, and the
// help page a click opens while the help cursor is up.
#pragma once

#include <QColor>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QWidget>

// The look, as stored blue-green-red integers.
namespace CoresVX {
constexpr int FundoFoco = 13828095;           // #FFFFD2
constexpr int BordaFoco = 7452927;            // #FFB871
constexpr int FundoSomenteLeitura = 16053492; // #F4F4F4
constexpr int BordaTexto = 13743256;          // #98B4D1
constexpr int BordaHora = 13086622;           // #9EAFC7
constexpr int BordaCheckBox = 14585439;       // #5F8EDE
constexpr int FundoLabel = 15588813;          // #CDDDED
constexpr int FundoLabelHora = 15525344;      // #E0E5EC
constexpr int FonteLabel = 5581568;           // #002B55
} // namespace CoresVX

// Where the label goes: left of the control (two pixels of overlap), above
// it, or behind it at the same bounds (the check box's framed background).
enum class TLugarLabel { Esquerda, Acima, Atras };

struct TAparenciaLabel
{
    bool Contorno = true; // opaque with border and background; otherwise transparent
    int Fundo = CoresVX::FundoLabel;
    int Borda = CoresVX::BordaTexto;
    Qt::Alignment Alinhamento = Qt::AlignLeft;
};

// The label's box for a control at p_Controle and a label of p_Label's size.
QRect GeometriaLabel(TLugarLabel p_Lugar, const QRect& p_Controle, const QSize& p_Label);
void AplicaAparenciaLabel(QLabel* p_Label, const TAparenciaLabel& p_Aparencia);
QLabel* CriaSubLabel(QWidget* p_Pai, const QString& p_Caption);

// Style sheet of an edit of class p_Classe: white, single border of
// p_Borda, the focus colours, a grey face when disabled and, when
// p_SeletorSomenteLeitura is given, the read-only background for it.
QString FolhaEstiloEdicao(const QString& p_Classe, int p_Borda, int p_EspessuraBorda,
                          const QString& p_SeletorSomenteLeitura = QString());
// "Verdana" at p_Pontos points.
void DefineFonteEdicao(QWidget* p_Controle, int p_Pontos, bool p_Negrito);
// Leaving for another control of the window, not the window losing the
// keyboard to a message or a pop-up.
bool SaidaDoCampo(Qt::FocusReason p_Motivo);
// Gives the focus back to the control once the current event is over, when
// it can still take it.
void RetomaFoco(QWidget* p_Controle);
// Styles the widget again after a property its style sheet selects on changed.
void RepoliEstilo(QWidget* p_Controle);

// When the help cursor is up: puts the normal cursor back and, for a help
// context above 0, opens that page of the help site. True when it was up.
bool TrataCliqueAjuda(int p_ContextoAjuda);
// The help site: PARÂMETROS/AJUDA of TAVOR_CLIENTE.INI beside the program,
// or the built-in address.
QString SiteAjuda();

// A control of base class TBase with its caption label.
template <class TBase>
class TVX_ComLabel : public TBase
{
public:
    // The caption label; nullptr once something else has deleted it.
    QLabel* VX_Label() const { return FLabel; }
    // Caption and width at once, the label placed again.
    void DefineLabel(const QString& p_Caption, int p_Largura)
    {
        if (!FLabel)
            return;
        FLabel->setText(p_Caption);
        FLabel->resize(p_Largura, FLabel->height());
        PosicionaLabel();
    }
    // Places the label by the control's bounds and applies its look.
    void PosicionaLabel()
    {
        if (!FLabel)
            return;
        AplicaAparenciaLabel(FLabel, FAparencia);
        FLabel->setGeometry(GeometriaLabel(FLugar, this->geometry(), FLabel->size()));
        if (FLugar == TLugarLabel::Atras)
            FLabel->lower();
        AcompanhaVisibilidade();
    }

protected:
    TVX_ComLabel(QWidget* p_Pai, const QString& p_Caption, TLugarLabel p_Lugar, const TAparenciaLabel& p_Aparencia)
        : TBase(p_Pai), FLabel(CriaSubLabel(p_Pai, p_Caption)), FLugar(p_Lugar), FAparencia(p_Aparencia)
    {
        FLabel->setBuddy(this);
        AplicaAparenciaLabel(FLabel, FAparencia);
        AcompanhaVisibilidade();
    }
    ~TVX_ComLabel() override { delete FLabel.data(); }

    // Takes effect when the bounds are next set.
    void DefineLugarLabel(TLugarLabel p_Lugar, const TAparenciaLabel& p_Aparencia)
    {
        FLugar = p_Lugar;
        FAparencia = p_Aparencia;
    }

    bool event(QEvent* p_Evento) override
    {
        const bool resultado = TBase::event(p_Evento);
        switch (p_Evento->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            PosicionaLabel();
            break;
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            AcompanhaVisibilidade();
            break;
        case QEvent::ParentChange:
            if (FLabel) {
                FLabel->setParent(this->parentWidget());
                PosicionaLabel();
            }
            break;
        default:
            break;
        }
        return resultado;
    }

private:
    // Shown whenever the control would be; never a window of its own.
    void AcompanhaVisibilidade()
    {
        if (FLabel)
            FLabel->setVisible(FLabel->parentWidget() && !this->isHidden());
    }

    QPointer<QLabel> FLabel;
    TLugarLabel FLugar;
    TAparenciaLabel FAparencia;
};
