#include "ufrmPrincipal.h"

#include "ALScrollingText.h"
#include "ConfigMonitor.h"
#include "MarcaPassos.h"
#include "platform/TrabalhoAParte.h"
#include "untAtualizacao.h"
#include "untLayoutPainel.h"
#include "untLeituraPartida.h"
#include "data/udmDMClient.h"
#include "data/ufrmDMServer.h"
#include "data/untClientDataSet.h"
#include "data/untSinalPainel.h"
#include "data/untFirebird.h"
#include "data/untInfoConexao.h"
#include "data/untPrazoComandos.h"
#include "mapping/untInfoEmpresa.h"
#include "data/untRozerero.h"
#include "diagnostics/untLog.h"
#include "diagnostics/untMensagem.h"
#include "fala/untCampainha.h"
#include "platform/InterfaceGrafica.h"
#include "platform/Sistema.h"
#include "platform/SinaisEncerramento.h"
#include "platform/SysUtils.h"
#include "platform/Vcl.h"
#include "update/untVigiaPrograma.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>

#include <chrono>
#include <cmath>

namespace {

const QString TituloJanela = "TAVOR CARTÓRIO MONITOR DE SENHAS - Versão:   ";
// The date shown when the server gave none: day 0 of the office's date count.
const QDate DataZero(1899, 12, 30);
// How long a restart waits for the screen's row to say it is coming back:
// a beat takes milliseconds; a server that does not answer is not waited for.
constexpr std::chrono::milliseconds EsperaSinalReinicio{1000};
constexpr double FatorFonte = 0.85;

// The menu icon: three bars on a transparent 32 × 34 picture.
QPixmap IconeMenu()
{
    QPixmap imagem(32, 34);
    imagem.fill(Qt::transparent);
    QPainter pintor(&imagem);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(Qt::NoPen);
    pintor.setBrush(QColor(0x14, 0x48, 0x90));
    for (int i = 0; i < 3; ++i)
        pintor.drawRoundedRect(QRectF(4, 7 + i * 8, 24, 4), 2, 2);
    return imagem;
}

TPanel* Painel(QWidget* p_Pai, const QString& p_Nome, QRect p_Caixa, int p_Cor, TAlign p_Alinhamento,
               bool p_ComBorda = true)
{
    auto* painel = new TPanel(p_Pai, p_Nome, p_ComBorda);
    painel->setGeometry(p_Caixa);
    painel->SetCor(p_Cor < 0 ? CorFaceBotao() : CorBGR(p_Cor));
    DefineAlinhamento(painel, p_Alinhamento);
    return painel;
}

TLabel* Rotulo(QWidget* p_Pai, const QString& p_Nome, QRect p_Caixa, const QString& p_Familia, int p_Altura,
               bool p_Negrito, const QString& p_Texto, int p_Fundo = -1)
{
    auto* rotulo = new TLabel(p_Pai, p_Nome, p_Fundo < 0);
    rotulo->setGeometry(p_Caixa);
    if (p_Fundo >= 0)
        rotulo->SetCor(CorBGR(p_Fundo));
    DefineFonte(rotulo, p_Familia, p_Altura, p_Negrito, Qt::white);
    rotulo->SetCaption(p_Texto);
    return rotulo;
}

} // namespace

TFrmPrincipal::TFrmPrincipal(QWidget* p_Pai) : QWidget(p_Pai)
{
    // Before the first connection: every database call of the display has it.
    TPrazoComando::DefinePrazoPadrao(TFrmConfigMonitor::PrazoComandos());
    FExibicao = new TExibicaoSenhas(this);
    connect(FExibicao, &TExibicaoSenhas::Passo, this, &TFrmPrincipal::MostraPasso);
    connect(FExibicao, &TExibicaoSenhas::Falhou, this, &TFrmPrincipal::PollerFalhou);
    TCicloPainel::TAcoes acoes;
    acoes.LePartida = [this] { IniciaLeituraPartida(); };
    acoes.ComecaExibicao = [this] { PrimeiraAtivacao(); };
    acoes.ParaRelogio = [this] { Timer1->stop(); };
    acoes.RetomaRelogio = [this] { Timer1->start(); };
    FCiclo = new TCicloPainel(*FExibicao, std::move(acoes), this);
    connect(FCiclo, &TCicloPainel::EstadoMudou, this, &TFrmPrincipal::MostraEstado);
    connect(FCiclo, &TCicloPainel::EstadoSinalMudou, this, [this](TEstadoPainel p_Estado) {
        if (FSinal)
            FSinal->DefineEstado(p_Estado);
    });
    // While the program is away for its restart, its row says it is coming back.
    TErros_E_Excecoes::DefineAvisoDeReinicio([this] {
        if (FSinal)
            FSinal->DefineEstadoEAguarda(FCiclo->EstadoNoReinicio(), EsperaSinalReinicio);
    });
    // A lost connection being handled: the screen says so during its message.
    TErros_E_Excecoes::DefineAvisoDeFalha([this] { FCiclo->ConexaoPerdida(); });
    setObjectName("FrmPrincipal");
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, CorFaceBotao());
    setPalette(paleta);
    DefineFonte(this, "MS Sans Serif", 11, false, CorTextoJanela());
    // Where the pointer cannot be moved out of the picture, it is not shown over it.
    if (!CursorMovel())
        setCursor(Qt::BlankCursor);
    resize(784, 562);
    CriaControles();
    LimpaTextosDeDesenho();
    DefineAlinhamento(ALScrollingText1, TAlign::alBottom);
    RealinhaTudo();

    DMServer = new TDMServer(this);
    DMClient = new TDMClient(this);
    gv_ReiniciarSistema = true;
    gv_SQLConnection = &DMClient->DTSNPConexao;
    gv_LocalConnection = &DMServer->LocalConnectionCS;
    // The connection settings, a local file, are read now: without them
    // nothing can connect, and the program ends (told already).
    try {
        TFirebird::LocalizaBanco(QString());
    } catch (const ESemArquivoConexao&) {
        TSistema::Instancia().EncerraProcesso(SaidaFalhaPartida);
    }
    setWindowTitle(TituloJanela + TInfoConexao::GetInstance().VersaoSistema);
    gv_Width = 800;
    gv_Height = 600;
    LimpaTodosLabelSenha();
    gv_Redimensionar = false;
    resize(800, 600);
    RealinhaTudo();
    MostraEstado();
    FrmConfigMonitor = new TFrmConfigMonitor(DMClient, nullptr);
    FrmConfigMonitor->DefineTratadorExcecoes(
        [this](const std::exception& p_E) { gvo_Excecoes.ManipulaExcecoes(FrmConfigMonitor, p_E); });
    connect(FrmConfigMonitor, &TFrmConfigMonitor::ConfiguracoesGravadas, this,
            &TFrmPrincipal::ConfiguracoesGravadasNoDialogo);
}

