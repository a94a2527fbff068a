/*
 * Builds and runs the program's modal message window, and routes every message of the process to
 * it. Mostra creates a TFrmMensagem and fills it with Prepara. It then runs exec, and the window's
 * showEvent (FormShow) lays it out, chooses the focus and starts the automatic closing. A button
 * click or the timer stores the answer in Resposta and TagMensagem, which Mostra returns.
 * TRelatorJanelaMensagem sends each message through NaJanela, so the window opens in the
 * application thread whichever thread asks, after its wait has been clamped. The support e-mail
 * runs without blocking, through SpdBtnEnviarEmailClick, PedeComentario, EnviaAoSuporte and
 * FimEmail, while the window stays open.
 */
#include "ufrmMensagem.h"

#include "ufrmStatusEnvioEmail.h"
#include "untEnviaEmail.h"
#include "untLog.h"
#include "untMensagemSuporte.h"
#include "platform/IniFile.h"
#include "platform/InterfaceGrafica.h"
#include "platform/Sistema.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <mutex>

#ifndef TAVOR_AJUDA_BASE
#define TAVOR_AJUDA_BASE "https://ajuda.tavor.local"
#endif

namespace {

// Guards Observador, which DefineObservadorJanelaMensagem writes and Mostra reads, possibly from
// different threads.
std::mutex TravaGanchos;
std::function<void(TFrmMensagem&)> Observador;

const QColor CorBorda(0x13, 0x73, 0xA9);
constexpr int Largura = 510;
constexpr int AlturaBase = 201;
constexpr int AlturaMaxima = 700;
constexpr int AlturaPainelConfirmacao = 22;
// A memo of up to four lines fits the base height, and each further line adds 16 px. Ten lines
// give (10 − 4) × 16 = 96, so the window is 297 px tall. The growth is capped at 700 − 201 = 499
// px, which is reached from 36 lines on.
constexpr int LinhasSemCrescer = 4;
constexpr int PixelsPorLinha = 16;
// Dynamic property that holds each answer button's code, written by DefineBotao and read back by
// RespostaDe.
const char* const PropResposta = "tavorResposta";

// Sets both Window and Base, so plain panels and the text memo both take the colour. Without
// autoFillBackground a child widget would not paint its background at all.
void Pinta(QWidget* p_Controle, const QColor& p_Fundo, const QColor& p_Texto = Qt::black)
{
    p_Controle->setAutoFillBackground(true);
    QPalette paleta = p_Controle->palette();
    paleta.setColor(QPalette::Window, p_Fundo);
    paleta.setColor(QPalette::Base, p_Fundo);
    paleta.setColor(QPalette::WindowText, p_Texto);
    p_Controle->setPalette(paleta);
}

// The four 32 × 32 pictures: 0 error, 1 question, 2 warning, 3 information.
QPixmap Icone(int p_Figura)
{
    QPixmap imagem(32, 32);
    imagem.fill(Qt::transparent);
    QPainter pintor(&imagem);
    pintor.setRenderHint(QPainter::Antialiasing);
    // The index must be 0 to 3. Figura only returns values in that range.
    const QColor cores[] = {QColor(0xD3, 0x2F, 0x2F), QColor(0x19, 0x76, 0xD2), QColor(0xF9, 0xA8, 0x25),
                            QColor(0x19, 0x76, 0xD2)};
    pintor.setPen(Qt::NoPen);
    pintor.setBrush(cores[p_Figura]);
    // The warning is a triangle and every other picture is a circle. Its sign is drawn 5 px lower
    // so that it sits in the wider lower part.
    if (p_Figura == 2) {
        QPainterPath triangulo;
        triangulo.moveTo(16, 2);
        triangulo.lineTo(31, 29);
        triangulo.lineTo(1, 29);
        triangulo.closeSubpath();
        pintor.drawPath(triangulo);
    } else {
        pintor.drawEllipse(QRectF(1, 1, 30, 30));
    }
    pintor.setPen(p_Figura == 2 ? Qt::black : Qt::white);
    QFont fonte("DejaVu Sans");
    fonte.setBold(true);
    fonte.setPixelSize(20);
    pintor.setFont(fonte);
    const char* sinais[] = {"\u2715", "?", "!", "i"};
    pintor.drawText(QRect(0, p_Figura == 2 ? 5 : 0, 32, 30), Qt::AlignCenter, QString::fromUtf8(sinais[p_Figura]));
    return imagem;
}

// Picture index of an icon: 0 error, 1 question, 2 warning, 3 information.
int Figura(TIconeMensagem p_Icone)
{
    // Any icon not listed here, error included, gets picture 0.
    switch (p_Icone) {
    case TIconeMensagem::Pergunta: return 1;
    case TIconeMensagem::Aviso: return 2;
    case TIconeMensagem::Informacao: return 3;
    default: return 0;
    }
}

int RespostaDe(const QPushButton* p_Botao)
{
    // A button never passed to DefineBotao has no property, so toInt gives 0.
    return p_Botao->property(PropResposta).toInt();
}

// Text as the memo shows it: lone CR and LF both break lines; NUL is dropped.
QString TextoDoMemo(QString p_Texto)
{
    p_Texto.remove(QChar(0));
    // CRLF is replaced first so that it counts as one break. For example, "a\r\nb\rc" becomes
    // "a\nb\nc" and not "a\n\nb\nc".
    p_Texto.replace("\r\n", "\n");
    p_Texto.replace('\r', '\n');
    return p_Texto;
}

int Mostra(const TMensagem& p_Mensagem)
{
    // The arrow is pushed over any busy cursor for as long as the window is up.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    int resposta = 1;
    {
        // The window lives in this block, so it is destroyed before the cursor is restored.
        TFrmMensagem janela;
        janela.Prepara(p_Mensagem);
        std::function<void(TFrmMensagem&)> observador;
        {
            // The observer is copied under the lock and called outside it, so the lock is never
            // held while the window runs.
            std::lock_guard trava(TravaGanchos);
            observador = Observador;
        }
        // The zero-delay timer fires once exec's event loop is running. Since the window is the
        // timer's context, the call is dropped if the window is already gone.
        if (observador)
            QTimer::singleShot(0, &janela, [&janela, observador] { observador(janela); });
        janela.exec();
        resposta = janela.TagMensagem;
    }
    // Pops the arrow pushed above. If ManterSeta is set and another override cursor is still
    // active, that one is turned into an arrow too.
    QApplication::restoreOverrideCursor();
    if (p_Mensagem.ManterSeta && QApplication::overrideCursor())
        QApplication::changeOverrideCursor(Qt::ArrowCursor);
    return resposta;
}

} // namespace

