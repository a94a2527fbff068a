/*
 * Dialog that configures the ticket display, built once with fixed pixel geometry and read again
 * from the MONITOR section of an ini file each time Qt shows it. The ticket types load on another
 * thread while the list and Gravar stay disabled; a load counter drops results that arrive after a
 * newer load started. Footer text, speed and increment changes drive a live preview marquee.
 * Gravar validates the choices, writes every key in one call, tells the user, emits
 * ConfiguracoesGravadas and closes the dialog with Rejected.
 */
#include "ConfigMonitor.h"

#include "ALScrollingText.h"
#include "platform/TrabalhoAParte.h"
#include "controls/untVX_CheckBox.h"
#include "controls/untVX_ComboSelecao.h"
#include "controls/untVX_HoraEdit.h"
#include "controls/untVX_TextEdit.h"
#include "data/udmDMClient.h"
#include "diagnostics/untLog.h"
#include "diagnostics/untMensagem.h"
#include "fala/untConfigFala.h"
#include "platform/IniFile.h"
#include "platform/Vcl.h"

#include <QApplication>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QWindow>


#include <algorithm>
#include <utility>

namespace {

const QString Secao = "MONITOR";
// Only types with SENHA_INTERNA = 'N'; the rows are read back by column name, not by position.
const QString SQLTiposAtendimento =
    "SELECT CODATEND_TIPO, TITULO, SIGLA FROM ATEND_TIPO WHERE SENHA_INTERNA = 'N' ORDER BY CODATEND_TIPO";

// The design's client area, with one row more for the spoken calls.
constexpr int Largura = 964;
// With AlturaPainelBotoes the button panel takes the last 41 pixels, so its top is at 427 - 41 =
// 386; the speech row at 360 sits between the marquee's bottom (332 + 18 = 350) and that panel.
constexpr int Altura = 427;
constexpr int TopoLinhaFala = 360;
constexpr int AlturaPainelBotoes = 41;

// The items shown when the stored code is not one of them.
constexpr int IndicePadraoVelocidade = 6; // 35
constexpr int IndicePadraoIncremento = 0; // 1
// The preview's values when a code is not a number.
constexpr int VelocidadePrevia = 50;
// These apply only to the preview; BtBtnGravarClick has its own fallbacks of 35 and 1.
constexpr int IncrementoPrevio = 1;

// "5 | 5", "10 | 10"... for p_De to p_Ate in steps of p_Passo.
QStringList Valores(int p_De, int p_Ate, int p_Passo)
{
    QStringList valores;
    // p_Passo must be above zero or the loop never ends; Valores(5, 50, 5) gives ten items, "5 |
    // 5" to "50 | 50", with the same number on both sides of the bar.
    for (int valor = p_De; valor <= p_Ate; valor += p_Passo)
        valores << QString("%1 | %1").arg(valor);
    return valores;
}

// The volume steps, with a stored volume between them kept as it is.
QStringList ValoresVolume(int p_Armazenado)
{
    QList<int> volumes;
    for (int volume = 0; volume <= 100; volume += 10)
        volumes << volume;
    // Example: stored 35 is added and sorted between 30 and 40, giving twelve items; a stored 40
    // is already there and adds nothing, so no item repeats.
    if (!volumes.contains(p_Armazenado))
        volumes << p_Armazenado;
    std::sort(volumes.begin(), volumes.end());
    QStringList valores;
    for (int volume : volumes)
        valores << QString("%1 | %1").arg(volume);
    return valores;
}

int CodigoNumerico(const TVX_ComboSelecao* p_Combo, int p_Padrao)
{
    bool ok = false;
    // Empty or non-numeric text fails toInt and gives p_Padrao instead.
    const int codigo = p_Combo->GetSigla().toInt(&ok);
    return ok ? codigo : p_Padrao;
}

QString TextoExcecao(const std::exception& p_E)
{
    // The program's own Exception carries its message; any other std::exception falls back to
    // what(), read as UTF-8.
    if (const auto* erro = dynamic_cast<const Exception*>(&p_E))
        return erro->Message();
    return QString::fromUtf8(p_E.what());
}

// The dialog's messages: information, one button, the arrow pointer kept.
void Informa(const QString& p_Texto)
{
    ExibeMensagem(0, p_Texto, TIconeMensagem::Informacao | TBotoesMensagem::Ok, QString(), QString(), 0, {},
                  TBotaoPadrao::Primeiro, true);
}

// A group box's bold caption is not its controls' font.
void SemNegrito(QWidget* p_Controle)
{
    QFont fonte = p_Controle->font();
    fonte.setBold(false);
    p_Controle->setFont(fonte);
}

// The list's rows as designed: 13 pixels high.
class TAlturaItem : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& p_Opcao, const QModelIndex& p_Indice) const override
    {
        // The style's width is kept; only the height is forced.
        return {QStyledItemDelegate::sizeHint(p_Opcao, p_Indice).width(), 13};
    }
};