TFrmPrincipal::~TFrmPrincipal()
{
    // First: nothing of the window may be asked about a restart from now on.
    delete std::exchange(FVigiaPrograma, nullptr);
    TErros_E_Excecoes::DefineAvisoDeReinicio({});
    TErros_E_Excecoes::DefineAvisoDeFalha({});
    // The engine (a child) goes with the window and waits for nothing; the
    // heartbeat is told the display ends.
    FCiclo->Para();
    FSinal.reset(); // its last state is written, briefly waited for
    if (FLendoPartida) {
        // The start's reading still uses them: it is cut short and they are
        // left to it, to the end of the process.
        DMServer->SQLConnectionServer.Interrompe();
        DMServer->setParent(nullptr);
        DMClient->setParent(nullptr);
    } else {
        // The program's own attachments go without a wait on a silent network.
        DMServer->SQLConnectionServer.FechaAParte();
        DMClient->DTSNPConexao.FechaAParte();
    }
    delete FrmConfigMonitor;
}

void TFrmPrincipal::LimpaTextosDeDesenho()
{
    // Until the data comes, the screen shows nothing made up.
    for (TPanel* painel : {PnlNomeRozerero, PnlNumeroSenha, PnlNumeroMesa, PnlPreferencial, PnlData, PnlHorario})
        painel->SetCaption(QString());
    LimpaTodosLabelSenha();
}

