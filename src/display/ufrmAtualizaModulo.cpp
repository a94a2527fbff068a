/*
 * Shows the update dialog. Once the dialog is shown, it creates the temporary folder and starts a
 * single-shot timer that, like the Atualizar button, launches at most one transfer. The transfer
 * runs on a QThread built from a copy of the request: it fetches the release package from the
 * database, checks it and writes the replacement script into a shared result. Its finished signal
 * is queued back to the window thread, which then either refuses (message, cleanup, close) or
 * starts the substitution and closes. The flags FRecusada, FSubstituicaoIniciada and
 * FFecharAoConcluir decide what done() logs and cleans.
 */
#include "ufrmAtualizaModulo.h"

#include "untRegistroAtualizacao.h"
#include "update/untAssinatura.h"
#include "update/untLiberacao.h"
#include "data/udmDMClient.h"
#include "data/ufrmDMServer.h"
#include "data/untInfoConexao.h"
#include "diagnostics/untLog.h"
#include "diagnostics/untMensagem.h"
#include "platform/Sistema.h"
#include "platform/Vcl.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <utility>

namespace {

constexpr int Largura = 473;
constexpr int Altura = 218;
constexpr int EsperaPadraoMs = 15000;
constexpr int EsperaConclusaoMs = 3000;
const QColor CorFundo(0xF2, 0xF2, 0xF2);
const QColor CorTitulo(0x00, 0x4B, 0x8B);
const QColor CorAtualizar(0x00, 0x00, 0x80);

// The label is owned by p_Pai through Qt's parent, so nothing here deletes it.
QLabel* Rotulo(QWidget* p_Pai, const QString& p_Nome, const QString& p_Texto, const QRect& p_Caixa)
{
    auto* rotulo = new QLabel(p_Texto, p_Pai);
    rotulo->setObjectName(p_Nome);
    rotulo->setGeometry(p_Caixa);
    return rotulo;
}

// A value box with its caption on its left.
TPanel* Campo(QWidget* p_Pai, const QString& p_Nome, const QString& p_Legenda, int p_XLegenda, int p_X, int p_Y,
              int p_Largura)
{
    constexpr int AlturaCampo = 21;
    // The caption is named after the box with its first three characters replaced, so "PnlModulo"
    // gives "LblModulo". The caption's width runs up to the box, for example 160 - 12 = 148.
    Rotulo(p_Pai, "Lbl" + p_Nome.mid(3), p_Legenda, QRect(p_XLegenda, p_Y, p_X - p_XLegenda, AlturaCampo));
    auto* campo = new TPanel(p_Pai, p_Nome);
    campo->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    campo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    campo->setIndent(4);
    campo->SetCor(Qt::white);
    campo->setGeometry(p_X, p_Y, p_Largura, AlturaCampo);
    return campo;
}

// The header's picture: a tray with an arrow coming down into it.
QPixmap FiguraAtualizacao()
{
    QPixmap figura(26, 26);
    figura.fill(Qt::transparent);
    QPainter pintor(&figura);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    pintor.drawLine(13, 3, 13, 16);
    pintor.drawPolyline(QPolygon({QPoint(8, 11), QPoint(13, 16), QPoint(18, 11)}));
    pintor.drawPolyline(QPolygon({QPoint(4, 16), QPoint(4, 22), QPoint(22, 22), QPoint(22, 16)}));
    return figura;
}

// Unix permission bits of a file, with at least read, write and run for its
// owner (the program must stay runnable).
int ModoUnix(QFileDevice::Permissions p_Permissoes)
{
    // Converts Qt's flag layout to octal mode bits. Group bits 0x70 move to 070 and other bits 0x7
    // stay; the owner is forced to 07. For example, rwxr-xr-x gives 0x50 >> 4 << 3 = 050 plus 05,
    // so the result is 0755.
    const int valor = int(p_Permissoes);
    return 0700 | ((valor & 0x70) >> 4) << 3 | (valor & 0x7);
}

// What the worker needs, taken in the window thread.
struct TPedido
{
    TNomesAtualizacao Nomes;
    TCriteriosLiberacao Criterios;
    qint64 IdProcesso = 0;
    // Replaced in Transfere by the running executable's own bits, so the new file keeps them.
    int Permissoes = 0755;
    // Opened by Transfere on the window thread before the worker uses it.
    TLocalConnection* Servidor = nullptr;
};

// The newest release of the program registered under the version that was
// compared; the archive, or empty with p_Erro.
QByteArray LePacote(const TPedido& p_Pedido, QString& p_Erro)
{
    // ORDER BY ID_VERSAO DESC ROWS 1 keeps only the newest row for that module and version. The
    // names are quoted with QuotedStr.
    const QString sql =
        "SELECT ARQUIVO FROM UC_VERSAO V JOIN UC_MODULOS M  ON (V.UC_IDMODULO = M.UC_IDMODULO) WHERE "
        "M.NOMEEXECUTAVEL = "
        + QuotedStr(p_Pedido.Nomes.NomeRegistrado) + " AND V.VERSAO = " + QuotedStr(p_Pedido.Criterios.VersaoRegistrada)
        + " ORDER BY V.ID_VERSAO DESC ROWS 1";
    try {
        // The server module's consultation provider, as the query gateway
        // uses it, but without its message box: this is not the window thread.
        TClientDataSet consulta;
        // A local data set, so the worker shares no query object with the window thread.
        consulta.RemoteServer = p_Pedido.Servidor;
        consulta.ProviderName = "DSPConsultaPadrao";
        consulta.CommandText = sql;
        consulta.Open();
        // No row and a NULL archive are both reported as a missing package. The caller goes by
        // p_Erro, not by the empty array.
        if (consulta.Eof() || consulta.FieldByName("ARQUIVO").IsNull()) {
            p_Erro = "o banco de dados não tem o pacote da nova versão de " + p_Pedido.Nomes.NomeRegistrado;
            return {};
        }
        return consulta.FieldByName("ARQUIVO").AsBytes();
    } catch (const std::exception& e) {
        p_Erro = "o pacote da nova versão não pôde ser lido do banco de dados: " + QString::fromUtf8(e.what());
        return {};
    }
}

} // namespace