void DefineObservadorJanelaMensagem(std::function<void(TFrmMensagem&)> p_Observador)
{
    std::lock_guard trava(TravaGanchos);
    Observador = std::move(p_Observador);
}

namespace {

// Runs p_Acao in the window thread and waits for it.
template <typename F>
auto NaJanela(F p_Acao) -> decltype(p_Acao())
{
    // Runs the action directly when there is no application object or the caller is already in its
    // thread. Otherwise the action is queued to that thread and the caller blocks until it has
    // run. This also makes it valid to capture resultado and p_Acao's references.
    if (!qApp || QThread::currentThread() == qApp->thread())
        return p_Acao();
    // The return type must be default-constructible, since it is filled in on the other thread.
    decltype(p_Acao()) resultado{};
    QMetaObject::invokeMethod(qApp, [&] { resultado = p_Acao(); }, Qt::BlockingQueuedConnection);
    return resultado;
}

} // namespace

TRelatorJanelaMensagem::TRelatorJanelaMensagem(int p_EsperaPadraoMs, int p_EsperaMaximaMs)
    : FEsperaPadraoMs(p_EsperaPadraoMs), FEsperaMaximaMs(p_EsperaMaximaMs)
{
}

TMensagem TRelatorJanelaMensagem::ComoSeraMostrada(TMensagem p_Mensagem) const
{
    // The default wait is applied first, then the cap. With a default of 5000 and a maximum of
    // 3000, a message with wait 0 gets 3000 and one with 2000 keeps 2000.
    if (p_Mensagem.TempoEspera <= 0)
        p_Mensagem.TempoEspera = FEsperaPadraoMs;
    if (FEsperaMaximaMs > 0 && p_Mensagem.TempoEspera > FEsperaMaximaMs)
        p_Mensagem.TempoEspera = FEsperaMaximaMs;
    return p_Mensagem;
}

TRespostaMensagem TRelatorJanelaMensagem::Exibe(const TMensagem& p_Mensagem)
{
    // The wait is clamped before the thread switch. mensagem stays on this stack frame for the
    // whole blocking call.
    const TMensagem mensagem = ComoSeraMostrada(p_Mensagem);
    return TRespostaMensagem(NaJanela([&] { return Mostra(mensagem); }));
}

std::optional<QString> TRelatorJanelaMensagem::PerguntaTexto(const QString& p_Titulo, const QString& p_Rotulo,
                                                             const QString& p_Padrao)
{
    return NaJanela([&] { return TInterfaceGrafica::Instancia().PerguntaTexto(p_Titulo, p_Rotulo, p_Padrao); });
}