void TFrmPrincipal::CriaControles()
{
    // Bottom: the last calls and the footer.
    PnlSenhaChamadas = Painel(this, "PnlSenhaChamadas", {0, 328, 784, 234}, 16768185, TAlign::alBottom);
    Panel5 = Painel(PnlSenhaChamadas, "Panel5", {1, 1, 782, 106}, 9455636, TAlign::alTop, false);
    Label3 = Rotulo(Panel5, "Label3", {-1, 1, 441, 48}, "Verdana", 40, true, "  Últimas chamadas", 5386535);
    LblUltSenha1 = Rotulo(Panel5, "LblUltSenha1", {28, 55, 146, 65}, "Arial", 56, false, "F-999");
    lblpPreferencial1 = Rotulo(Panel5, "lblpPreferencial1", {180, 61, 256, 55}, "Arial", 48, false, QString());
    LblUltMesa1 = Rotulo(Panel5, "LblUltMesa1", {520, 51, 257, 55}, "Arial", 53, false, "02");
    Panel6 = Painel(PnlSenhaChamadas, "Panel6", {1, 107, 782, 58}, 9455636, TAlign::alTop);
    LblUltSenha2 = Rotulo(Panel6, "LblUltSenha2", {28, 0, 146, 65}, "Arial", 56, false, QString());
    lblpPreferencial2 = Rotulo(Panel6, "lblpPreferencial2", {180, 3, 256, 55}, "Arial", 48, false, QString());
    LblUltMesa2 = Rotulo(Panel6, "LblUltMesa2", {520, -1, 257, 49}, "Arial", 53, false, QString());
    Panel4 = Painel(PnlSenhaChamadas, "Panel4", {1, 165, 782, 47}, 9455636, TAlign::alTop);
    LblUltSenha3 = Rotulo(Panel4, "LblUltSenha3", {28, 1, 146, 65}, "Arial", 56, false, QString());
    lblpPreferencial3 = Rotulo(Panel4, "lblpPreferencial3", {181, 4, 256, 55}, "Arial", 48, false, QString());
    LblUltMesa3 = Rotulo(Panel4, "LblUltMesa3", {520, -1, 257, 55}, "Arial", 53, false, QString());
    ALScrollingText1 = new TALScrollingText(PnlSenhaChamadas, "ALScrollingText1");
    ALScrollingText1->setGeometry(0, 212, 782, 19);
    DefineFonte(ALScrollingText1, "Cambria", 19, true, CorTextoJanela());
    ALScrollingText1->SetSpeed(5);
    ALScrollingText1->SetLayout(TTextLayout::tlBottom);
    ALScrollingText1->SetTextDirection(TTextDirection::tdRightToLeft);
    // Only the office's own message ever scrolls here (set once it is read);
    // without one the footer is not shown at all, its panel's colour in its place.
    ALScrollingText1->SetText(QString());
    ALScrollingText1->SetVisible(false);

    // Top: the office name with the menu icon.
    PnlNomeRozerero = Painel(this, "PnlNomeRozerero", {0, 0, 784, 39}, -1, TAlign::alTop);
    DefineFonte(PnlNomeRozerero, "Cambria", 32, false, CorTextoJanela());
    PnlNomeRozerero->SetCaption("Nome do Cartório");
    ImgMenuCadastro = new QLabel(PnlNomeRozerero);
    ImgMenuCadastro->setObjectName("ImgMenuCadastro");
    ImgMenuCadastro->setGeometry(751, 1, 32, 37);
    ImgMenuCadastro->setAlignment(Qt::AlignCenter);
    ImgMenuCadastro->setPixmap(IconeMenu());
    ImgMenuCadastro->setToolTip("Menu");
    ImgMenuCadastro->setContextMenuPolicy(Qt::CustomContextMenu);
    DefineAlinhamento(ImgMenuCadastro, TAlign::alRight);

    // Middle: the ticket being called and its desk.
    Panel7 = Painel(this, "Panel7", {0, 39, 784, 289}, -1, TAlign::alClient);
    PnlSenha = Painel(Panel7, "PnlSenha", {1, 1, 516, 287}, 16727614, TAlign::alLeft);
    Panel8 = Painel(PnlSenha, "Panel8", {1, 1, 514, 58}, 9455636, TAlign::alTop, false);
    Label1 = Rotulo(Panel8, "Label1", {0, -1, 227, 61}, "Verdana", 51, true, "   Senha");
    PnlNumeroSenha = Painel(PnlSenha, "PnlNumeroSenha", {1, 59, 514, 167}, 11819545, TAlign::alLeft, false);
    DefineFonte(PnlNumeroSenha, "Arial", 200, true, Qt::white);
    PnlNumeroSenha->SetCaption("F-999");
    PnlPreferencial = Painel(PnlSenha, "PnlPreferencial", {1, 226, 514, 60}, 15644305, TAlign::alBottom, false);
    DefineFonte(PnlPreferencial, "Verdana", 59, true, Qt::yellow);
    PnlPreferencial->SetCaption("PREFERENCIAL");
    LblEstado = new QLabel(PnlSenha);
    LblEstado->setObjectName("LblEstado");
    LblEstado->setAlignment(Qt::AlignCenter);
    LblEstado->setWordWrap(true);
    LblEstado->setAutoFillBackground(true);
    {
        QPalette paleta = LblEstado->palette();
        paleta.setColor(QPalette::Window, CorBGR(11819545));
        paleta.setColor(QPalette::WindowText, Qt::white);
        LblEstado->setPalette(paleta);
    }
    LblEstado->hide();
    PnlMesa = Painel(Panel7, "PnlMesa", {517, 1, 266, 287}, 12058587, TAlign::alClient);
    Panel3 = Painel(PnlMesa, "Panel3", {1, 1, 264, 58}, 9455636, TAlign::alTop, false);
    LblLocal = Rotulo(Panel3, "LblLocal", {0, 0, 163, 61}, "Verdana", 51, true, " Mesa", 9455636);
    PnlNumeroMesa = Painel(PnlMesa, "PnlNumeroMesa", {1, 59, 264, 166}, 11819545, TAlign::alClient, false);
    DefineFonte(PnlNumeroMesa, "Arial", 200, true, Qt::white);
    PnlNumeroMesa->SetCaption("01");
    PnlData = Painel(PnlMesa, "PnlData", {1, 225, 264, 31}, 15644305, TAlign::alBottom, false);
    DefineFonte(PnlData, "Verdana", 40, true, CorBGR(9455636));
    PnlData->SetCaption("18/01/2022");
    PnlHorario = Painel(PnlMesa, "PnlHorario", {1, 256, 264, 30}, 15644305, TAlign::alBottom, false);
    DefineFonte(PnlHorario, "Verdana", 53, true, CorBGR(9455636));
    PnlHorario->SetCaption("10:04:30");

    // Tickets and desk numbers shrink until they fit, never losing a
    // character; other texts keep three quarters of their size and are cut
    // after that, the desk number after a location staying whole.
    // Tickets, desk numbers and the preferential marks shrink until they fit,
    // never losing a character; other texts shrink to their floor and are
    // cut after that, the desk number after a location staying whole. The
    // location over the desk number may take two lines.
    for (TControleTexto* controle : std::initializer_list<TControleTexto*>{
             PnlNumeroSenha, PnlNumeroMesa, LblUltSenha1, LblUltSenha2, LblUltSenha3, PnlPreferencial,
             lblpPreferencial1, lblpPreferencial2, lblpPreferencial3})
        controle->Ajuste = TAjusteTexto::Encolhe;
    for (TControleTexto* controle : std::initializer_list<TControleTexto*>{
             PnlNomeRozerero, Label1, LblLocal, PnlData, PnlHorario, Label3, LblUltMesa1, LblUltMesa2, LblUltMesa3})
        controle->Ajuste = TAjusteTexto::EncolheECorta;
    for (TLabel* rotulo : {LblUltMesa1, LblUltMesa2, LblUltMesa3})
        rotulo->PreservaUltimaPalavra = true;
    LblLocal->MaximoLinhas = 2;
    FLayout = std::make_unique<TLayoutPainel>(TControlesPainel{
        PnlNomeRozerero, ImgMenuCadastro, Panel7, PnlSenha, PnlMesa, Panel8, Label1, Panel3, LblLocal, PnlNumeroSenha, PnlNumeroMesa,
        PnlPreferencial, PnlData, PnlHorario, PnlSenhaChamadas, Label3, {Panel5, Panel6, Panel4},
        {LblUltSenha1, LblUltSenha2, LblUltSenha3}, {lblpPreferencial1, lblpPreferencial2, lblpPreferencial3},
        {LblUltMesa1, LblUltMesa2, LblUltMesa3}, ALScrollingText1});

    FComponentes = {PnlSenhaChamadas, Panel5, Label3, LblUltSenha1, lblpPreferencial1, LblUltMesa1,
                    Panel6, LblUltSenha2, lblpPreferencial2, LblUltMesa2, Panel4, LblUltSenha3,
                    lblpPreferencial3, LblUltMesa3, ALScrollingText1, PnlNomeRozerero, ImgMenuCadastro,
                    Panel7, PnlSenha, Panel8, Label1, PnlNumeroSenha, PnlPreferencial, PnlMesa,
                    Panel3, LblLocal, PnlNumeroMesa, PnlData, PnlHorario};

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TFrmPrincipal::Timer1Timer);
    Timer1->start();

    PopupMenuConfig = new QMenu(this);
    PopupMenuConfig->setObjectName("PopupMenuConfig");
    ipodeSenhasChamadas1 = PopupMenuConfig->addAction("Configurações");
    ipodeSenhasChamadas1->setObjectName("ipodeSenhasChamadas1");
    connect(ipodeSenhasChamadas1, &QAction::triggered, this, &TFrmPrincipal::ipodeSenhasChamadas1Click);
    connect(ImgMenuCadastro, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p_Ponto) { PopupMenuConfig->popup(ImgMenuCadastro->mapToGlobal(p_Ponto)); });
}

