#include "ufrmAtualizaModulo.h"

#include "untRegistroAtualizacao.h"
#include "update/untAssinatura.h"
#include "update/untLiberacao.h"
#include "update/untPacoteAtualizacao.h"
#include "data/udmDMClient.h"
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
#include <QSaveFile>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

#include <cmath>

namespace {

constexpr int Largura = 473;
constexpr int Altura = 218;
constexpr int EsperaPadraoMs = 15000;
constexpr int EsperaConclusaoMs = 3000;
const QColor CorFundo(0xF2, 0xF2, 0xF2);
const QColor CorTitulo(0x00, 0x4B, 0x8B);
const QColor CorAtualizar(0x00, 0x00, 0x80);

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
    const int valor = int(p_Permissoes);
    return 0700 | ((valor & 0x70) >> 4) << 3 | (valor & 0x7);
}

} // namespace

TAnimacaoProcessando::TAnimacaoProcessando(QWidget* p_Pai) : QWidget(p_Pai), FTimer(new QTimer(this))
{
    setObjectName("GifProcessando");
    FTimer->setInterval(100);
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
    CriaControles();
    FormCreate();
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
    TimerAtualiza->setInterval(EsperaAtualizacaoMs());
    connect(TimerAtualiza, &QTimer::timeout, this, &TFrmAtualizaModulo::TimerAtualizaTimer);
}

void TFrmAtualizaModulo::MostraVersoes(const QString& p_Modulo, const QString& p_VersaoAtual,
                                       const QString& p_NovaVersao)
{
    PnlModulo->SetCaption(p_Modulo);
    PnlVersaoAtual->SetCaption(p_VersaoAtual);
    PnlNovaVersao->SetCaption(p_NovaVersao);
}

int TFrmAtualizaModulo::EsperaAtualizacaoMs()
{
    bool ok = false;
    const int espera = qEnvironmentVariableIntValue("TAVOR_ESPERA_ATUALIZACAO_MS", &ok);
    return ok && espera >= 0 ? espera : EsperaPadraoMs;
}

void TFrmAtualizaModulo::FormCreate()
{
    FNomes = TNomesAtualizacao::De(TSistema::Instancia().CaminhoExecutavel());
    gv_PastaTemp = FNomes.PastaTemp;
    PnlStatus->SetCaption(QString());
}

void TFrmAtualizaModulo::showEvent(QShowEvent* p_Evento)
{
    QDialog::showEvent(p_Evento);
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
        FPastaTempCriada = QDir().mkpath(gv_PastaTemp);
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
    Transfere();
}

bool TFrmAtualizaModulo::ProgressoContinuo() const
{
    return ProgressBarUpdate->maximum() == 0;
}

void TFrmAtualizaModulo::MostraEspera(bool p_Ativa)
{
    BtBtnIniciarAtualizacao->setEnabled(false);
    BtBtnIniciarAtualizacao->hide();
    PnlAguarde->setVisible(p_Ativa);
    if (p_Ativa && TInfoConexao::GetInstance().VersaoWindows != "WINDOWS 10")
        GifProcessando->Inicia();
    else
        GifProcessando->Para();
    ProgressBarUpdate->setRange(0, p_Ativa ? 0 : 100);
    repaint();
}

void TFrmAtualizaModulo::Transfere()
{
    MostraEspera(true);
    TSubstituicao substituicao;
    QString motivo;
    try {
        motivo = PreparaLiberacao(substituicao);
        if (motivo.isEmpty()) {
            QFile::remove(FNomes.Pasta + FNomes.Antigo); // left by the previous update
            IniciaSubstituicao(substituicao);
        }
    } catch (const Exception& e) {
        motivo = e.Message();
    } catch (const std::exception& e) {
        motivo = QString::fromUtf8(e.what());
    }
    MostraEspera(false);
    if (!motivo.isEmpty()) {
        Recusa(motivo);
        return;
    }
    FSubstituicaoIniciada = true;
    ExibeMensagem(0, "Transferência completa. O sistema será reinicializado.",
                  TIconeMensagem::Informacao | TBotoesMensagem::Ok, QString(), QString(), EsperaConclusaoMs,
                  QStringList(), TBotaoPadrao::Primeiro, true);
    close();
}