void InstalaJanelaMensagens(int p_EsperaPadraoMs, int p_EsperaMaximaMs)
{
    // A single reporter per process. Reassigning it changes the waits while the pointer given to
    // DefineRelatorMensagens stays valid.
    static TRelatorJanelaMensagem relator;
    relator = TRelatorJanelaMensagem(p_EsperaPadraoMs, p_EsperaMaximaMs);
    DefineRelatorMensagens(&relator);
}

// Frameless and without a parent, the window draws its own title bar (dragged through eventFilter)
// and stays above other windows.
TFrmMensagem::TFrmMensagem() : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName("FrmMensagem");
    setWindowTitle("TAVOR");
    setModal(true);
    CriaControles();
    // First layout, with the confirmation panel. FormShow lays the window out again once the text
    // is known.
    Posiciona(0, true);
}

void TFrmMensagem::CriaControles()
{
    Pinta(this, QColor(0xF9, 0xF9, 0xF9));
    // Created first, so it lies beneath the other panels. It fills the whole window with the
    // border colour, and the panels placed 5 px in leave a 5 px frame.
    JvPanel1 = new QFrame(this);
    JvPanel1->setObjectName("JvPanel1");
    Pinta(JvPanel1, CorBorda);

    JvGHPnlTitulo = new QWidget(this);
    JvGHPnlTitulo->setObjectName("JvGHPnlTitulo");
    Pinta(JvGHPnlTitulo, CorBorda, Qt::white);
    LblTitulo = new QLabel("TAVOR", JvGHPnlTitulo);
    LblTitulo->setObjectName("LblTitulo");
    QFont titulo = LblTitulo->font();
    titulo.setBold(true);
    LblTitulo->setFont(titulo);
    LblTitulo->move(10, 6);
    // Two white 1-pixel lines under the title. Posiciona looks them up by these names.
    for (const char* nome : {"Shape1", "Shape2"}) {
        auto* linha = new QFrame(JvGHPnlTitulo);
        linha->setObjectName(nome);
        Pinta(linha, Qt::white);
    }

    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    Pinta(Panel1, Qt::white);
    ImgMensagem = new QLabel(Panel1);
    ImgMensagem->setObjectName("ImgMensagem");
    // The speed buttons (SpdBtn*) are clicked, never focused: the focus
    // order is the memo's, the check box's and the answer buttons'.
    SpdBtnSQL = new QPushButton("SQL", Panel1);
    SpdBtnSQL->setObjectName("SpdBtnSQL");
    SpdBtnSQL->setFocusPolicy(Qt::NoFocus);
    SpdBtnSQL->hide();
    MmMensagem = new QPlainTextEdit(Panel1);
    MmMensagem->setObjectName("MmMensagem");
    MmMensagem->setReadOnly(true);
    MmMensagem->setFrameShape(QFrame::NoFrame);
    MmMensagem->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MmMensagem->setFocusPolicy(Qt::ClickFocus);

    PnlMensagemChkBx = new QWidget(this);
    PnlMensagemChkBx->setObjectName("PnlMensagemChkBx");
    Pinta(PnlMensagemChkBx, Qt::white);
    ChkBxConfirmacao = new QCheckBox(PnlMensagemChkBx);
    ChkBxConfirmacao->setObjectName("ChkBxConfirmacao");
    LblAbrirLocalArquivo = new QLabel("Abrir local do arquivo", PnlMensagemChkBx);
    LblAbrirLocalArquivo->setObjectName("LblAbrirLocalArquivo");
    LblAbrirLocalArquivo->setToolTip("Abrir a pasta onde o arquivo foi gravado.");
    LblAbrirLocalArquivo->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so the link's hover and click are handled in eventFilter.
    LblAbrirLocalArquivo->installEventFilter(this);

    PnlBotoes = new QWidget(this);
    PnlBotoes->setObjectName("PnlBotoes");
    Pinta(PnlBotoes, CorBorda, Qt::white);
    Label1 = new QLabel("Mensagem:", PnlBotoes);
    Label1->setObjectName("Label1");
    Label1->setGeometry(6, 12, 62, 16);
    LblNumeroMensagem = new QLabel(PnlBotoes);
    LblNumeroMensagem->setObjectName("LblNumeroMensagem");
    LblNumeroMensagem->setAlignment(Qt::AlignCenter);
    LblNumeroMensagem->setGeometry(66, 12, 24, 16);
    // Makes a flat 24 × 24 tool button in the bottom bar at p_X that never takes focus.
    auto ferramenta = [this](const char* p_Nome, QStyle::StandardPixmap p_Icone, const QString& p_Dica, int p_X) {
        auto* botao = new QToolButton(PnlBotoes);
        botao->setObjectName(p_Nome);
        botao->setIcon(style()->standardIcon(p_Icone));
        botao->setToolTip(p_Dica);
        botao->setAutoRaise(true);
        botao->setFocusPolicy(Qt::NoFocus);
        botao->setGeometry(p_X, 8, 24, 24);
        return botao;
    };
    SpdBtnAjuda = ferramenta("SpdBtnAjuda", QStyle::SP_DialogHelpButton, "Ir para página de ajuda", 92);
    SpdBtnCopiarMensagem = ferramenta("SpdBtnCopiarMensagem", QStyle::SP_FileDialogDetailedView, "Copiar mensagem", 116);
    SpdBtnEnviarEmail = ferramenta("SpdBtnEnviarEmail", QStyle::SP_ArrowUp,
                                   "Enviar mensagem por email para Suporte da SOLINAVEX", 140);
    BtnOpcao1 = new QPushButton(PnlBotoes);
    BtnOpcao2 = new QPushButton(PnlBotoes);
    BtnOpcao3 = new QPushButton(PnlBotoes);
    // 510 − 10 − 6 − 327 − 8 = 159. The buttons go at x = 159, 272 and 385, each 109 wide with 4
    // px gaps. The last one ends at 494, 6 px from the bar's right edge.
    int x = Largura - 10 - 6 - 3 * 109 - 2 * 4;
    for (auto [botao, nome] : {std::pair{BtnOpcao1, "BtnOpcao1"}, {BtnOpcao2, "BtnOpcao2"}, {BtnOpcao3, "BtnOpcao3"}}) {
        botao->setObjectName(nome);
        botao->setGeometry(x, 7, 109, 25);
        // Auto-default is off, so only the button Prepara chooses reacts to Enter as the default.
        botao->setAutoDefault(false);
        botao->hide();
        // Each click passes its own button, so the answer comes from that button's property.
        connect(botao, &QPushButton::clicked, this, [this, b = botao] { BtnOkCancelar_OkClick(b); });
        x += 113;
    }

    TmrTempoEspera = new QTimer(this);
    TmrTempoEspera->setObjectName("TmrTempoEspera");
    TmrTempoEspera->setSingleShot(true);
    // Every kind of message shows the third button, so a timeout always has an answer to give.
    connect(TmrTempoEspera, &QTimer::timeout, this, [this] { BtnOkCancelar_OkClick(BtnOpcao3); });

    connect(ChkBxConfirmacao, &QCheckBox::clicked, this, &TFrmMensagem::ChkBxConfirmacaoClick);
    connect(SpdBtnAjuda, &QToolButton::clicked, this, &TFrmMensagem::SpdBtnAjudaClick);
    connect(SpdBtnCopiarMensagem, &QToolButton::clicked, this, &TFrmMensagem::SpdBtnCopiarMensagemClick);
    connect(SpdBtnSQL, &QPushButton::clicked, this, &TFrmMensagem::SpdBtnSQLClick);
    connect(SpdBtnEnviarEmail, &QToolButton::clicked, this, &TFrmMensagem::SpdBtnEnviarEmailClick);

    // Key preview and dragging by the header.
    for (QWidget* filho : findChildren<QWidget*>())
        filho->installEventFilter(this);
}