TVX_CheckBox* CheckBox(QWidget* p_Pai, const char* p_Nome, const QString& p_Caption, QRect p_Caixa)
{
    // Each control is parented on creation, so Qt's parent frees it with the dialog.
    auto* caixa = new TVX_CheckBox(p_Pai);
    caixa->setObjectName(p_Nome);
    caixa->setText(p_Caption);
    caixa->setGeometry(p_Caixa);
    return caixa;
}

TVX_ComboSelecao* Combo(QWidget* p_Pai, const char* p_Nome, const QString& p_Label, int p_LarguraLabel,
                        QRect p_Caixa, const QStringList& p_Valores)
{
    auto* combo = new TVX_ComboSelecao(p_Pai);
    combo->setObjectName(p_Nome);
    combo->setGeometry(p_Caixa);
    combo->DefineLabel(p_Label, p_LarguraLabel);
    // Combos placed inside the bold group boxes would otherwise inherit the bold caption font on
    // their labels.
    SemNegrito(combo->VX_Label());
    combo->SetValues(p_Valores);
    return combo;
}

QGroupBox* GrupoNegrito(QWidget* p_Pai, const char* p_Nome, const QString& p_Titulo, QRect p_Caixa)
{
    auto* grupo = new QGroupBox(p_Titulo, p_Pai);
    grupo->setObjectName(p_Nome);
    grupo->setGeometry(p_Caixa);
    QFont fonte = grupo->font();
    fonte.setBold(true);
    grupo->setFont(fonte);
    return grupo;
}

QPushButton* Botao(QWidget* p_Pai, const char* p_Nome, const QString& p_Caption, QStyle::StandardPixmap p_Glifo,
                   QRect p_Caixa)
{
    auto* botao = new QPushButton(p_Caption, p_Pai);
    botao->setObjectName(p_Nome);
    botao->setGeometry(p_Caixa);
    botao->setIcon(botao->style()->standardIcon(p_Glifo));
    botao->setIconSize(QSize(16, 16));
    return botao;
}

} // namespace

TFrmConfigMonitor::TFrmConfigMonitor(TDMClient* p_DMClient, QWidget* p_Pai) : QDialog(p_Pai), FDMClient(p_DMClient)
{
    setObjectName("FrmConfigMonitor");
    setWindowTitle("Configuração - Monitor de Senhas");
    // A title bar and close button only: no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, CorFaceBotao());
    setPalette(paleta);
    DefineFonte(this, "MS Sans Serif", 11, false, CorTextoJanela());
    // Every control is placed at absolute pixels, so the dialog must not resize.
    setFixedSize(Largura, Altura);
    CriaControles();
    // Needs every control created first, hence after CriaControles.
    DefineOrdemTabulacao();
}

