#include "ufrmPrincipal.h"

#include "ALScrollingText.h"
#include "ConfigMonitor.h"
#include "MarcaPassos.h"
#include "ThChamaSenha.h"
#include "untAtualizacao.h"
#include "data/udmDMClient.h"
#include "data/ufrmDMServer.h"
#include "data/untClientDataSet.h"
#include "data/untEventosChamada.h"
#include "data/untSinalPainel.h"
#include "data/untFirebird.h"
#include "data/untInfoConexao.h"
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

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace {

// The call event is heard and the database posts it: an office database
// without the trigger registers just as well but never posts, so only the
// trigger found active, or an event seen to arrive, lets the poll slow down.
bool AvisosChegam(const TEventosChamada& p_Eventos)
{
    return p_Eventos.Registrado() && (p_Eventos.GatilhoAtivo() || p_Eventos.Postagens() > 0);
}

const QString TituloJanela = "TAVOR CARTÓRIO MONITOR DE SENHAS - Versão:   ";
const QTime InicioReinicio(23, 59, 56);
const QTime FimReinicio(23, 59, 59);
// The date shown when the server gave none: day 0 of the office's date count.
const QDate DataZero(1899, 12, 30);
// Powers the workstation off ten seconds after it is started.
const QString ComandoDesligar = "sleep 10; systemctl poweroff";
constexpr double FatorFonte = 0.85;

QString Mensagem(const std::exception& p_E)
{
    if (const auto* erro = dynamic_cast<const Exception*>(&p_E))
        return erro->Message();
    return QString::fromLocal8Bit(p_E.what());
}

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
    setObjectName("FrmPrincipal");
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setAutoFillBackground(true);
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, CorFaceBotao());
    setPalette(paleta);
    DefineFonte(this, "MS Sans Serif", 11, false, CorTextoJanela());
    resize(784, 562);
    CriaControles();
    LimpaTextosDeDesenho();
    DefineAlinhamento(ALScrollingText1, TAlign::alBottom);
    RealinhaTudo();

    try {
        DMServer = new TDMServer(this);
        DMClient = new TDMClient(this);
        gv_ReiniciarSistema = true;
        gv_SQLConnection = &DMClient->DTSNPConexao;
        gv_LocalConnection = &DMServer->LocalConnectionCS;
        gv_ConsultaSenhas = std::make_unique<TClientDataSet>();
        try {
            gv_BancoDados = "CARREGAR";
            TFirebird::CriaConexao(DMServer->SQLConnectionServer, "ISO8859_1", false, QString(), true);
        } catch (const ESemArquivoConexao&) {
            throw; // ends the program below
        } catch (const std::exception& e) {
            gvo_Excecoes.ManipulaExcecoes(this, e);
        }
        TInfoConexao& info = TInfoConexao::GetInstance();
        info.GetInfoConexao("CLIENTE", "CARTÓRIO MONITOR", false, false);
        setWindowTitle(TituloJanela + info.VersaoSistema);
        GravaLog("Acesso ao sistema: FrmPrincipal.FormCreate Conectado", info.LogAtivo);
        GravaLog("Acesso ao sistema: FrmPrincipal.FormCreate Obtendo Links", info.LogAtivo);
        TInfoEmpresa::GetInstance().GetInfoEmpresa();
    } catch (const ESemArquivoConexao&) {
        TSistema::Instancia().EncerraProcesso(SaidaFalhaPartida); // told already; nothing can connect
    } catch (const EAbort&) {
        // No connection settings (told already): ends with a failure code.
        gv_FinalizarSistema = true;
        QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(SaidaFalhaPartida); }, Qt::QueuedConnection);
        return;
    } catch (const std::exception& e) {
        gv_FinalizarSistema = true;
        FalhaNaPartida(Mensagem(e));
        return;
    }
    gv_Width = 800;
    gv_Height = 600;
    LimpaTodosLabelSenha();
    gv_Redimensionar = false;
    resize(800, 600);
    RealinhaTudo();
    FrmConfigMonitor = new TFrmConfigMonitor(DMClient, nullptr);
    FrmConfigMonitor->DefineTratadorExcecoes(
        [this](const std::exception& p_E) { gvo_Excecoes.ManipulaExcecoes(FrmConfigMonitor, p_E); });
    connect(FrmConfigMonitor, &TFrmConfigMonitor::ConfiguracoesGravadas, this,
            &TFrmPrincipal::ConfiguracoesGravadasNoDialogo);
}