void TFrmMensagem::Posiciona(int p_Crescimento, bool p_ComConfirmacao)
{
    // With 96 px of growth the window is 297 px tall with the confirmation panel and 275 px
    // without it. Panel1 is then 99 + 96 = 195 px.
    const int altura = AlturaBase + p_Crescimento - (p_ComConfirmacao ? 0 : AlturaPainelConfirmacao);
    setFixedSize(Largura, altura);
    const int interna = Largura - 10;
    JvPanel1->setGeometry(0, 0, Largura, altura);
    JvGHPnlTitulo->setGeometry(5, 5, interna, 30);
    JvGHPnlTitulo->findChild<QFrame*>("Shape1")->setGeometry(0, 26, interna, 1);
    JvGHPnlTitulo->findChild<QFrame*>("Shape2")->setGeometry(0, 28, interna, 1);
    const int alturaPainel = 99 + p_Crescimento;
    Panel1->setGeometry(5, 35, interna, alturaPainel);
    ImgMensagem->setGeometry(4, 8, 32, 32);
    SpdBtnSQL->setGeometry(4, 48, 32, 22);
    // The memo is 459 px wide and right-aligned at x = 39 in Panel1, leaving the left strip for
    // the icon and the SQL button.
    MmMensagem->setGeometry(interna - 459 - 2, 8, 459, 84 + p_Crescimento);
    PnlMensagemChkBx->setGeometry(5, 35 + alturaPainel, interna, AlturaPainelConfirmacao);
    ChkBxConfirmacao->setGeometry(interna - 459 - 2, 2, 459, 18);
    LblAbrirLocalArquivo->setGeometry(interna - 459 - 2, 3, 200, 16);
    // The 40 px button bar always sits 5 px above the bottom edge.
    PnlBotoes->setGeometry(5, altura - 45, interna, 40);
}