void TFrmConfigMonitor::CriaControles()
{
    VX_CheckBox_Som =
        CheckBox(this, "VX_CheckBox_Som", "Executar SOM em todas as chamadas de senhas", {18, 16, 334, 22});
    VX_CheckBox_EncerraDesliga = CheckBox(this, "VX_CheckBox_EncerraDesliga",
                                          "Encerrar este programa e desligar o computador", {386, 16, 334, 22});
    connect(VX_CheckBox_EncerraDesliga, &QCheckBox::clicked, this,
            &TFrmConfigMonitor::VX_CheckBox_EncerraDesligaClick);

    VX_HoraEdit_HoraEncerraDesliga = new TVX_HoraEdit(this);
    VX_HoraEdit_HoraEncerraDesliga->setObjectName("VX_HoraEdit_HoraEncerraDesliga");
    VX_HoraEdit_HoraEncerraDesliga->setGeometry(908, 16, 48, 22);
    VX_HoraEdit_HoraEncerraDesliga->DefineLabel(" Horário encerrar/desligar", 150);
    // Enabled only while the shutdown box is ticked, by FormShow or the click handler.
    VX_HoraEdit_HoraEncerraDesliga->setEnabled(false);

    GroupBox1 = GrupoNegrito(this, "GroupBox1", "Tipos de Senhas chamadas neste terminal", {16, 50, 501, 246});
    ChkLstBxTipoAtendimento = new QListWidget(GroupBox1);
    ChkLstBxTipoAtendimento->setObjectName("ChkLstBxTipoAtendimento");
    SemNegrito(ChkLstBxTipoAtendimento);
    ChkLstBxTipoAtendimento->setItemDelegate(new TAlturaItem(ChkLstBxTipoAtendimento));
    ChkLstBxTipoAtendimento->setUniformItemSizes(true);
    // The whole group box below its caption.
    ChkLstBxTipoAtendimento->setGeometry(2, 15, GroupBox1->width() - 4, GroupBox1->height() - 17);

    GroupBox2 = GrupoNegrito(this, "GroupBox2", "Mensagem Rodapé", {544, 50, 413, 244});
    VX_ComboSelecao_Velocidade = Combo(GroupBox2, "VX_ComboSelecao_Velocidade", " Velocidade", 80,
                                       {96, 32, 65, 22}, Valores(5, 50, 5));
    // Each change re-applies the speed to the preview, falling back to VelocidadePrevia.
    connect(VX_ComboSelecao_Velocidade, &QComboBox::currentIndexChanged, this,
            &TFrmConfigMonitor::VX_ComboSelecao_VelocidadePropertiesChange);
    VX_ComboSelecao_IncVelocidade = Combo(GroupBox2, "VX_ComboSelecao_IncVelocidade", " Incremento", 80,
                                          {96, 72, 65, 22}, Valores(1, 5, 1));
    connect(VX_ComboSelecao_IncVelocidade, &QComboBox::currentIndexChanged, this,
            &TFrmConfigMonitor::VX_ComboSelecao_IncVelocidadePropertiesChange);

    VX_TextEditMsgRodape = new TVX_TextEdit(this);
    VX_TextEditMsgRodape->setObjectName("VX_TextEditMsgRodape");
    // Free text: none of the name-field behaviours.
    VX_TextEditMsgRodape->SetSomenteLetras(TSomenteLetras::slNao);
    VX_TextEditMsgRodape->SetCapitular(TCapitular::capNao);
    VX_TextEditMsgRodape->SetAutoCompletar(TAutoCompletar::acNao);
    VX_TextEditMsgRodape->SetPosicaoLabel(TPosicaoLabel::poslLeft);
    VX_TextEditMsgRodape->setGeometry(129, 304, 828, 22);
    VX_TextEditMsgRodape->DefineLabel(" Mensagem Rodapé", 121);
    connect(VX_TextEditMsgRodape, &QLineEdit::textChanged, this,
            &TFrmConfigMonitor::VX_TextEditMsgRodapePropertiesChange);

    ALScrollingText1 = new TALScrollingText(this, "ALScrollingText1");
    ALScrollingText1->setGeometry(129, 332, 827, 18);
    DefineFonte(ALScrollingText1, "Cambria", 16, true, CorTextoJanela());
    // The preview scrolls right to left.
    ALScrollingText1->SetTextDirection(TTextDirection::tdRightToLeft);

    // Spoken calls, in the look of the controls above.
    VX_CheckBox_FalarChamada =
        CheckBox(this, "VX_CheckBox_FalarChamada", "Falar as senhas chamadas", {18, TopoLinhaFala, 334, 22});
    // A click is the only signal handled, so FormShow sets the volume's enabled state itself after
    // setChecked.
    connect(VX_CheckBox_FalarChamada, &QCheckBox::clicked, this, &TFrmConfigMonitor::VX_CheckBox_FalarChamadaClick);
    // The x works out to 514: 386, the column of the shutdown checkbox, plus the 130-pixel label
    // width, less 2; the items are replaced by FormShow with the stored volume.
    VX_ComboSelecao_VolumeFala = Combo(this, "VX_ComboSelecao_VolumeFala", " Volume da voz (%)", 130,
                                       {386 + 130 - 2, TopoLinhaFala, 65, 22}, ValoresVolume(100));

    Panel1 = new TPanel(this, "Panel1");
    Panel1->setGeometry(0, Altura - AlturaPainelBotoes, Largura, AlturaPainelBotoes);
    Panel1->SetCor(CorFaceBotao());
    DefineAlinhamento(Panel1, TAlign::alBottom);
    BtBtnCancelar = Botao(Panel1, "BtBtnCancelar", "Cancelar", QStyle::SP_DialogCancelButton, {356, 6, 75, 25});
    // Cancel closes without writing anything.
    connect(BtBtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    BtBtnGravar = Botao(Panel1, "BtBtnGravar", "Gravar", QStyle::SP_DialogSaveButton, {533, 6, 75, 25});
    // As default button, Enter in the dialog runs Gravar.
    BtBtnGravar->setDefault(true);
    connect(BtBtnGravar, &QPushButton::clicked, this, &TFrmConfigMonitor::BtBtnGravarClick);
    RealinhaFilhos(this);
}

// Across the top row, then the ticket types, the footer, speech and the buttons.
void TFrmConfigMonitor::DefineOrdemTabulacao()
{
    const QList<QWidget*> ordem = {VX_CheckBox_Som,
                                   VX_CheckBox_EncerraDesliga,
                                   VX_HoraEdit_HoraEncerraDesliga,
                                   ChkLstBxTipoAtendimento,
                                   VX_ComboSelecao_Velocidade,
                                   VX_ComboSelecao_IncVelocidade,
                                   VX_TextEditMsgRodape,
                                   VX_CheckBox_FalarChamada,
                                   VX_ComboSelecao_VolumeFala,
                                   BtBtnCancelar,
                                   BtBtnGravar};
    // Each widget is linked to the one before it: eleven widgets, ten links.
    for (qsizetype i = 1; i < ordem.size(); ++i)
        QWidget::setTabOrder(ordem[i - 1], ordem[i]);
}

void TFrmConfigMonitor::DefineTratadorExcecoes(std::function<void(const std::exception&)> p_Tratador)
{
    // May stay empty: load failures then reach nobody, and save failures only their log line and
    // message.
    FTratadorExcecoes = std::move(p_Tratador);
}

int TFrmConfigMonitor::ExibeSobre(QWidget* p_Janela)
{
    if (p_Janela) {
        // Kept above the display by the window manager, when there is one.
        winId();
        if (QWindow* janela = p_Janela->windowHandle())
            windowHandle()->setTransientParent(janela);
        const QScreen* tela = p_Janela->screen();
        // Without a screen the window's own geometry stands in as the area to clamp to.
        move(PosicaoSobre(p_Janela->geometry(), tela ? tela->availableGeometry() : p_Janela->geometry(), size()));
    }
    // A successful save also ends with Rejected (Grava calls done), so callers learn of it from
    // ConfiguracoesGravadas, not from this result.
    return exec();
}

QPoint TFrmConfigMonitor::PosicaoSobre(const QRect& p_Janela, const QRect& p_Tela, const QSize& p_Tamanho)
{
    // Example: window and screen both 0,0 1920x1080, dialog 964x427, gives the corner (478, 326);
    // a window wholly off the screen centres the dialog on the screen instead.
    const QRect area = p_Janela.intersected(p_Tela).isEmpty() ? p_Tela : p_Janela.intersected(p_Tela);
    QPoint canto(area.x() + (area.width() - p_Tamanho.width()) / 2, area.y() + (area.height() - p_Tamanho.height()) / 2);
    // Only left and top are clamped, so a dialog larger than the area keeps its title bar on the
    // screen.
    canto.setX(std::max(canto.x(), p_Tela.left()));
    canto.setY(std::max(canto.y(), p_Tela.top()));
    return canto;
}

void TFrmConfigMonitor::showEvent(QShowEvent* p_Evento)
{
    QDialog::showEvent(p_Evento);
    // Spontaneous shows come from the window system, such as a restore; only Qt's own show
    // reloads, so those keep what was typed.
    if (p_Evento->spontaneous())
        return;
    FormShow();
    TomaOFoco();
}

void TFrmConfigMonitor::TomaOFoco()
{
    // Focus starts on the first control of the tab order.
    VX_CheckBox_Som->setFocus(Qt::OtherFocusReason);
    // Without a window manager nobody gives a new window the keyboard: ask
    // for it once the window is on the screen.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible())
            return;
        raise();
        activateWindow();
        // Shown again while its window still had the keyboard (the platform
        // saw no change when it was hidden), the widgets were not told: tell them.
        if (!isActiveWindow() && QGuiApplication::focusWindow() == windowHandle())
            QApplication::setActiveWindow(this);
    });
}