TFrmPrincipal::~TFrmPrincipal()
{
    gv_PararThread = true;
    ParaPoller();
    if (FSinal)
        FSinal->DefineEstado(TEstadoPainel::Encerrando);
    FSinal.reset(); // its last state is written, briefly waited for
    delete FrmConfigMonitor;
}

void TFrmPrincipal::LimpaTextosDeDesenho()
{
    // Until the data comes, the screen shows nothing made up.
    for (TPanel* painel : {PnlNomeRozerero, PnlNumeroSenha, PnlNumeroMesa, PnlPreferencial, PnlData, PnlHorario})
        painel->SetCaption(QString());
    LimpaTodosLabelSenha();
}

void TFrmPrincipal::FalhaNaPartida(const QString& p_Motivo)
{
    try {
        GravaLog("Falha ao iniciar a exibição das senhas: " + p_Motivo, "S");
    } catch (const std::exception&) {
        // The message and the restart still come.
    }
    ExibeMensagem(0, "Não foi possível iniciar a exibição das senhas:\r\n" + p_Motivo
                         + "\r\n\r\nO sistema será reiniciado.",
                  TIconeMensagem::Erro | TBotoesMensagem::Ok, QString(), QString(), EsperaMensagemMs);
    if (SinaisEncerramento::Recebido())
        return;
    try {
        TErros_E_Excecoes::ForcaReiniciarSistema();
    } catch (const Exception& e) {
        // No new copy can be started: end with a failure, for the session to start one.
        qWarning().noquote() << "Reinício não realizado:" << e.Message();
        TSistema::Instancia().EncerraProcesso(SaidaFalhaPartida);
    }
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
    ALScrollingText1->SetText("PEDIMOS SUA COMPREENSÃO! Entre os horários de 10h30min e 14h, nosso contingente de "
                              "colaboradores é reduzido em razão do intervalo de almoço. Obrigado.");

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
    for (TControleTexto* controle : std::initializer_list<TControleTexto*>{
             PnlNumeroSenha, PnlNumeroMesa, LblUltSenha1, LblUltSenha2, LblUltSenha3})
        controle->Ajuste = TAjusteTexto::Encolhe;
    for (TControleTexto* controle : std::initializer_list<TControleTexto*>{
             PnlNomeRozerero, Label1, PnlPreferencial, LblLocal, PnlData, PnlHorario, Label3, LblUltMesa1,
             LblUltMesa2, LblUltMesa3, lblpPreferencial1, lblpPreferencial2, lblpPreferencial3})
        controle->Ajuste = TAjusteTexto::EncolheECorta;
    for (TLabel* rotulo : {LblUltMesa1, LblUltMesa2, LblUltMesa3})
        rotulo->PreservaUltimaPalavra = true;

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
    AjustaEmGrupo({LblUltSenha1, LblUltSenha2, LblUltSenha3});
    AjustaEmGrupo({LblUltMesa1, LblUltMesa2, LblUltMesa3});
    AjustaEmGrupo({lblpPreferencial1, lblpPreferencial2, lblpPreferencial3});
}

int TFrmPrincipal::PausaPorSenha() const
{
    return TRozerero::GetInstance().O_TEMPOSENHA;
}

bool TFrmPrincipal::PollerAtivo() const
{
    return FPoller && FPoller->isRunning();
}

bool TFrmPrincipal::AvisosDeChamadaAtivos() const
{
    return FEventos && AvisosChegam(*FEventos);
}

bool TFrmPrincipal::ConsultaAberta() const
{
    return gv_ConsultaSenhas && gv_ConsultaSenhas->Active();
}

void TFrmPrincipal::IniciaPoller()
{
    if (PollerAtivo() || gv_FinalizarSistema || gv_PararThread)
        return;
    ParaPoller(); // one that ended by itself gives its result set back
    // Not set up, or the first activation is still opening the query (an
    // activation while its message is up): a poller on the blank result set
    // would fail every cycle without a word.
    if (!gv_ConsultaSenhas || gv_ConsultaSenhas->CommandText.isEmpty())
        return;
    FPoller = std::make_unique<ThChamaSenha>(
        std::move(gv_ConsultaSenhas),
        TConfiguracaoPoller{PausaPorSenha(), FConfiguracao.RepetirSom, FChamadasConhecidas});
    connect(FPoller.get(), &ThChamaSenha::Passo, this, &TFrmPrincipal::MostraPasso);
    connect(FPoller.get(), &ThChamaSenha::Falhou, this, &TFrmPrincipal::PollerFalhou);
    if (DMServer) {
        // A desk's commit wakes the poller at once, from the listener's thread;
        // the listener ends before the poller does (ParaPoller).
        FEventos = std::make_unique<TEventosChamada>(DMServer->SQLConnectionServer.Params,
                                                     [poller = FPoller.get()] { poller->Desperta(); });
        FPoller->DefineAvisosAtivos([eventos = FEventos.get()] { return AvisosChegam(*eventos); });
        FEventos->Inicia();
    }
    FPoller->start(QThread::LowestPriority);
    if (FSinal)
        FSinal->DefineEstado(TEstadoPainel::Exibindo);
}