void TFrmMensagem::DefineBotao(QPushButton* p_Botao, const QString& p_Legenda, int p_Resposta)
{
    p_Botao->setText(p_Legenda);
    p_Botao->setProperty(PropResposta, p_Resposta);
    p_Botao->show();
}

void TFrmMensagem::Prepara(const TMensagem& p_Mensagem)
{
    const QStringList& p_Legendas = p_Mensagem.Legendas;
    const int p_BotaoPadrao = int(p_Mensagem.BotaoPadrao);
    // Custom captions need at least two entries: fewer fall back to the fixed captions, and
    // entries past the second are ignored. Each caption gets '&' for its keyboard mnemonic.
    const bool legendas = p_Legendas.size() >= 2;
    switch (p_Mensagem.Tipo.Botoes) {
    case TBotoesMensagem::OkCancelar:
        DefineBotao(BtnOpcao2, legendas ? '&' + p_Legendas[0] : "&Ok", 1);
        DefineBotao(BtnOpcao3, legendas ? '&' + p_Legendas[1] : "&Cancelar", 2);
        // Any default value other than 0 selects the third button.
        FBotaoPadrao = p_BotaoPadrao == 0 ? BtnOpcao2 : BtnOpcao3;
        break;
    case TBotoesMensagem::SimNaoCancelar:
        DefineBotao(BtnOpcao1, "&Sim", 6);
        DefineBotao(BtnOpcao2, "&Não", 7);
        DefineBotao(BtnOpcao3, "&Cancelar", 2);
        // Values other than 0, 256 and 512 leave no default button, and FormShow then moves no
        // focus.
        FBotaoPadrao = p_BotaoPadrao == 0 ? BtnOpcao1
                       : p_BotaoPadrao == 256 ? BtnOpcao2
                       : p_BotaoPadrao == 512 ? BtnOpcao3
                                              : nullptr;
        break;
    case TBotoesMensagem::SimNao:
        DefineBotao(BtnOpcao2, legendas ? '&' + p_Legendas[0] : "&Sim", 6);
        DefineBotao(BtnOpcao3, legendas ? '&' + p_Legendas[1] : "&Não", 7);
        FBotaoPadrao = p_BotaoPadrao == 0 ? BtnOpcao2 : BtnOpcao3;
        break;
    case TBotoesMensagem::RepetirCancelar:
        DefineBotao(BtnOpcao2, "&Repetir", 4);
        DefineBotao(BtnOpcao3, "&Cancelar", 2);
        FBotaoPadrao = p_BotaoPadrao == 0 ? BtnOpcao2 : BtnOpcao3;
        break;
    default:
        // Ok, and the kinds without buttons of their own: a window that
        // cannot be answered would block the display, so they get Ok too.
        DefineBotao(BtnOpcao3, "&Ok", 1);
        FBotaoPadrao = BtnOpcao3;
        break;
    }
    // When the wait runs out the third button answers: Ok, or Cancel or No on
    // a question, the answer of nobody there.
    TmrTempoEspera->setInterval(std::max(0, p_Mensagem.TempoEspera));
    // At most one button, FBotaoPadrao, is marked default.
    for (QPushButton* botao : {BtnOpcao1, BtnOpcao2, BtnOpcao3})
        botao->setDefault(botao == FBotaoPadrao);

    ImgMensagem->setPixmap(Icone(Figura(p_Mensagem.Tipo.Icone)));
    MmMensagem->setPlainText(TextoDoMemo(p_Mensagem.Texto));
    FNumero = p_Mensagem.Numero;
    LblNumeroMensagem->setText(QString::number(p_Mensagem.Numero));
    ChkBxConfirmacao->setText(p_Mensagem.Confirmacao);
    FArquivo = p_Mensagem.Arquivo;
    FSQL = p_Mensagem.SQL;
    // The SQL button shows only when the message carries SQL to copy.
    SpdBtnSQL->setVisible(!FSQL.isEmpty());
    FDetalhes = p_Mensagem.Detalhes;
}

void TFrmMensagem::showEvent(QShowEvent* p_Evento)
{
    QDialog::showEvent(p_Evento);
    FormShow();
}