QString TFrmAtualizaModulo::PreparaLiberacao(TSubstituicao& p_Substituicao)
{
    if (!QFileInfo(FNomes.Pasta).isWritable())
        return "a pasta do programa " + FNomes.Pasta + " não permite gravação";
    TDMClient cliente;
    std::unique_ptr<TClientDataSet> consulta = cliente.GetClientDataSet(
        gv_SQLConnection,
        "SELECT ARQUIVO FROM UC_VERSAO V JOIN UC_MODULOS M  ON (V.UC_IDMODULO = M.UC_IDMODULO) WHERE "
        "M.NOMEEXECUTAVEL = "
            + QuotedStr(gv_Atualizar_Arquivo),
        QString(), QString(), true, false);
    if (!consulta)
        return "o pacote da nova versão não pôde ser lido do banco de dados";
    if (consulta->Eof() || consulta->FieldByName("ARQUIVO").IsNull())
        return "o banco de dados não tem o pacote da nova versão de " + gv_Atualizar_Arquivo;
    const QByteArray pacote = consulta->FieldByName("ARQUIVO").AsBytes();
    consulta.reset();

    if (const QString erro = GravaPacote(pacote); !erro.isEmpty())
        return erro;
    const TExtracao extracao = ExtraiPacote(gv_PastaTemp + gv_ArquivoZip, gv_PastaTemp);
    QFile::remove(gv_PastaTemp + gv_ArquivoZip);
    FGravados.removeAll(gv_ArquivoZip);
    if (!extracao.Ok())
        return "Falha na descompactação do arquivo: " + extracao.Erro;
    FGravados += extracao.Arquivos;

    const TLiberacao liberacao = VerificaLiberacao(gv_PastaTemp, extracao.Arquivos, FNomes.Executavel, ChavePublica);
    if (!liberacao.Ok())
        return liberacao.Erro;
    if (!liberacao.Assinatura.isEmpty())
        QFile::remove(gv_PastaTemp + liberacao.Assinatura);
    const QString versao = PnlNovaVersao->Caption();
    RegistraAtualizacao(liberacao.Verificada
                            ? "Atualização: assinatura da versão " + versao + " conferida"
                            : "Atualização: a versão " + versao
                                  + " não foi verificada (programa compilado sem chave pública de atualização)");
    p_Substituicao.Nomes = FNomes;
    p_Substituicao.IdProcesso = TSistema::Instancia().IdProcesso();
    p_Substituicao.Novo = liberacao.Executavel;
    p_Substituicao.VersaoNova = versao;
    p_Substituicao.Permissoes = ModoUnix(QFileInfo(FNomes.Pasta + FNomes.Executavel).permissions());
    p_Substituicao.VigiaSegundos = VigiaAtualizacaoSegundos();
    return {};
}

QString TFrmAtualizaModulo::GravaPacote(const QByteArray& p_Pacote)
{
    QSaveFile arquivo(gv_PastaTemp + gv_ArquivoZip);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(p_Pacote) != p_Pacote.size() || !arquivo.commit())
        return "não foi possível gravar " + arquivo.fileName() + ": " + arquivo.errorString();
    FGravados << gv_ArquivoZip;
    return {};
}

void TFrmAtualizaModulo::done(int p_Resultado)
{
    TimerAtualiza->stop();
    if (!FSubstituicaoIniciada && !FRecusada) {
        RegistraAtualizacao("Atualização não realizada: a janela de atualização foi fechada antes da transferência");
        Limpa();
    }
    QDialog::done(p_Resultado);
}

void TFrmAtualizaModulo::Recusa(const QString& p_Motivo)
{
    TimerAtualiza->stop();
    FRecusada = true;
    AvisaAtualizacaoNaoRealizada(p_Motivo);
    Limpa();
    close();
}

void TFrmAtualizaModulo::Limpa()
{
    for (const QString& arquivo : std::as_const(FGravados))
        QFile::remove(gv_PastaTemp + arquivo);
    FGravados.clear();
    if (FPastaTempCriada)
        QDir().rmdir(gv_PastaTemp);
}