// Every time the dialog opens: the stored values, read again.
void TFrmConfigMonitor::FormShow()
{
    // Only a user's click runs VX_CheckBox_EncerraDesligaClick: the changes
    // below do not.
    VX_CheckBox_EncerraDesliga->setChecked(false);
    // Everything is cleared first, so a value that cannot be read shows empty and not the last
    // session's text.
    VX_HoraEdit_HoraEncerraDesliga->Limpa();
    VX_HoraEdit_HoraEncerraDesliga->setEnabled(false);
    VX_TextEditMsgRodape->clear();
    ALScrollingText1->SetText(QString());

    // Started before the stored values are read; the list fills later, when the query returns.
    CarregaTiposAtendimento();

    VX_CheckBox_Som->setChecked(StatusSom() == "S");
    VX_CheckBox_EncerraDesliga->setChecked(StatusDesligar() == "S");
    if (VX_CheckBox_EncerraDesliga->isChecked()) {
        VX_HoraEdit_HoraEncerraDesliga->setEnabled(true);
        VX_HoraEdit_HoraEncerraDesliga->setText(HoraEncerraDesliga());
        // A stored time that fails the check unticks the option, so saving without edits never
        // writes it back.
        if (!VX_HoraEdit_HoraEncerraDesliga->HoraValida(false)) {
            VX_CheckBox_EncerraDesliga->setChecked(false);
            VX_HoraEdit_HoraEncerraDesliga->Limpa();
            VX_HoraEdit_HoraEncerraDesliga->setEnabled(false);
        }
    }
    VX_TextEditMsgRodape->setText(MensagemRodape());
    // The second argument is the item shown when the stored number is not in the list.
    VX_ComboSelecao_Velocidade->SetTexto(QString::number(VelocidadeMSGRodape()), IndicePadraoVelocidade);
    VX_ComboSelecao_IncVelocidade->SetTexto(QString::number(IncVelocidadeMSGRodape()), IndicePadraoIncremento);

    const TConfigFala fala = LeConfigFala(ArquivoConfiguracao());
    VX_CheckBox_FalarChamada->setChecked(fala.FalarChamada);
    VX_ComboSelecao_VolumeFala->SetValues(ValoresVolume(fala.VolumeFala));
    // The fallback is the last item; the list always holds the stored volume, so it is used only
    // if the match itself fails.
    VX_ComboSelecao_VolumeFala->SetTexto(QString::number(fala.VolumeFala), VX_ComboSelecao_VolumeFala->count() - 1);
    VX_ComboSelecao_VolumeFala->setEnabled(fala.FalarChamada);
}