void TFrmMensagem::FormShow()
{
    // Everything is hidden first, then only one element is shown. The confirmation box wins over
    // the file link.
    ChkBxConfirmacao->hide();
    LblAbrirLocalArquivo->hide();
    PnlMensagemChkBx->hide();
    bool comPainel = false;
    if (!ChkBxConfirmacao->text().isEmpty()) {
        ChkBxConfirmacao->show();
        comPainel = true;
        // The answering buttons (codes 1, 4 and 6, that is Ok, Repetir and Sim) stay disabled
        // until the box is checked. ChkBxConfirmacaoClick then turns them back on.
        for (QPushButton* botao : {BtnOpcao1, BtnOpcao2, BtnOpcao3}) {
            const int resposta = RespostaDe(botao);
            if (botao->isVisible() && (resposta == 1 || resposta == 4 || resposta == 6))
                botao->setEnabled(false);
        }
    } else if (!FArquivo.isEmpty()) {
        LblAbrirLocalArquivo->show();
        comPainel = true;
    }
    PnlMensagemChkBx->setVisible(comPainel);
    // The timer starts only here, so the wait is counted from the moment the window is shown.
    if (TmrTempoEspera->interval() > 0)
        TmrTempoEspera->start();

    // Counts text blocks, one per line break after TextoDoMemo. Lines wrapped by width are not
    // counted.
    const int linhas = MmMensagem->document()->blockCount();
    int crescimento = 0;
    if (linhas > LinhasSemCrescer)
        crescimento = std::min((linhas - LinhasSemCrescer) * PixelsPorLinha, AlturaMaxima - AlturaBase);
    Posiciona(crescimento, comPainel);
    // The window is centred only after Posiciona has set its final size.
    if (const QScreen* tela = screen())
        move(tela->availableGeometry().center() - rect().center());

    // Only a default third button draws the focus (or, when it cannot take
    // it, the first); with any other default the focus stays where the
    // window's own order puts it.
    if (FBotaoPadrao == BtnOpcao3) {
        for (QPushButton* botao : {BtnOpcao3, BtnOpcao1})
            if (botao->isVisible() && botao->isEnabled()) {
                botao->setFocus();
                break;
            }
    }
    repaint();
}

void TFrmMensagem::BtnOkCancelar_OkClick(QPushButton* p_Botao)
{
    TmrTempoEspera->stop();
    // With the confirmation box checked, any button answers 10, whichever was clicked.
    Resposta = ChkBxConfirmacao->isChecked() ? 10 : RespostaDe(p_Botao);
    TagMensagem = Resposta;
    // Resposta is now set, so closeEvent lets the window close.
    close();
}

void TFrmMensagem::ChkBxConfirmacaoClick()
{
    for (QPushButton* botao : {BtnOpcao1, BtnOpcao2, BtnOpcao3}) {
        const int resposta = RespostaDe(botao);
        if (resposta == 1 || resposta == 4 || resposta == 6)
            botao->setEnabled(ChkBxConfirmacao->isChecked());
    }
}

void TFrmMensagem::LblAbrirLocalArquivoClick()
{
    TInterfaceGrafica::Instancia().AbreEndereco(QUrl::fromLocalFile(FArquivo));
    // Following the file link counts as answer 1 and closes the window.
    Resposta = 1;
    TagMensagem = 1;
    close();
}

QString TFrmMensagem::EnderecoAjuda() const
{
    const QString arquivo = PastaDoExecutavel() + "TAVOR_CLIENTE.INI";
    QString base = TIniFile(arquivo).ReadString("PARÂMETROS", "AJUDA", QString());
    if (base.isEmpty())
        base = TAVOR_AJUDA_BASE;
    // For a base "B" and message number 42, the address is "B/mensagem42.htm".
    return base + "/mensagem" + LblNumeroMensagem->text().trimmed() + ".htm";
}

void TFrmMensagem::SpdBtnAjudaClick()
{
    // The INI file must exist before any help page is opened, even though EnderecoAjuda has a
    // fallback base.
    if (!QFileInfo::exists(PastaDoExecutavel() + "TAVOR_CLIENTE.INI")) {
        TInterfaceGrafica::Instancia().AvisoInformacao("Não foi possível localizar o arquivo TAVOR_CLIENTE.INI", "TAVOR");
        return;
    }
    TInterfaceGrafica::Instancia().AbreEndereco(QUrl(EnderecoAjuda()));
}

void TFrmMensagem::SpdBtnCopiarMensagemClick()
{
    QApplication::clipboard()->setText(TextoParaSuporte());
    TInterfaceGrafica::Instancia().AvisoInformacao("Mensagem copiada para área de transferência.", "TAVOR");
}

void TFrmMensagem::SpdBtnSQLClick()
{
    QApplication::clipboard()->setText(FSQL);
    TInterfaceGrafica::Instancia().AvisoInformacao("Código SQL copiado para área de transferência.", "TAVOR");
}