void TFrmPrincipal::ParaPoller()
{
    if (!FPoller)
        return;
    FPoller->Para();
    gv_ConsultaSenhas = FPoller->DevolveConsulta();
    FChamadasConhecidas = FPoller->ChamadasConhecidas();
    // The poller has ended (it no longer asks the listener); the listener
    // ends before the poller it wakes goes away.
    FEventos.reset();
    FPoller.reset();
}

void TFrmPrincipal::DespertaPoller()
{
    if (FPoller)
        FPoller->Desperta();
}

void TFrmPrincipal::MostraPasso(const TPassoExibicao& p_Passo)
{
    // A step still on its way when the display stopped is not shown.
    if (gv_PararThread)
        return;
    TInterfaceGrafica& desktop = TInterfaceGrafica::Instancia();
    if (p_Passo.Local)
        LblLocal->SetCaption(*p_Passo.Local);
    PnlPreferencial->SetCaption(p_Passo.Preferencial);
    if (p_Passo.MoveCursor)
        desktop.MoveCursor(QPoint(width(), 5));
    Soa(p_Passo);
    PnlNumeroSenha->SetCaption(p_Passo.Senha);
    PnlNumeroMesa->SetCaption(p_Passo.NumeroMesa);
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
    emit TelaAtualizada();
}

void TFrmPrincipal::Soa(const TPassoExibicao& p_Passo)
{
    if (p_Passo.TocaSom)
        TInterfaceGrafica::Instancia().TocaSom(PastaDoExecutavel() + "senha.wav");
    // A call is announced once, after the chime of its first show. A chime
    // that rings again for a ticket already called (each change of ticket,
    // REPETIR_SOM) neither repeats the words nor delays them: the chime lasts
    // longer than the shortest pause, so waiting for every chime could hold
    // the words back for as long as the rotation runs.
    if (FFala && p_Passo.NovaChamada)
        FFala->Anuncia(*p_Passo.NovaChamada);
}

void TFrmPrincipal::AplicaConfigFala(const TConfigFala& p_Config)
{
    FConfigFala = p_Config;
    if (FFala)
        FFala->DefineConfiguracao(p_Config);
    else if (p_Config.FalarChamada)
        FFala = std::make_unique<TFilaFala>(p_Config, EsperaCampainhaMs(PastaDoExecutavel() + "senha.wav"),
                                            TFilaFala::TFabricaSintetizador(), FSaidaFala);
}

void TFrmPrincipal::PollerFalhou(const QString& p_Mensagem)
{
    // The poller has ended: take its result set back before anything (an
    // activation while the message is up) starts the next one.
    ParaPoller();
    if (FSinal)
        FSinal->DefineEstado(TEstadoPainel::Reconectando);
    GravaLog("Exibição das senhas interrompida: " + p_Mensagem, "S");
    ExibeMensagem(0, p_Mensagem, TIconeMensagem::Aviso | TBotoesMensagem::Ok, QString(), QString(), EsperaMensagemMs,
                  QStringList(), TBotaoPadrao::Primeiro, true);
    // Nobody is there to start it again: polling goes on by itself.
    IniciaPoller();
}

void TFrmPrincipal::showEvent(QShowEvent* p_Evento)
{
    QWidget::showEvent(p_Evento);
    // A show that the window system sends (restoring from the taskbar) is not
    // the window's own first show.
    if (p_Evento->spontaneous())
        return;
    FormShow();
    // Without a window manager no activation may ever come: do its work once
    // the event loop runs; a real activation later finds it done.
    QTimer::singleShot(0, this, [this] {
        if (gv_AtivaForm)
            FormActivate();
    });
}

void TFrmPrincipal::FormShow()
{
    if (!gv_IniciandoSistema) {
        gv_FinalizarSistema = true;
        QCoreApplication::quit();
        return;
    }
    gv_IniciandoSistema = false;
    if (gv_FinalizarSistema || !DMClient)
        return;
    try {
        LeDadosDaPartida();
    } catch (const std::exception& e) {
        gv_FinalizarSistema = true;
        FalhaNaPartida(Mensagem(e));
    }
}