void TFrmPrincipal::RealinhaTudo()
{
    RealinhaFilhos(this);
    for (QWidget* controle : FComponentes)
        if (qobject_cast<TPanel*>(controle))
            RealinhaFilhos(controle);
}

QString TFrmPrincipal::MontaLetras(const QString& p_TipoSenha)
{
    QStringList itens;
    for (QChar c : p_TipoSenha)
        if (c != ',')
            itens << QuotedStr(QString(c));
    return itens.join(',');
}

QString TFrmPrincipal::SQLSenhasChamadas(const QDate& p_Data, const QString& p_Letras)
{
    QString sql = "SELECT A.SIGLA_SENHA, A.NUMERO_SENHA, A.PREFERENCIAL, T.NUMERO_MESA, T.LOCAL_ATEND "
                  "FROM ATEND_SENHA A LEFT JOIN ATEND_TERMINAL T ON (A.CODATEND_TERM = T.CODATEND_TERM) "
                  "WHERE (A.DATA_SENHA = "
                  + QuotedStr(DataAnoMesDia("/", p_Data)) + ") AND (A.STATUS = 'A') AND (A.CODATEND_TERM IS NOT NULL) ";
    if (!p_Letras.isEmpty())
        sql += "AND (SIGLA_SENHA IN (" + p_Letras + ")) ";
    return sql + "ORDER BY A.PREFERENCIAL";
}

void TFrmPrincipal::LimpaTodosLabelSenha()
{
    for (QLabel* rotulo : std::initializer_list<QLabel*>{PnlNumeroSenha, PnlNumeroMesa, LblUltSenha1, LblUltMesa1,
                                                         LblUltSenha2, LblUltMesa2, LblUltSenha3, LblUltMesa3,
                                                         lblpPreferencial1, lblpPreferencial2, lblpPreferencial3})
        rotulo->clear();
    AjustaHistorico();
}

void TFrmPrincipal::AjustaHistorico()
{
    FLayout->AjustaHistorico();
}

int TFrmPrincipal::PausaPorSenha() const
{
    return TRozerero::GetInstance().O_TEMPOSENHA;
}

bool TFrmPrincipal::PollerAtivo() const
{
    return FExibicao->PollerAtivo();
}

bool TFrmPrincipal::AvisosDeChamadaAtivos() const
{
    return FExibicao->AvisosDeChamadaAtivos();
}

bool TFrmPrincipal::ConsultaAberta() const
{
    return FExibicao->ConsultaAberta();
}

void TFrmPrincipal::IniciaPoller()
{
    // Only while the display shows calls (not before the first activation
    // has set the query up, nor once the program began to end), and not
    // while it is stopped on purpose.
    if (FCiclo->Estado() != TEstadoCiclo::Exibindo || FSQLConsulta.isEmpty())
        return;
    FExibicao->DefineConfiguracao(PausaPorSenha(), FConfiguracao.RepetirSom);
    FExibicao->Inicia();
}

