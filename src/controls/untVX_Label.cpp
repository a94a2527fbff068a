/*
 * Helpers shared by the labelled controls: where a caption label goes relative to its control, how
 * it looks, the edit style sheets and fonts, focus handling on leaving a field, and the
 * help-cursor click. TVX_ComLabel calls GeometriaLabel and AplicaAparenciaLabel on every move or
 * resize. The edit controls pair FolhaEstiloEdicao with RepoliEstilo for property-based read-only
 * colours, and SaidaDoCampo with RetomaFoco to keep the focus in a field that fails validation.
 */
#include "untVX_Label.h"

#include "diagnostics/untLog.h"
#include "platform/InterfaceGrafica.h"
#include "platform/Vcl.h"

#include <QCursor>
#include <QGuiApplication>
#include <QStyle>
#include <QTimer>
#include <QUrl>

namespace {
// A label at a control placed at left 85 starts at the parent's left edge.
constexpr int LarguraLabelPadrao = 87;
constexpr int AlturaLabel = 22;
const QString SiteAjudaPadrao = "https://ajuda.tavor.local";

QString Css(int p_CorBGR)
{
    // The colour in #rrggbb form, as style sheets take it.
    return CorBGR(p_CorBGR).name();
}
} // namespace

QRect GeometriaLabel(TLugarLabel p_Lugar, const QRect& p_Controle, const QSize& p_Label)
{
    switch (p_Lugar) {
    case TLugarLabel::Esquerda:
        // The right edge lies two pixels inside the control: a control at left 85 with an 87-wide
        // label gives left 85 - 87 + 2 = 0.
        return QRect(p_Controle.left() - p_Label.width() + 2, p_Controle.top(), p_Label.width(), p_Controle.height());
    case TLugarLabel::Acima:
        // Raised by the control's height less 4: a control at top 30 and 22 high gives a label top
        // of 12.
        return QRect(p_Controle.left(), p_Controle.top() - p_Controle.height() + 4, p_Label.width(), p_Label.height());
    case TLugarLabel::Atras:
        break;
    }
    return p_Controle;
}

void AplicaAparenciaLabel(QLabel* p_Label, const TAparenciaLabel& p_Aparencia)
{
    const QString folha =
        p_Aparencia.Contorno
            ? QString("QLabel { background-color: %1; border: 1px solid %2; color: %3; }")
                  .arg(Css(p_Aparencia.Fundo), Css(p_Aparencia.Borda), Css(CoresVX::FonteLabel))
            : QString("QLabel { background: transparent; border: none; color: %1; }").arg(Css(CoresVX::FonteLabel));
    // PosicionaLabel runs on every move and resize; setting an unchanged sheet would restyle the
    // label each time.
    if (p_Label->styleSheet() != folha)
        p_Label->setStyleSheet(folha);
    p_Label->setAlignment(p_Aparencia.Alinhamento | Qt::AlignVCenter);
}

QLabel* CriaSubLabel(QWidget* p_Pai, const QString& p_Caption)
{
    auto* label = new QLabel(p_Caption, p_Pai);
    label->setObjectName("SubLabel");
    label->setTextFormat(Qt::PlainText);
    label->setFocusPolicy(Qt::NoFocus);
    label->setFont(QFont("Arial"));
    DefineFontePontos(label, 9);
    label->resize(LarguraLabelPadrao, AlturaLabel);
    return label;
}

QString FolhaEstiloEdicao(const QString& p_Classe, int p_Borda, int p_EspessuraBorda,
                          const QString& p_SeletorSomenteLeitura)
{
    // QString::arg fills every %1, so the class name heads all three rules.
    QString folha = QString("%1 { background-color: #ffffff; border: %2px solid %3; }"
                            " %1:focus { background-color: %4; border: %2px solid %5; }"
                            " %1:disabled { background-color: %6; color: #808080; }")
                        .arg(p_Classe, QString::number(p_EspessuraBorda), Css(p_Borda), Css(CoresVX::FundoFoco),
                             Css(CoresVX::BordaFoco), CorFaceBotao().name());
    if (!p_SeletorSomenteLeitura.isEmpty())
        folha += QString(" %1%2 { background-color: %3; }")
                     .arg(p_Classe, p_SeletorSomenteLeitura, Css(CoresVX::FundoSomenteLeitura));
    return folha;
}

void DefineFonteEdicao(QWidget* p_Controle, int p_Pontos, bool p_Negrito)
{
    QFont fonte("Verdana");
    fonte.setBold(p_Negrito);
    p_Controle->setFont(fonte);
    DefineFontePontos(p_Controle, p_Pontos);
}

bool SaidaDoCampo(Qt::FocusReason p_Motivo)
{
    return p_Motivo != Qt::ActiveWindowFocusReason && p_Motivo != Qt::PopupFocusReason
           && p_Motivo != Qt::MenuBarFocusReason;
}

void RetomaFoco(QWidget* p_Controle)
{
    // The timer's context is the control, so the call is dropped if the control is deleted first;
    // setting the focus inside a focus-out handler would fight the change still underway.
    QTimer::singleShot(0, p_Controle, [p_Controle] {
        if (p_Controle->isEnabled() && p_Controle->isVisible())
            p_Controle->setFocus(Qt::OtherFocusReason);
    });
}

void RepoliEstilo(QWidget* p_Controle)
{
    // Property selectors are matched only at polish time.
    p_Controle->style()->unpolish(p_Controle);
    p_Controle->style()->polish(p_Controle);
    p_Controle->update();
}

QString SiteAjuda()
{
    QString site = LeIni(PastaDoExecutavel() + "TAVOR_CLIENTE.INI", "PARÂMETROS", "AJUDA", QString()).trimmed();
    if (site.isEmpty())
        site = SiteAjudaPadrao;
    // Trailing slashes are removed because the page path is appended with its own leading slash.
    while (site.endsWith('/'))
        site.chop(1);
    return site;
}

bool TrataCliqueAjuda(int p_ContextoAjuda)
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    if (!cursor || cursor->shape() != Qt::WhatsThisCursor)
        return false;
    // Pops the help cursor; the click is consumed even for context 0, with no page opened.
    QGuiApplication::restoreOverrideCursor();
    if (p_ContextoAjuda > 0)
        TInterfaceGrafica::Instancia().AbreEndereco(
            QUrl(SiteAjuda() + "/variaveis/variavelc_" + QString::number(p_ContextoAjuda) + ".htm"));
    return true;
}