void TFrmPrincipal::LeDadosDaPartida()
{
    FDataServidor = DMClient->RetornaData_Servidor(true);
    // Without the server's date no query can be built for the day.
    if (!FDataServidor)
        throw Exception("A data do servidor não foi obtida.");

    // Beats from here on, so that an update or a failed start shows too.
    FSinal = std::make_unique<TSinalPainel>(DMServer->SQLConnectionServer.Params,
                                            IdentidadeDestePainel(screen()->size()), TTemposSinalPainel::DoAmbiente());
    FSinal->Inicia();
    if (AtualizaSeHouverNovaVersao(*DMClient)) {
        FSinal->DefineEstado(TEstadoPainel::Atualizando);
        // The update's script replaces the program once this copy has ended.
        gv_AtivaForm = false;
        gv_FinalizarSistema = true;
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return;
    }
    const TInfoConexao& info = TInfoConexao::GetInstance();

    GravaLog("FrmPrincipal.FormShow Obter parâmetros do Cartório - Inicio", info.LogAtivo);
    TRozerero::GetInstance().GetParametrosRozerero(*DMClient, info.NomeEstacao, FDataServidor.value_or(QDate()));
    GravaLog("FrmPrincipal.FormShow Parâmetros do Cartório Carregados - Final", info.LogAtivo);

    PnlNomeRozerero->SetCaption(TInfoEmpresa::GetInstance().Nome);

    LeConfiguracao();
    AplicaConfigFala(LeConfigFala());
    ALScrollingText1->SetText(FrmConfigMonitor->MensagemRodape());
    ALScrollingText1->SetSpeed(FrmConfigMonitor->VelocidadeMSGRodape());
    ALScrollingText1->SetPixelJump(FrmConfigMonitor->IncVelocidadeMSGRodape());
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
}