// The worker's result: a refusal, or the script written for a checked release.
struct TFrmAtualizaModulo::TResultadoTransferencia
{
    TPreparacao Preparacao;
    QString Script;
};

namespace {

// The worker's whole job: fetch, unpack and check, write the script. Never
// throws; nothing of it touches a window.
TPreparacao TransfereLiberacao(const TPedido& p_Pedido, QString& p_Script)
{
    TPreparacao preparacao;
    // A read failure returns here with the error alone, before any unpacking or checking.
    const QByteArray pacote = LePacote(p_Pedido, preparacao.Erro);
    if (!preparacao.Erro.isEmpty())
        return preparacao;
    preparacao = PreparaLiberacao(pacote, p_Pedido.Nomes, p_Pedido.Criterios);
    if (!preparacao.Ok())
        return preparacao;
    TSubstituicao& substituicao = preparacao.Substituicao;
    substituicao.IdProcesso = p_Pedido.IdProcesso;
    substituicao.Permissoes = p_Pedido.Permissoes;
    substituicao.VigiaSegundos = VigiaAtualizacaoSegundos();
    try {
        // Fills the caller's p_Script only on success, and it stays empty on every refusal.
        p_Script = GravaScriptSubstituicao(substituicao);
    } catch (const std::exception& e) {
        // When the script cannot be written, the unpacked release folder is removed so nothing
        // prepared is left behind the refusal.
        QDir(substituicao.PastaLiberacao).removeRecursively();
        preparacao.Erro = QString::fromUtf8(e.what());
    }
    return preparacao;
}

} // namespace