// The query runs on a thread of its own, on an attachment of its own: a
// silent network holds that thread until the deadline, never the window's.
// Meanwhile the list says so and nothing can be saved from it.
void TFrmConfigMonitor::CarregaTiposAtendimento()
{
    ChkLstBxTipoAtendimento->clear();
    if (!FDMClient)
        return;
    // Each load gets a new number; FCargaEmCurso is non-zero only while a load is awaited.
    const quint64 carga = ++FCargas;
    FCargaEmCurso = carga;
    auto* aviso = new QListWidgetItem("Carregando...", ChkLstBxTipoAtendimento);
    // NoItemFlags: the notice cannot be ticked, and it has no UserRole sigla for SiglasMarcadas to
    // save.
    aviso->setFlags(Qt::NoItemFlags);
    ChkLstBxTipoAtendimento->setEnabled(false);
    BtBtnGravar->setEnabled(false);
    using TTipos = std::shared_ptr<std::vector<TTipoAtendimento>>;
    ExecutaAParteEDevolve(
        this,
        [] {
            std::pair<TTipos, std::exception_ptr> lidos{std::make_shared<std::vector<TTipoAtendimento>>(), nullptr};
            try {
                const std::unique_ptr<TClientDataSet> consulta =
                    TDMClient::ConsultaEmConexaoPropria(SQLTiposAtendimento);
                // No data set and no exception: the result has no types and no failure, so the
                // list is left empty.
                if (!consulta) {
                    lidos.first.reset();
                } else {
                    for (consulta->First(); !consulta->Eof(); consulta->Next())
                        lidos.first->push_back({consulta->FieldByName("CODATEND_TIPO").AsInteger(),
                                                consulta->FieldByName("SIGLA").AsString(),
                                                consulta->FieldByName("TITULO").AsString()});
                    consulta->Close();
                }
            } catch (...) {
                // The exception travels as an exception_ptr and is rethrown on the dialog's thread
                // by RecebeTiposAtendimento.
                lidos = {nullptr, std::current_exception()};
            }
            return lidos;
        },
        [carga](TFrmConfigMonitor& p_Dialogo, const std::pair<TTipos, std::exception_ptr>& p_Lidos) {
            p_Dialogo.RecebeTiposAtendimento(carga, p_Lidos.first, p_Lidos.second);
        });
}