void TFrmPrincipal::ParaPoller()
{
    FExibicao->Para();
}

void TFrmPrincipal::DespertaPoller()
{
    FExibicao->Desperta();
}

void TFrmPrincipal::MostraPasso(const TPassoExibicao& p_Passo)
{
    TInterfaceGrafica& desktop = TInterfaceGrafica::Instancia();
    // A step on screen: showing calls again after a failed poller, a day end
    // that did not happen or a lost connection that did not restart (the same
    // state again writes nothing). First, so that the captions below follow
    // the state it leaves.
    FCiclo->PassoExibido(!p_Passo.Senha.isEmpty());
    if (p_Passo.Local)
        LblLocal->SetCaption(*p_Passo.Local);
    PnlPreferencial->SetCaption(FCiclo->LinhaDeEstado().isEmpty() ? p_Passo.Preferencial : QString());
    if (p_Passo.MoveCursor)
        desktop.MoveCursor(mapToGlobal(FLayout->PontoDeRepouso()));
    Soa(p_Passo);
    // A call being made, a chime: the move to a new program file waits for quiet.
    if (FVigiaPrograma && (p_Passo.TocaSom || p_Passo.NovaChamada))
        FVigiaPrograma->ChamadaExibida(p_Passo.NovaChamada.has_value(), p_Passo.TocaSom ? FSomMs : 0);
    // While the cycle's line holds the ticket's place, no ticket stands beside it.
    const bool semLinha = FCiclo->LinhaDeEstado().isEmpty();
    PnlNumeroSenha->SetCaption(semLinha ? p_Passo.Senha : QString());
    PnlNumeroMesa->SetCaption(semLinha ? p_Passo.NumeroMesa : QString());
    MarcaPasso(p_Passo.Senha);
    // Each ticket shown that differs from the one before it, once, in the log
    // (the blank step between cycles does not count), for whoever checks the
    // screen from the log.
    if (const QString chamada = p_Passo.Senha + p_Passo.Local.value_or(" ") + " " + p_Passo.NumeroMesa;
        !p_Passo.Senha.isEmpty() && chamada != std::exchange(FUltimaChamadaExibida, chamada)) {
        GravaLog("Chamada exibida: " + chamada, TInfoConexao::GetInstance().LogAtivo);
        if (FSinal)
            FSinal->ChamadaExibida(chamada);
    }
    TLabel* const linhas[3][3] = {{LblUltSenha1, LblUltMesa1, lblpPreferencial1},
                                  {LblUltSenha2, LblUltMesa2, lblpPreferencial2},
                                  {LblUltSenha3, LblUltMesa3, lblpPreferencial3}};
    for (int i = 0; i < 3; ++i) {
        const TChamadaAnterior& chamada = p_Passo.Historico[size_t(i)];
        linhas[i][0]->SetCaption(chamada.Senha);
        linhas[i][1]->SetCaption(chamada.Mesa);
        linhas[i][2]->SetCaption(chamada.Preferencial);
    }
    AjustaHistorico();
    ConfirmaAtualizacao(); // a new version on trial has shown its screen
    emit TelaAtualizada();
}

void TFrmPrincipal::Soa(const TPassoExibicao& p_Passo)
{
    if (p_Passo.TocaSom)
        TInterfaceGrafica::Instancia().TocaSom(PastaDoExecutavel() + "senha.wav");
}

void TFrmPrincipal::PollerFalhou(const QString& p_Mensagem)
{
    FCiclo->PollerFalhou();
    GravaLog("Exibição das senhas interrompida: " + p_Mensagem, "S");
    ExibeMensagem(0, p_Mensagem, TIconeMensagem::Aviso | TBotoesMensagem::Ok, QString(), QString(), EsperaMensagemMs,
                  QStringList(), TBotaoPadrao::Primeiro, true);
}

void TFrmPrincipal::setVisible(bool p_Visivel)
{
    if (p_Visivel && !FMostrada && !isVisible()) {
        // The design's boxes are the base of every rescale, whatever size
        // the first frame has.
        if (!gv_Redimensionar)
            FormResize();
        // Full screen before the window system shows anything. On X, where
        // no window manager may act on that, the window asks for the whole
        // screen itself while it is still a plain, unmapped window.
        if (const QScreen* tela = screen(); tela && QGuiApplication::platformName() == "xcb")
            setGeometry(tela->geometry());
        setWindowState(windowState() | Qt::WindowFullScreen);
    }
    QWidget::setVisible(p_Visivel);
}

void TFrmPrincipal::showEvent(QShowEvent* p_Evento)
{
    QWidget::showEvent(p_Evento);
    // A show that the window system sends (restoring from the taskbar) is not
    // the window's own first show.
    if (p_Evento->spontaneous())
        return;
    FormShow();
}

void TFrmPrincipal::FormShow()
{
    if (std::exchange(FMostrada, true)) {
        FCiclo->Para();
        QCoreApplication::quit();
        return;
    }
    MostraRelogio(TSistema::Instancia().Agora());
    FCiclo->Inicia();
}