void TFrmPrincipal::changeEvent(QEvent* p_Evento)
{
    QWidget::changeEvent(p_Evento);
    if (p_Evento->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TFrmPrincipal::FormActivate()
{
    if (gv_AtivaForm) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        repaint();
        TInterfaceGrafica::Instancia().MoveCursor(QPoint(width(), 5));
        if (gv_FinalizarSistema)
            QTimer::singleShot(0, this, &QWidget::close);
        gv_AtivaForm = false;
        QApplication::restoreOverrideCursor();
        if (!gv_FinalizarSistema) {
            gv_Redimensionar = true;
            Maximiza();

            FSQLConsulta = SQLSenhasChamadas(FDataServidor.value_or(QDate()), FConfiguracao.Letras);
            gv_DataAtual = FDataServidor;
            PnlData->SetCaption(gv_DataAtual.value_or(DataZero).toString(FormatSettings().ShortDateFormat));
            try {
                gv_ConsultaSenhas =
                    DMClient->GetClientDataSet(gv_SQLConnection, FSQLConsulta, QString(), QString(), false, false);
            } catch (const std::exception& e) {
                gvo_Excecoes.ManipulaExcecoes(this, e);
            }
            if (!gv_ConsultaSenhas) {
                // The failure has been shown and logged. Keep the query ready so
                // that the poller tries it again every cycle.
                gv_ConsultaSenhas = std::make_unique<TClientDataSet>();
                gv_ConsultaSenhas->RemoteServer = gv_LocalConnection;
                gv_ConsultaSenhas->ProviderName = "DSPConsultaPadrao";
                gv_ConsultaSenhas->CommandText = FSQLConsulta;
            }
            ALScrollingText1->SetEnabled(!ALScrollingText1->Text().isEmpty());
        }
    }
    TInterfaceGrafica::Instancia().MoveCursor(QPoint(width(), 5));
    repaint();
    QCoreApplication::processEvents();
    IniciaPoller();
}

void TFrmPrincipal::Maximiza()
{
    showMaximized();
    // Without a window manager nobody acts on the request: fill the screen
    // ourselves when the frame has not grown to it.
    QTimer::singleShot(200, this, [this] {
        const QScreen* tela = screen();
        if (!tela || !isMaximized())
            return;
        const QRect disponivel = tela->availableGeometry();
        if (frameGeometry().width() < disponivel.width() || frameGeometry().height() < disponivel.height())
            setGeometry(disponivel);
    });
}

void TFrmPrincipal::resizeEvent(QResizeEvent* p_Evento)
{
    QWidget::resizeEvent(p_Evento);
    FormResize();
    RealinhaFilhos(this);
    // The office name stays clear of the menu icon, which grows with the
    // window (a margin on both sides, so that the name stays centred).
    PnlNomeRozerero->MargemHorizontal = ImgMenuCadastro->width();
    AjustaHistorico();
}

void TFrmPrincipal::FormResize()
{
    if (gv_Redimensionar)
        Redimensiona();
    gv_Redimensionar = true;
    gv_Width = width();
    gv_Height = height();
}

void TFrmPrincipal::Redimensiona()
{
    const double horizontal = double(width()) / gv_Width;
    const double vertical = double(height()) / gv_Height;
    // Nearest integer, halves to the even neighbour.
    auto escala = [](int p_Valor, double p_Razao) { return int(std::nearbyint(p_Valor * p_Razao)); };
    auto fonte = [&](QWidget* p_Controle, double p_Fator) {
        DefineFontePontos(p_Controle, escala(FontePontos(p_Controle), vertical * p_Fator));
    };
    for (QWidget* controle : FComponentes) {
        const QString nome = controle->objectName();
        if (qobject_cast<TALScrollingText*>(controle)) {
            controle->resize(escala(controle->width(), horizontal), escala(controle->height(), vertical));
            fonte(controle, 1.0);
            continue;
        }
        const bool painel = qobject_cast<TPanel*>(controle) != nullptr;
        if (!painel && !qobject_cast<TLabel*>(controle))
            continue;
        const int largura = escala(controle->width(), horizontal);
        const int altura = escala(controle->height(), vertical);
        const int esquerda = escala(controle->x(), horizontal);
        const int topo = escala(controle->y(), vertical);
        controle->setGeometry(esquerda, topo, largura, altura);
        const bool fonteEscala = painel ? (nome.startsWith("PnlNumero") || nome.startsWith("PnlPreferencial"))
                                        : (nome.startsWith("LblUlt") || nome.startsWith("lblpPreferencial"));
        if (fonteEscala)
            fonte(controle, FatorFonte);
    }
    fonte(this, 1.0);
    // Aligned controls took their new boxes first; now place them again.
    RealinhaTudo();
}

void TFrmPrincipal::Timer1Timer()
{
    const QDateTime agora = TSistema::Instancia().Agora();
    PnlHorario->SetCaption(agora.time().toString(FormatSettings().LongTimeFormat));
    const bool janelaReinicio = agora.time() >= InicioReinicio && agora.time() < FimReinicio;
    if (FConfiguracao.Desligar) {
        // The timer runs on only when this step ends without shutdown,
        // restart or exception.
        Timer1->stop();
        bool continua = false;
        const auto religa = qScopeGuard([&] {
            if (continua)
                Timer1->start();
        });
        if (FConfiguracao.HorarioDesligar && agora.time() >= *FConfiguracao.HorarioDesligar) {
            ParaExibicao();
            TSistema::Instancia().IniciaDestacado("/bin/sh", {"-c", ComandoDesligar}, "/");
        } else if (janelaReinicio) {
            ParaExibicao();
            gvo_Excecoes.ForcaReiniciarSistema();
            return;
        } else {
            continua = true;
        }
    } else if (janelaReinicio) {
        Timer1->stop();
        ParaExibicao();
        gvo_Excecoes.ForcaReiniciarSistema();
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

void TFrmPrincipal::ParaExibicao()
{
    if (FSinal)
        FSinal->DefineEstado(TEstadoPainel::Encerrando);
    gv_PararThread = true;
    // The poller ends first, so that the close never overlaps one of its steps.
    ParaPoller();
    if (gv_ConsultaSenhas)
        gv_ConsultaSenhas->Close();
}

void TFrmPrincipal::closeEvent(QCloseEvent* p_Evento)
{
    if (FSinal)
        FSinal->DefineEstado(TEstadoPainel::Encerrando);
    gv_PararThread = true;
    ParaPoller();
    p_Evento->accept();
}

void TFrmPrincipal::ipodeSenhasChamadas1Click()
{
    if (!FrmConfigMonitor)
        return; // the window was not set up
    gv_PararThread = true;
    ParaPoller();
    // Every way out of the dialog ("Cancelar", Escape, closing it, and the
    // close after a save) resumes polling.
    FrmConfigMonitor->ExibeSobre(this);
    gv_PararThread = false;
    IniciaPoller();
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
        showMaximized();
    raise();
    activateWindow();
}