// The timer is a child of the widget and is deleted with it.
TAnimacaoProcessando::TAnimacaoProcessando(QWidget* p_Pai) : QWidget(p_Pai), FTimer(new QTimer(this))
{
    setObjectName("GifProcessando");
    FTimer->setInterval(100);
    // Advances through eight positions every 100 ms, so one turn of the ring takes 800 ms.
    connect(FTimer, &QTimer::timeout, this, [this] {
        FPasso = (FPasso + 1) % 8;
        update();
    });
}

void TAnimacaoProcessando::Inicia()
{
    FTimer->start();
}

void TAnimacaoProcessando::Para()
{
    FTimer->stop();
}

bool TAnimacaoProcessando::Ativa() const
{
    return FTimer->isActive();
}

void TAnimacaoProcessando::paintEvent(QPaintEvent*)
{
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(Qt::NoPen);
    const QPointF centro = QRectF(rect()).center();
    const double raio = std::min(width(), height()) / 2.0 - 4;
    for (int i = 0; i < 8; ++i) {
        const double angulo = i * M_PI / 4;
        // The dot at FPasso is opaque (alpha 255), and each dot behind it loses 28, down to 255 -
        // 7 × 28 = 59, which leaves a fading tail.
        const int distancia = (i - FPasso + 8) % 8;
        pintor.setBrush(QColor(0x00, 0x4B, 0x8B, 255 - distancia * 28));
        pintor.drawEllipse(centro + QPointF(std::cos(angulo), std::sin(angulo)) * raio, 3.0, 3.0);
    }
}