void TFrmMensagem::SpdBtnEnviarEmailClick()
{
    // A slot: nothing it raises may reach Qt.
    try {
        const TContaEmail conta = GetParametros_EmailAdmin();
        if (!conta.Configurada()) {
            TInterfaceGrafica::Instancia().AvisoInformacao(
                "O envio de e-mail para o suporte não está configurado.\r\n"
                "Informe a conta na seção EMAIL_SUPORTE do arquivo TAVOR_CLIENTE.INI.",
                "TAVOR");
            return;
        }
        // The window stays, with no answer of its own, until the comment is
        // written and the mail sent.
        TmrTempoEspera->stop();
        // The send button is disabled too, so a second send cannot start while one is running.
        for (QAbstractButton* botao : std::initializer_list<QAbstractButton*>{BtnOpcao1, BtnOpcao2, BtnOpcao3,
                                                                               SpdBtnEnviarEmail})
            botao->setEnabled(false);
        PedeComentario(conta);
    } catch (const std::exception& e) {
        FimEmail(QString::fromLocal8Bit(e.what()));
    }
}

void TFrmMensagem::PedeComentario(const TContaEmail& p_Conta)
{
    // Opened without a loop of its own; left alone, it closes after the
    // message's own wait since the last key.
    auto* caixa = new QInputDialog(this);
    // Each request makes a new box, which deletes itself when it closes.
    caixa->setAttribute(Qt::WA_DeleteOnClose);
    caixa->setWindowTitle("TAVOR");
    caixa->setLabelText("Mensagem");
    // A child of the box, so it is deleted along with it.
    auto* espera = new QTimer(caixa);
    espera->setSingleShot(true);
    espera->setInterval(TmrTempoEspera->interval());
    connect(espera, &QTimer::timeout, caixa, &QInputDialog::reject);
    // Each edit restarts the wait, but only when a wait is set.
    connect(caixa, &QInputDialog::textValueChanged, espera, [espera] {
        if (espera->interval() > 0)
            espera->start();
    });
    // A rejection, whether Cancel, Escape or the timeout, ends with no error. An empty accepted
    // comment opens a new box, and anything else is sent.
    connect(caixa, &QDialog::finished, this, [this, caixa, p_Conta](int p_Resultado) {
        try {
            const QString comentario = caixa->textValue();
            if (p_Resultado != QDialog::Accepted)
                FimEmail(QString());
            else if (comentario.isEmpty())
                PedeComentario(p_Conta); // asked again
            else
                EnviaAoSuporte(p_Conta, comentario);
        } catch (const std::exception& e) {
            FimEmail(QString::fromLocal8Bit(e.what()));
        }
    });
    // open() is window-modal and returns at once, unlike exec.
    caixa->open();
    if (espera->interval() > 0)
        espera->start();
}

void TFrmMensagem::EnviaAoSuporte(const TContaEmail& p_Conta, const QString& p_Comentario)
{
    // The support files are stamped with the current time and kept in FArquivosEmail until the
    // send ends.
    FArquivosEmail = std::make_unique<TArquivosSuporte>(TSistema::Instancia().Agora());
    FArquivosEmail->Prepara();
    FEmail = std::make_unique<TEnviaEmail>(p_Conta.DominioProprio(), p_Conta.ArquivoCA);
    FEmail->CriaExibicao = [] { return std::make_unique<TFrmStatusEnvioEmail>(); };
    FEmail->DefineContaEmail(p_Conta.SMTP, p_Conta.Email, p_Conta.Email, p_Conta.Senha, p_Conta.Email, p_Conta.Porta,
                             p_Conta.SSL);
    FEmail->InicializaEmail();
    FEmail->Destinatario = p_Conta.Destino;
    FEmail->NomeDestinatario = "SUPORTE SOLINAVEX";
    FEmail->Assunto = "Mensagem : Janela TAVOR";
    FEmail->Corpo = LinhasMensagemSuporte(DadosMensagemSuporte(FNumero, TextoParaSuporte(), p_Comentario));
    FEmail->Anexos = QStringList{FArquivosEmail->Anexo()};
    // The callback runs when the send ends, whether or not it succeeded.
    FEmail->EnviarEmailAssincrono(true, [this](bool p_Enviado, const QString& p_Erro) {
        // The screenshot and its archive go, whatever the outcome.
        FArquivosEmail.reset();
        FimEmail(p_Erro);
        if (p_Enviado)
            TInterfaceGrafica::Instancia().AvisoInformacao("Mensagem enviada para o Suporte da SOLINAVEX", "TAVOR");
    });
}