void TFrmPrincipal::IniciaLeituraPartida()
{
    // The window keeps its clock and its footer while the server is read;
    // the first activation waits for what was read.
    FLendoPartida = true;
    ExecutaAParteEDevolve(
        this, [servidor = DMServer, cliente = DMClient] { return LeDadosDaPartida(*servidor, *cliente); },
        [](TFrmPrincipal& p_Janela, const TLeituraPartida& p_Lida) { p_Janela.PartidaLida(p_Lida); });
}

void TFrmPrincipal::PartidaLida(const TLeituraPartida& p_Lida)
{
    FLendoPartida = false;
    try {
        if (AplicaLeituraPartida(p_Lida)) {
            FLendoPartida = true;
            ExecutaAParteEDevolve(
                this, [cliente = DMClient, data = *FDataServidor] { return LeParametrosDaPartida(*cliente, data); },
                [](TFrmPrincipal& p_Janela, const std::exception_ptr& p_Erro) { p_Janela.ParametrosLidos(p_Erro); });
        }
    } catch (const std::exception&) {
        FCiclo->FalhaNaPartida(std::current_exception());
    }
}

void TFrmPrincipal::ParametrosLidos(const std::exception_ptr& p_Erro)
{
    FLendoPartida = false;
    try {
        if (p_Erro)
            std::rethrow_exception(p_Erro);
        AplicaParametros();
    } catch (const std::exception&) {
        FCiclo->FalhaNaPartida(std::current_exception());
        return;
    }
    FCiclo->PartidaConcluida();
}

bool TFrmPrincipal::AplicaLeituraPartida(const TLeituraPartida& p_Lida)
{
    if (p_Lida.ErroConexao) {
        try {
            std::rethrow_exception(p_Lida.ErroConexao);
        } catch (const ESemArquivoConexao&) {
            throw; // ends the program
        } catch (const std::exception& e) {
            gvo_Excecoes.ManipulaExcecoes(this, e);
        }
    }
    // Told already: nothing more is looked up on a database that did not open.
    if (!p_Lida.Conectado)
        throw EPartidaJaAvisada("sem conexão com o banco de dados " + gv_BancoDados);
    FDataServidor = p_Lida.DataServidor;
    // Beats once the date is known, so that an update or a failed start shows too.
    if (FDataServidor) {
        FSinal = std::make_unique<TSinalPainel>(DMServer->SQLConnectionServer.Params,
                                                IdentidadeDestePainel(screen()->size()),
                                                TTemposSinalPainel::DoAmbiente());
        FSinal->Inicia(FCiclo->EstadoSinal());
    }
    if (p_Lida.Erro)
        std::rethrow_exception(p_Lida.Erro);
    FLayout->DefineTerminais(p_Lida.Terminais);
    // The screen says which version comes while the update window works.
    const bool atualiza = AtualizaSeHouverNovaVersao(
        p_Lida.Versao, [this](const QString& p_Versao) { FCiclo->NovaVersao(p_Versao); });
    FCiclo->AtualizacaoTerminada(atualiza);
    return !atualiza;
}

void TFrmPrincipal::AplicaParametros()
{
    PnlNomeRozerero->SetCaption(TInfoEmpresa::GetInstance().Nome);

    LeConfiguracao();
    AvisaSeNaoHaSaidaDeSom();
    AplicaConfigFala(LeConfigFala());
    ALScrollingText1->SetText(FrmConfigMonitor->MensagemRodape());
    ALScrollingText1->SetVisible(!ALScrollingText1->Text().isEmpty());
    ALScrollingText1->SetSpeed(FrmConfigMonitor->VelocidadeMSGRodape());
    ALScrollingText1->SetPixelJump(FrmConfigMonitor->IncVelocidadeMSGRodape());
}

void TFrmPrincipal::AvisaSeNaoHaSaidaDeSom()
{
    // Nothing else changes: the calls are shown all the same.
    if (!TInterfaceGrafica::Instancia().HaSaidaDeSom())
        GravaLog("Nenhum dispositivo de saída de som: as chamadas serão exibidas sem o aviso sonoro.", "S");
}

void TFrmPrincipal::LeConfiguracao()
{
    TConfiguracaoExibicao& c = FConfiguracao;
    c.RepetirSom = FrmConfigMonitor->StatusSom() == "S";
    c.TipoSenha = FrmConfigMonitor->TipoSenhaMonitor();
    c.Desligar = FrmConfigMonitor->StatusDesligar() == "S";
    if (c.Desligar) {
        // Midnight itself means no shutdown, as an unreadable time does.
        c.HorarioDesligar = LeHora(FrmConfigMonitor->HoraEncerraDesliga());
        if (c.HorarioDesligar == QTime(0, 0))
            c.HorarioDesligar.reset();
    }
    c.Letras = c.TipoSenha.isEmpty() ? QString() : MontaLetras(c.TipoSenha);
    FCiclo->DefineHorarioDesligar(c.Desligar ? c.HorarioDesligar : std::nullopt);
}