TFrmAtualizaModulo::TFrmAtualizaModulo(QWidget* p_Pai)
    : QDialog(p_Pai, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      ChavePublica(ChavePublicaAtualizacao())
{
    setObjectName("FrmAtualizaModulo");
    setWindowTitle("TAVOR Update");
    setModal(true);
    setFixedSize(Largura, Altura);
    // The controls are built first because FormCreate writes to PnlStatus.
    CriaControles();
    FormCreate();
}

TFrmAtualizaModulo::~TFrmAtualizaModulo()
{
    // Only when the dialog is destroyed while its worker runs: the worker's
    // statements have a deadline.
    if (FTrabalho) {
        FTrabalho->wait();
        delete FTrabalho;
    }
}

void TFrmAtualizaModulo::CriaControles()
{
    DefineCores(this, CorFundo, Qt::black);
    QFont fonte = font();
    fonte.setPixelSize(11);
    setFont(fonte);

    JvGHPnlTitulo = new QWidget(this);
    JvGHPnlTitulo->setObjectName("JvGHPnlTitulo");
    JvGHPnlTitulo->setGeometry(0, 0, Largura, 34);
    DefineCores(JvGHPnlTitulo, CorTitulo, Qt::white);
    ImgCadastro = Rotulo(JvGHPnlTitulo, "ImgCadastro", QString(), QRect(8, 4, 26, 26));
    ImgCadastro->setPixmap(FiguraAtualizacao());
    LblTitulo = Rotulo(JvGHPnlTitulo, "LblTitulo", "ATUALIZAÇÃO DE SISTEMAS - TAVOR", QRect(42, 0, 400, 34));
    QFont titulo = fonte;
    titulo.setBold(true);
    titulo.setPixelSize(13);
    LblTitulo->setFont(titulo);

    const QString clique = "Clique no botão ";
    Label1 = Rotulo(this, "Label1", "Existe uma atualização disponível para este módulo.\n" + clique,
                    QRect(12, 44, 340, 30));
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const QFontMetrics medida(fonte);
    const int linha2 = 44 + medida.lineSpacing();
    // Places the bold "Atualizar" exactly after "Clique no botão " on Label1's second line,
    // measured with the same font. Label4 then starts one pixel past Label3's right edge.
    const int xAtualizar = 12 + medida.horizontalAdvance(clique);
    QFont negrito = fonte;
    negrito.setBold(true);
    const QString atualizar = "\"Atualizar\" ";
    Label3 = Rotulo(this, "Label3", atualizar, QRect(xAtualizar, linha2, QFontMetrics(negrito).horizontalAdvance(atualizar), medida.height()));
    Label3->setFont(negrito);
    DefineCores(Label3, CorFundo, CorAtualizar);
    Label4 = Rotulo(this, "Label4", "para iniciar a atualização.",
                    QRect(Label3->geometry().right() + 1, linha2, 200, medida.height()));

    BtBtnIniciarAtualizacao = new QPushButton("Atualizar", this);
    BtBtnIniciarAtualizacao->setObjectName("BtBtnIniciarAtualizacao");
    BtBtnIniciarAtualizacao->setToolTip("Clique aqui para iniciar a atualização do sistema");
    BtBtnIniciarAtualizacao->setGeometry(371, 44, 90, 30);
    connect(BtBtnIniciarAtualizacao, &QPushButton::clicked, this, &TFrmAtualizaModulo::BtBtnIniciarAtualizacaoClick);

    PnlAguarde = new QWidget(this);
    PnlAguarde->setObjectName("PnlAguarde");
    // Covers the button's place. MostraEspera hides the button and shows this panel instead.
    PnlAguarde->setGeometry(341, 40, 120, 38);
    GifProcessando = new TAnimacaoProcessando(PnlAguarde);
    GifProcessando->setObjectName("GifProcessando");
    GifProcessando->setGeometry(2, 2, 34, 34);
    LblAguarde = Rotulo(PnlAguarde, "LblAguarde", "Aguarde...", QRect(42, 0, 76, 38));
    LblAguarde->setFont(negrito);
    PnlAguarde->hide();

    PnlModulo = Campo(this, "PnlModulo", "Módulo", 12, 160, 92, 301);
    PnlVersaoAtual = Campo(this, "PnlVersaoAtual", " Versão atual", 12, 160, 118, 90);
    PnlNovaVersao = Campo(this, "PnlNovaVersao", " Nova versão", 260, 340, 118, 121);
    PnlNomeServidorAtualizacao = Campo(this, "PnlNomeServidorAtualizacao", " Servidor de Atualização", 12, 160, 144, 180);
    PnlPortaSocket = Campo(this, "PnlPortaSocket", " Porta", 350, 395, 144, 66);
    PnlStatus = Campo(this, "PnlStatus", " Status", 12, 160, 170, 180);
    PnlStatus->SetCaption(" Não conectado");

    ProgressBarUpdate = new QProgressBar(this);
    ProgressBarUpdate->setObjectName("ProgressBarUpdate");
    ProgressBarUpdate->setGeometry(350, 170, 111, 21);
    ProgressBarUpdate->setRange(0, 100);
    ProgressBarUpdate->setValue(0);
    ProgressBarUpdate->setTextVisible(false);

    TimerAtualiza = new QTimer(this);
    TimerAtualiza->setObjectName("TimerAtualiza");
    TimerAtualiza->setSingleShot(true);
    // Single-shot: the transfer starts on its own once, after the wait, unless the button is
    // clicked first.
    TimerAtualiza->setInterval(EsperaAtualizacaoMs());
    connect(TimerAtualiza, &QTimer::timeout, this, &TFrmAtualizaModulo::TimerAtualizaTimer);
}

void TFrmAtualizaModulo::MostraVersoes(const QString& p_Modulo, const QString& p_VersaoAtual,
                                       const QString& p_NovaVersao)
{
    PnlModulo->SetCaption(p_Modulo);
    PnlVersaoAtual->SetCaption(p_VersaoAtual);
    PnlNovaVersao->SetCaption(p_NovaVersao);
    // Kept for the transfer's criteria, so this must be called before the transfer starts.
    FVersaoAtual = p_VersaoAtual;
    FVersaoNova = p_NovaVersao;
}

int TFrmAtualizaModulo::EsperaAtualizacaoMs()
{
    bool ok = false;
    const int espera = qEnvironmentVariableIntValue("TAVOR_ESPERA_ATUALIZACAO_MS", &ok);
    // 0 is accepted and starts the transfer at the next turn of the event loop. A missing,
    // unreadable or negative value gives the 15 s default.
    return ok && espera >= 0 ? espera : EsperaPadraoMs;
}

void TFrmAtualizaModulo::FormCreate()
{
    FNomes = TNomesAtualizacao::De(TSistema::Instancia().CaminhoExecutavel());
    // The global temporary folder is set here and read by FormShow and Limpa.
    gv_PastaTemp = FNomes.PastaTemp;
    PnlStatus->SetCaption(QString());
}

void TFrmAtualizaModulo::showEvent(QShowEvent* p_Evento)
{
    QDialog::showEvent(p_Evento);
    // Only the first show centres the dialog and schedules FormShow, so hiding and showing again
    // starts nothing.
    if (FMostrada)
        return;
    FMostrada = true;
    if (const QScreen* tela = screen())
        move(tela->availableGeometry().center() - rect().center());
    // After the window is on the screen: a refusal shows its own message.
    QTimer::singleShot(0, this, &TFrmAtualizaModulo::FormShow);
}

void TFrmAtualizaModulo::FormShow()
{
    gv_Atualizar_Arquivo = FNomes.NomeRegistrado;
    gv_ArquivoZip = FNomes.ArquivoZip;
    if (!QFileInfo(gv_PastaTemp).isDir())
        FPastaTempCriada = QDir().mkdir(gv_PastaTemp, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Checked again after mkdir: a failed creation is refused before any timer runs.
    if (!QFileInfo(gv_PastaTemp).isDir()) {
        Recusa("a pasta " + gv_PastaTemp + " não pôde ser criada");
        return;
    }
    TimerAtualiza->start();
}

void TFrmAtualizaModulo::TimerAtualizaTimer()
{
    BtBtnIniciarAtualizacaoClick();
}

void TFrmAtualizaModulo::BtBtnIniciarAtualizacaoClick()
{
    TimerAtualiza->stop();
    // Guards both the timer and the button: no second transfer while one runs, and none after a
    // refusal or a started substitution.
    if (!FTrabalho && !FRecusada && !FSubstituicaoIniciada)
        Transfere();
}

bool TFrmAtualizaModulo::Transferindo() const
{
    return FTrabalho && FTrabalho->isRunning();
}

bool TFrmAtualizaModulo::ProgressoContinuo() const
{
    return ProgressBarUpdate->maximum() == 0;
}

void TFrmAtualizaModulo::MostraEspera(bool p_Ativa)
{
    // The button is disabled and hidden on both calls, so it never comes back after a transfer.
    // The dialog either closes or refuses.
    BtBtnIniciarAtualizacao->setEnabled(false);
    BtBtnIniciarAtualizacao->hide();
    PnlAguarde->setVisible(p_Ativa);
    // The ring animation is not started when VersaoWindows reads "WINDOWS 10"; the panel and busy
    // bar show without it.
    if (p_Ativa && TInfoConexao::GetInstance().VersaoWindows != "WINDOWS 10")
        GifProcessando->Inicia();
    else
        GifProcessando->Para();
    // A range of 0 to 0 turns the bar into Qt's busy indicator, which ProgressoContinuo detects by
    // its maximum of 0.
    ProgressBarUpdate->setRange(0, p_Ativa ? 0 : 100);
    repaint();
}

void TFrmAtualizaModulo::Transfere()
{
    MostraEspera(true);
    TPedido pedido;
    pedido.Nomes = FNomes;
    pedido.Criterios = {FNomes.Executavel, ChavePublica, FVersaoNova, FVersaoAtual};
    pedido.IdProcesso = TSistema::Instancia().IdProcesso();
    pedido.Permissoes = ModoUnix(QFileInfo(FNomes.Pasta + FNomes.Executavel).permissions());
    pedido.Servidor = gv_LocalConnection;
    if (pedido.Servidor)
        pedido.Servidor->Connected = true;
    // Shared with the worker so the result outlives the lambda. The worker gets its own copy of
    // pedido.
    FResultado = std::make_shared<TResultadoTransferencia>();
    FTrabalho = QThread::create([pedido, resultado = FResultado] {
        try {
            resultado->Preparacao = TransfereLiberacao(pedido, resultado->Script);
        } catch (const std::exception& e) {
            resultado->Preparacao.Erro = QString::fromUtf8(e.what());
        }
    });
    // Queued, so TransferenciaConcluida runs on the window thread, where it may touch widgets and
    // delete the thread object.
    connect(FTrabalho, &QThread::finished, this, &TFrmAtualizaModulo::TransferenciaConcluida, Qt::QueuedConnection);
    FTrabalho->start();
}

void TFrmAtualizaModulo::TransferenciaConcluida()
{
    // The thread has already finished, so this returns at once. Deleting the thread and taking the
    // result clear FTrabalho and FResultado for done() and the guard in
    // BtBtnIniciarAtualizacaoClick.
    FTrabalho->wait();
    delete std::exchange(FTrabalho, nullptr);
    const TResultadoTransferencia resultado = std::move(*std::exchange(FResultado, nullptr));
    const TSubstituicao& substituicao = resultado.Preparacao.Substituicao;
    MostraEspera(false);
    // The dialog was asked to close during the transfer: whatever was written is discarded.
    // Closing reaches done() again with FTrabalho now null, which logs the close during the
    // transfer and runs Limpa.
    if (FFecharAoConcluir) {
        if (!resultado.Script.isEmpty())
            QFile::remove(resultado.Script);
        if (resultado.Preparacao.Ok())
            QDir(substituicao.PastaLiberacao).removeRecursively();
        close();
        return;
    }
    if (!resultado.Preparacao.Ok()) {
        Recusa(resultado.Preparacao.Erro);
        return;
    }
    // Reached only when PreparaLiberacao reported Ok and a script was written.
    RegistraAtualizacao("Atualização: assinatura da versão " + substituicao.VersaoNova + " conferida");
    // Passes EsperaConclusaoMs (3 s) to ExibeMensagem as the message's wait.
    ExibeMensagem(0, "Transferência completa. O sistema será reinicializado.",
                  TIconeMensagem::Informacao | TBotoesMensagem::Ok, QString(), QString(), EsperaConclusaoMs,
                  QStringList(), TBotaoPadrao::Primeiro, true);
    try {
        // When the substitution cannot start, the release folder goes and the refusal path closes
        // the dialog.
        IniciaSubstituicao(resultado.Script, substituicao);
    } catch (const std::exception& e) {
        QDir(substituicao.PastaLiberacao).removeRecursively();
        Recusa(QString::fromUtf8(e.what()));
        return;
    }
    // Set before close so done() neither logs a cancelled update nor removes the temporary folder.
    FSubstituicaoIniciada = true;
    close();
}

void TFrmAtualizaModulo::done(int p_Resultado)
{
    TimerAtualiza->stop();
    // Closing while the worker runs only sets the flag. TransferenciaConcluida closes the dialog
    // once the worker ends.
    if (FTrabalho) {
        // The worker cannot be stopped halfway: the window closes when it ends.
        FFecharAoConcluir = true;
        return;
    }
    // A refusal has already announced and cleaned up in Recusa, and a started substitution keeps
    // its files. Only a plain close is logged here.
    if (!FSubstituicaoIniciada && !FRecusada) {
        RegistraAtualizacao(FFecharAoConcluir
                                ? "Atualização não realizada: a janela de atualização foi fechada durante a transferência"
                                : "Atualização não realizada: a janela de atualização foi fechada antes da transferência");
        Limpa();
    }
    QDialog::done(p_Resultado);
}

void TFrmAtualizaModulo::Recusa(const QString& p_Motivo)
{
    TimerAtualiza->stop();
    // Set before close so done() does not log a second reason for the same update.
    FRecusada = true;
    AvisaAtualizacaoNaoRealizada(p_Motivo);
    Limpa();
    close();
}

void TFrmAtualizaModulo::Limpa()
{
    // QDir::rmdir removes only an empty folder, so files left inside keep the folder in place.
    if (FPastaTempCriada)
        QDir().rmdir(gv_PastaTemp);
}