// Defined here, where TArquivosSuporte and TEnviaEmail are complete types, as their unique_ptr
// members require.
TFrmMensagem::~TFrmMensagem() = default;

QString TFrmMensagem::TextoParaSuporte() const
{
    const QString texto = MmMensagem->toPlainText();
    // For text "A" and details "x\r\ny", the result is "A\n\nx\ny".
    return FDetalhes.isEmpty() ? texto : texto + "\n\n" + TextoDoMemo(FDetalhes);
}

void TFrmMensagem::FimEmail(const QString& p_Erro)
{
    if (!p_Erro.isEmpty()) {
        // Shown in the status window already; a failed send is no lost
        // database connection, and nothing restarts.
        try {
            // A failure to log is swallowed, so FimEmail always goes on to re-enable the window.
            GravaLog(p_Erro, "S");
        } catch (const std::exception&) {
            // Nothing more to do with it.
        }
    }
    // Turns all four buttons back on, whatever disabled them.
    for (QAbstractButton* botao : std::initializer_list<QAbstractButton*>{BtnOpcao1, BtnOpcao2, BtnOpcao3,
                                                                           SpdBtnEnviarEmail})
        botao->setEnabled(true);
    // The confirmation box keeps its buttons as it says.
    if (!ChkBxConfirmacao->text().isEmpty())
        ChkBxConfirmacaoClick();
    // The message goes on closing by itself, its wait counted again.
    if (TmrTempoEspera->interval() > 0)
        TmrTempoEspera->start();
}

void TFrmMensagem::closeEvent(QCloseEvent* p_Evento)
{
    // Only an answered window closes. Any other close request is ignored.
    if (Resposta > 0)
        QDialog::closeEvent(p_Evento);
    else
        p_Evento->ignore();
}

void TFrmMensagem::reject()
{
    // Escape and the window manager's close do not answer the message.
    if (Resposta > 0)
        QDialog::reject();
}

void TFrmMensagem::FormKeyDown(QKeyEvent* p_Evento)
{
    // On Enter, a visible Ok as the third button (answer 1) answers at once. Otherwise focus
    // leaves the memo and the key goes on to the default button.
    if (BtnOpcao3->isVisible() && RespostaDe(BtnOpcao3) == 1) {
        BtnOkCancelar_OkClick(BtnOpcao3);
        return;
    }
    if (focusWidget() == MmMensagem)
        focusNextChild();
    p_Evento->ignore();
}

bool TFrmMensagem::eventFilter(QObject* p_Objeto, QEvent* p_Evento)
{
    if (p_Evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(p_Evento);
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
            FormKeyDown(tecla);
            // Enter is consumed only when it has answered the window.
            if (Resposta > 0)
                return true;
        }
    }
    // On hover the link is underlined in navy; releasing the mouse over it follows it.
    if (p_Objeto == LblAbrirLocalArquivo) {
        if (p_Evento->type() == QEvent::Enter || p_Evento->type() == QEvent::Leave) {
            const bool sobre = p_Evento->type() == QEvent::Enter;
            QFont fonte = LblAbrirLocalArquivo->font();
            fonte.setUnderline(sobre);
            LblAbrirLocalArquivo->setFont(fonte);
            Pinta(LblAbrirLocalArquivo, Qt::white, sobre ? QColor(0x00, 0x00, 0x80) : Qt::black);
        } else if (p_Evento->type() == QEvent::MouseButtonRelease) {
            LblAbrirLocalArquivoClick();
            return true;
        }
    }
    // The header is the title panel, its label, or the two lines drawn under the title.
    const bool cabecalho = p_Objeto == JvGHPnlTitulo || p_Objeto == LblTitulo
                           || (p_Objeto->parent() == JvGHPnlTitulo && qobject_cast<QFrame*>(p_Objeto));
    // Only mouse events are QMouseEvents: the type is checked before the cast.
    const bool mouse = p_Evento->type() == QEvent::MouseButtonPress || p_Evento->type() == QEvent::MouseMove;
    if (cabecalho && mouse) {
        const auto* evento = static_cast<QMouseEvent*>(p_Evento);
        if (p_Evento->type() == QEvent::MouseButtonPress && evento->button() == Qt::LeftButton) {
            // Stores the cursor's offset from the window's top-left corner. Each move keeps that
            // offset constant.
            FArrasto = evento->globalPosition().toPoint() - frameGeometry().topLeft();
            return true;
        }
        if (p_Evento->type() == QEvent::MouseMove && (evento->buttons() & Qt::LeftButton)) {
            move(evento->globalPosition().toPoint() - FArrasto);
            return true;
        }
    }
    return QDialog::eventFilter(p_Objeto, p_Evento);
}