void TFrmConfigMonitor::RecebeTiposAtendimento(quint64 p_Carga,
                                               const std::shared_ptr<std::vector<TTipoAtendimento>>& p_Tipos,
                                               std::exception_ptr p_Falha)
{
    if (p_Carga != FCargaEmCurso)
        return; // closed and opened again since: a newer load is on its way
    // Zero marks that no load is awaited.
    FCargaEmCurso = 0;
    ChkLstBxTipoAtendimento->clear();
    ChkLstBxTipoAtendimento->setEnabled(true);
    BtBtnGravar->setEnabled(true);
    // On a failure the types pointer is null, so the list stays empty while the failure is passed
    // on.
    if (p_Tipos)
        PreencheTiposAtendimento(*p_Tipos);
    if (!p_Falha)
        return;
    try {
        std::rethrow_exception(p_Falha);
    } catch (const std::exception& e) {
        // Without a handler the failure is dropped here.
        if (FTratadorExcecoes)
            FTratadorExcecoes(e);
    } catch (...) {
        // Nothing this program throws.
    }
}

// The types this screen may show, ticked when their sigla's first character
// occurs in the stored TIPO_SENHA. A failed query has been reported: the list stays empty.
void TFrmConfigMonitor::PreencheTiposAtendimento(const std::vector<TTipoAtendimento>& p_Tipos)
{
    const QString armazenado = TipoSenhaMonitor();
    for (const TTipoAtendimento& tipo : p_Tipos) {
        // Example: code 3, sigla "PR", title "Preferencial" gives "03: PR - Preferencial"; the
        // code is padded to two digits.
        const QString texto =
            QString("%1: %2 - %3").arg(tipo.Codigo, 2, 10, QChar('0')).arg(tipo.Sigla, tipo.Titulo);
        auto* item = new QListWidgetItem(texto, ChkLstBxTipoAtendimento);
        // The full sigla is kept on the item; SiglasMarcadas saves only its first character.
        item->setData(Qt::UserRole, tipo.Sigla);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // Only a sigla's first character is saved: a longer one is found by it,
        // or a type ticked and saved would come back unticked.
        item->setCheckState(!tipo.Sigla.isEmpty() && armazenado.contains(tipo.Sigla.left(1)) ? Qt::Checked
                                                                                              : Qt::Unchecked);
    }
    if (ChkLstBxTipoAtendimento->count() > 0)
        ChkLstBxTipoAtendimento->setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

void TFrmConfigMonitor::VX_CheckBox_EncerraDesligaClick()
{
    const bool marcado = VX_CheckBox_EncerraDesliga->isChecked();
    VX_HoraEdit_HoraEncerraDesliga->setEnabled(marcado);
    if (marcado)
        VX_HoraEdit_HoraEncerraDesliga->setText(HoraEncerraDesliga());
    else
        VX_HoraEdit_HoraEncerraDesliga->Limpa();
}

void TFrmConfigMonitor::VX_CheckBox_FalarChamadaClick()
{
    VX_ComboSelecao_VolumeFala->setEnabled(VX_CheckBox_FalarChamada->isChecked());
}

void TFrmConfigMonitor::VX_TextEditMsgRodapePropertiesChange()
{
    ALScrollingText1->SetText(VX_TextEditMsgRodape->text());
}

void TFrmConfigMonitor::VX_ComboSelecao_VelocidadePropertiesChange()
{
    ALScrollingText1->SetSpeed(CodigoNumerico(VX_ComboSelecao_Velocidade, VelocidadePrevia));
}

void TFrmConfigMonitor::VX_ComboSelecao_IncVelocidadePropertiesChange()
{
    ALScrollingText1->SetPixelJump(CodigoNumerico(VX_ComboSelecao_IncVelocidade, IncrementoPrevio));
}

QString TFrmConfigMonitor::SiglasMarcadas() const
{
    QStringList siglas;
    for (int i = 0; i < ChkLstBxTipoAtendimento->count(); ++i) {
        const QListWidgetItem* item = ChkLstBxTipoAtendimento->item(i);
        const QString sigla = item->data(Qt::UserRole).toString();
        // Example: ticked "PR" and "N" give "P,N"; unticked items and those without a sigla are
        // skipped.
        if (item->checkState() == Qt::Checked && !sigla.isEmpty())
            siglas << sigla.left(1);
    }
    return siglas.join(',');
}

bool TFrmConfigMonitor::HorarioValido()
{
    TVX_HoraEdit* hora = VX_HoraEdit_HoraEncerraDesliga;
    // An empty field gets the message and the focus back; nothing is saved.
    if (hora->Vazia()) {
        Informa("Informe um horário válido.");
        RetomaFoco(hora);
        return false;
    }
    if (!hora->HoraValida(true))
        return false;
    // 00:00 is read as "no shutdown": saving it would promise one that never comes.
    if (hora->Hora() == QTime(0, 0)) {
        Informa("Informe um horário válido.");
        RetomaFoco(hora);
        return false;
    }
    return true;
}

void TFrmConfigMonitor::BtBtnGravarClick()
{
    TConfiguracoesMonitor configuracoes;
    configuracoes.TipoSenha = SiglasMarcadas();
    // None ticked, which includes a list that failed to load, saves nothing and leaves the dialog
    // open.
    if (configuracoes.TipoSenha.isEmpty()) {
        Informa("Selecione pelo menos uma opção.");
        return;
    }
    configuracoes.EncerrarDesligar = VX_CheckBox_EncerraDesliga->isChecked();
    if (configuracoes.EncerrarDesligar) {
        if (!HorarioValido())
            return;
        // The time is taken only with shutdown on; GravaConfiguracoes writes HORA_ENCERRA empty
        // otherwise.
        configuracoes.HoraEncerra = VX_HoraEdit_HoraEncerraDesliga->text();
    }
    configuracoes.RepetirSom = VX_CheckBox_Som->isChecked();
    configuracoes.MensagemRodape = VX_TextEditMsgRodape->text();
    // The lists hold only valid codes; without a selection, their fallback items.
    configuracoes.Velocidade = CodigoNumerico(VX_ComboSelecao_Velocidade, 35);
    configuracoes.IncVelocidade = CodigoNumerico(VX_ComboSelecao_IncVelocidade, 1);
    configuracoes.FalarChamada = VX_CheckBox_FalarChamada->isChecked();
    // Example: a stored 150 kept as an item by ValoresVolume is saved back as 100.
    configuracoes.VolumeFala = std::clamp(CodigoNumerico(VX_ComboSelecao_VolumeFala, 100), 0, 100);
    Grava(configuracoes);
}

void TFrmConfigMonitor::Grava(const TConfiguracoesMonitor& p_Configuracoes)
{
    try {
        GravaConfiguracoes(p_Configuracoes);
    } catch (const std::exception& e) {
        // The file is as it was; the dialog stays open with what was typed.
        const QString texto = TextoExcecao(e);
        GravaLog("FrmConfigMonitor.BtBtnGravarClick Configurações não gravadas: " + texto, "S");
        ExibeMensagem(0, "Não foi possível gravar as configurações.\r\n" + texto,
                      TIconeMensagem::Erro | TBotoesMensagem::Ok, QString(), QString(), 0, {}, TBotaoPadrao::Primeiro,
                      true);
        if (FTratadorExcecoes)
            FTratadorExcecoes(e);
        return;
    }
    // Reached only when the write threw nothing: message, signal, then the dialog closes.
    Informa("Configurações gravadas com sucesso.\r\nReinicie o sistema.");
    emit ConfiguracoesGravadas();
    done(QDialog::Rejected);
}

QString TFrmConfigMonitor::ArquivoConfiguracao()
{
    return PastaDoExecutavel() + "ROZERERO.ini";
}

namespace {
QString Le(const QString& p_Chave, const QString& p_Padrao)
{
    // Each read opens the file again, so FormShow sees changes made outside the dialog.
    return TIniFile(TFrmConfigMonitor::ArquivoConfiguracao()).ReadString(Secao, p_Chave, p_Padrao);
}
QString SimNao(bool p_Valor)
{
    // Readers compare with "S", so any other stored text counts as off.
    return p_Valor ? "S" : "N";
}
} // namespace

QString TFrmConfigMonitor::TipoSenhaMonitor() const { return Le("TIPO_SENHA", QString()); }
QString TFrmConfigMonitor::StatusSom() const { return Le("REPETIR_SOM", "N"); }
QString TFrmConfigMonitor::StatusDesligar() const { return Le("ENCERRAR_DESLIGAR", "N"); }
// The default "00:00" is the value HorarioValido rejects as no shutdown.
QString TFrmConfigMonitor::HoraEncerraDesliga() const { return Le("HORA_ENCERRA", "00:00"); }
QString TFrmConfigMonitor::MensagemRodape() const { return Le("MENSAGEM_RODAPE", QString()); }

int TFrmConfigMonitor::VelocidadeMSGRodape() const
{
    return TIniFile(ArquivoConfiguracao()).ReadInteger(Secao, "VELOCIDADE_MSG_RODAPE", 30);
}

std::chrono::milliseconds TFrmConfigMonitor::PrazoComandos()
{
    const int segundos = TIniFile(ArquivoConfiguracao()).ReadInteger(Secao, "PRAZO_COMANDOS", 15);
    // A missing, zero or negative value gives 15 seconds.
    return std::chrono::seconds(segundos > 0 ? segundos : 15);
}

int TFrmConfigMonitor::IncVelocidadeMSGRodape() const
{
    return TIniFile(ArquivoConfiguracao()).ReadInteger(Secao, "INC_VELOCIDADE_MSG_RODAPE", 1);
}

void TFrmConfigMonitor::GravaConfiguracoes(const TConfiguracoesMonitor& p_Configuracoes)
{
    const TConfiguracoesMonitor& c = p_Configuracoes;
    // All nine keys go in one WriteStrings call; the speech keys are read back through
    // LeConfigFala on the same file.
    TIniFile(ArquivoConfiguracao())
        .WriteStrings(Secao, {
                                 {"TIPO_SENHA", c.TipoSenha},
                                 {"REPETIR_SOM", SimNao(c.RepetirSom)},
                                 {"ENCERRAR_DESLIGAR", SimNao(c.EncerrarDesligar)},
                                 {"HORA_ENCERRA", c.EncerrarDesligar ? c.HoraEncerra : QString()},
                                 {"MENSAGEM_RODAPE", c.MensagemRodape},
                                 {"VELOCIDADE_MSG_RODAPE", QString::number(c.Velocidade)},
                                 {"INC_VELOCIDADE_MSG_RODAPE", QString::number(c.IncVelocidade)},
                                 {"FALAR_CHAMADA", SimNao(c.FalarChamada)},
                                 {"VOLUME_FALA", QString::number(c.VolumeFala)},
                             });
}