void TFrmPrincipal::changeEvent(QEvent* p_Evento)
{
    QWidget::changeEvent(p_Evento);
    if (p_Evento->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TFrmPrincipal::FormActivate()
{
    // Every activation once the display shows calls; the first activation's
    // own work came with the end of the start (PrimeiraAtivacao).
    if (FCiclo->Estado() != TEstadoCiclo::Exibindo)
        return;
    TInterfaceGrafica::Instancia().MoveCursor(mapToGlobal(FLayout->PontoDeRepouso()));
    repaint();
    IniciaPoller();
}

void TFrmPrincipal::PrimeiraAtivacao()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    repaint();
    TInterfaceGrafica::Instancia().MoveCursor(mapToGlobal(FLayout->PontoDeRepouso()));
    QApplication::restoreOverrideCursor();
    gv_Redimensionar = true;
    Maximiza();

    FSQLConsulta = SQLSenhasChamadas(FDataServidor.value_or(QDate()), FConfiguracao.Letras);
    gv_DataAtual = FDataServidor;
    PnlData->SetCaption(gv_DataAtual.value_or(DataZero).toString(FormatSettings().ShortDateFormat));
    AbreConsultaAParte(FSQLConsulta);
    FExibicao->DefineConsulta(DMServer->SQLConnectionServer.Params, FSQLConsulta);
    ALScrollingText1->SetEnabled(!ALScrollingText1->Text().isEmpty());
    VigiaPrograma();
    TInterfaceGrafica::Instancia().MoveCursor(mapToGlobal(FLayout->PontoDeRepouso()));
    repaint();
    IniciaPoller();
}

void TFrmPrincipal::MostraEstado()
{
    const QString linha = FCiclo->LinhaDeEstado();
    if (linha.isEmpty()) {
        LblEstado->hide();
        return;
    }
    // The ticket's place holds the line: no ticket, desk or banner of an
    // earlier call stands beside it.
    for (TPanel* painel : {PnlNumeroSenha, PnlNumeroMesa, PnlPreferencial})
        painel->SetCaption(QString());
    LblEstado->setText(linha);
    PosicionaLinhaDeEstado();
    LblEstado->show();
    LblEstado->raise();
}

void TFrmPrincipal::PosicionaLinhaDeEstado()
{
    // Below the "Senha" heading, over the ticket and the banner.
    const int topo = Panel8->geometry().bottom() + 1;
    const QRect caixa(0, topo, PnlSenha->width(), std::max(0, PnlSenha->height() - topo));
    LblEstado->setGeometry(caixa);
    if (LblEstado->text().isEmpty() || caixa.isEmpty())
        return;
    // The largest size, from a fifth of the box's height down, at which the
    // line fits the box in whole words.
    const QRect livre = caixa.adjusted(caixa.width() / 20, caixa.height() / 10, -caixa.width() / 20,
                                       -caixa.height() / 10);
    QFont fonte("Verdana");
    fonte.setBold(true);
    for (int pixels = std::max(8, caixa.height() / 5); pixels >= 8; pixels -= std::max(1, pixels / 12)) {
        fonte.setPixelSize(pixels);
        const QRect ocupa = QFontMetrics(fonte).boundingRect(QRect(QPoint(), livre.size()),
                                                            Qt::AlignCenter | Qt::TextWordWrap, LblEstado->text());
        if (ocupa.width() <= livre.width() && ocupa.height() <= livre.height())
            break;
    }
    LblEstado->setFont(fonte);
}

void TFrmPrincipal::MostraRelogio(const QDateTime& p_Agora)
{
    PnlHorario->SetCaption(p_Agora.time().toString(FormatSettings().LongTimeFormat));
    // The server's date, once read, is the day the display runs for.
    if (!gv_DataAtual)
        PnlData->SetCaption(p_Agora.date().toString(FormatSettings().ShortDateFormat));
}

void TFrmPrincipal::AbreConsultaAParte(const QString& p_SQL)
{
    // Opened once (a failure is shown and logged), on a thread and an
    // attachment of its own: a silent network never holds the window. From
    // now on the engine runs it, on its own connection, every cycle.
    ExecutaAParte([p_SQL] {
        try {
            TDMClient::ConsultaEmConexaoPropria(p_SQL);
        } catch (const std::exception& e) {
            TErros_E_Excecoes().ManipulaExcecoes(nullptr, e); // handed to the window thread
        }
    });
}

void TFrmPrincipal::Maximiza()
{
    // The whole screen, under a window manager or a Wayland compositor alike;
    // nothing can then resize it by dragging.
    showFullScreen();
    // On X without a window manager nobody acts on the request: fill the
    // screen ourselves. Elsewhere the window system alone sizes a full-screen
    // window (a Wayland compositor ends a client that sets another size).
    if (QGuiApplication::platformName() != "xcb")
        return;
    QTimer::singleShot(200, this, [this] {
        const QScreen* tela = screen();
        if (tela && isFullScreen() && geometry() != tela->geometry())
            setGeometry(tela->geometry());
    });
}

void TFrmPrincipal::resizeEvent(QResizeEvent* p_Evento)
{
    QWidget::resizeEvent(p_Evento);
    FormResize();
    RealinhaFilhos(this);
    FLayout->Aplica(size());
    PosicionaLinhaDeEstado();
}

void TFrmPrincipal::FormResize()
{
    if (gv_Redimensionar) {
        Redimensiona();
        return;
    }
    // The first size is the base of every later rescale.
    gv_Redimensionar = true;
    gv_Width = width();
    gv_Height = height();
    GuardaDesenho();
}

void TFrmPrincipal::GuardaDesenho()
{
    FDesenho.clear();
    for (QWidget* controle : FComponentes)
        FDesenho.append({controle, controle->geometry(), FontePontos(controle)});
    FPontosJanela = FontePontos(this);
}

void TFrmPrincipal::Redimensiona()
{
    // From the base size to this one: a window resized again and again
    // (dragged under a window manager) ends as if resized once.
    const double horizontal = double(width()) / gv_Width;
    const double vertical = double(height()) / gv_Height;
    // Nearest integer, halves to the even neighbour.
    auto escala = [](int p_Valor, double p_Razao) { return int(std::nearbyint(p_Valor * p_Razao)); };
    for (const TDesenhoControle& desenho : FDesenho) {
        QWidget* controle = desenho.Controle;
        const QString nome = controle->objectName();
        const QRect& caixa = desenho.Caixa;
        if (qobject_cast<TALScrollingText*>(controle)) {
            controle->resize(escala(caixa.width(), horizontal), escala(caixa.height(), vertical));
            DefineFontePontos(controle, escala(desenho.Pontos, vertical));
            continue;
        }
        const bool painel = qobject_cast<TPanel*>(controle) != nullptr;
        if (!painel && !qobject_cast<TLabel*>(controle))
            continue;
        controle->setGeometry(escala(caixa.x(), horizontal), escala(caixa.y(), vertical),
                              escala(caixa.width(), horizontal), escala(caixa.height(), vertical));
        const bool fonteEscala = painel ? (nome.startsWith("PnlNumero") || nome.startsWith("PnlPreferencial"))
                                        : (nome.startsWith("LblUlt") || nome.startsWith("lblpPreferencial"));
        if (fonteEscala)
            DefineFontePontos(controle, escala(desenho.Pontos, vertical * FatorFonte));
    }
    DefineFontePontos(this, escala(FPontosJanela, vertical));
    // Aligned controls took their new boxes first; now place them again.
    RealinhaTudo();
}

void TFrmPrincipal::Timer1Timer()
{
    const QDateTime agora = TSistema::Instancia().Agora();
    MostraRelogio(agora);
    // The clock stays off once a day's end has started (the cycle runs it
    // again when that fails).
    if (const std::optional<TFimDoDia> fim = FCiclo->FimDoDiaDevido(agora)) {
        Timer1->stop();
        FCiclo->EncerraODia(*fim);
        if (*fim == TFimDoDia::Reinicio)
            return;
    }
    // The preferential banner blinks while it shows text; its tag is the phase.
    if (!PnlPreferencial->Caption().isEmpty()) {
        if (PnlPreferencial->Tag == 0) {
            PnlPreferencial->SetCorFonte(CorBGR(65535));
            PnlPreferencial->Tag = 1;
        } else if (PnlPreferencial->Tag == 1) {
            PnlPreferencial->SetCorFonte(CorBGR(3036917));
            PnlPreferencial->Tag = 0;
        }
    }
}

void TFrmPrincipal::VigiaPrograma()
{
    if (FVigiaPrograma)
        return;
    TSistema& sistema = TSistema::Instancia();
    FSomMs = EsperaCampainhaMs(PastaDoExecutavel() + "senha.wav");
    FVigiaPrograma = new TVigiaPrograma(sistema.CaminhoExecutavel(), sistema.ArquivoEmExecucao(), this);
    FVigiaPrograma->DefineOcupado([this] { return OcupadoParaTroca(); });
    connect(FVigiaPrograma, &TVigiaPrograma::NovaVersaoPronta, this, &TFrmPrincipal::TrocaDePrograma);
    connect(FVigiaPrograma, &TVigiaPrograma::ArquivoRecusado, this, [](const QString& p_Motivo) {
        GravaLog("Programa substituído, ainda sem reinício: " + p_Motivo, "S");
    });
    FVigiaPrograma->Inicia();
}

bool TFrmPrincipal::OcupadoParaTroca() const
{
    // A voice being heard, the settings open, or the cycle busy (a day's
    // end or a failure's restart under way starts the new file anyway).
    return FExibicao->FalaOcupada() || ExibicaoParada() || FCiclo->Ocupado();
}

void TFrmPrincipal::TrocaDePrograma(const QString& p_Versao)
{
    if (!FCiclo->ProgramaSubstituido(p_Versao))
        FVigiaPrograma->ReinicioFalhou();
}

void TFrmPrincipal::ParaExibicao()
{
    FCiclo->ParaExibicao();
}

void TFrmPrincipal::closeEvent(QCloseEvent* p_Evento)
{
    FCiclo->Para();
    p_Evento->accept();
}

void TFrmPrincipal::ipodeSenhasChamadas1Click()
{
    if (!FrmConfigMonitor)
        return; // the window was not set up
    // Asked, not waited for: the dialog opens at once even while the
    // poller's query hangs on the network.
    ParaPoller();
    // Every way out of the dialog ("Cancelar", Escape, closing it, and the
    // close after a save) resumes polling.
    FrmConfigMonitor->ExibeSobre(this);
    FExibicao->Retoma();
}

void TFrmPrincipal::ConfiguracoesGravadasNoDialogo()
{
    // The speech keys take effect at once; the others at the next start.
    AplicaConfigFala(LeConfigFala());
    emit ConfiguracoesGravadas();
}

void TFrmPrincipal::RestauraJanela()
{
    if (isMinimized())
        showFullScreen(); // back as it was shown
    raise();
    activateWindow();
}
