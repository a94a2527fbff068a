// The display's one window: start-up, the called-ticket query, the panels the
// waiting room sees, and the poller that feeds them.
#pragma once

#include "diagnostics/untErros_E_Excecoes.h"
#include "data/untSinalPainel.h"
#include "motor/untCicloPainel.h"
#include "motor/untExibicaoSenhas.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QTime>
#include <QWidget>

#include <exception>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QTimer;
class TALScrollingText;
class TDMClient;
class TDMServer;
struct TLeituraPartida;
class TVigiaPrograma;
class TFrmConfigMonitor;
class TLabel;
class TLayoutPainel;
class TPanel;

// The workstation's display settings as the window runs with them.
struct TConfiguracaoExibicao
{
    QString TipoSenha;                    // as stored, such as A,B
    QString Letras;                       // the same as a quoted SQL list; empty: every type
    bool RepetirSom = false;              // chime on every call shown
    bool Desligar = false;                // shut the computer down at HorarioDesligar
    std::optional<QTime> HorarioDesligar; // none: never (00:00 and unreadable times too)
};

class TFrmPrincipal : public QWidget
{
    Q_OBJECT

public:
    // The window's creation: modules, connection, settings, layout.
    explicit TFrmPrincipal(QWidget* p_Pai = nullptr);
    ~TFrmPrincipal() override;
    // Full screen from the first frame: the first show goes straight to it.
    void setVisible(bool p_Visivel) override;

    void LimpaTodosLabelSenha();
    // The settings menu item: the poller stops while the dialog is open.
    void ipodeSenhasChamadas1Click();
    // Every second: the clock, the blinking banner, and the day's end (the
    // restart just before midnight, the shutdown at the configured hour).
    void Timer1Timer();
    // Asks the engine to stop polling; it stops by itself, without the
    // window waiting (a running query is cancelled after a short grace).
    void ParaExibicao();
    // A new call may be waiting: the poller ends its wait or pause at once.
    void DespertaPoller();
    // New speech settings (the settings dialog calls it when it saves):
    // they apply from the next call on.
    void AplicaConfigFala(const TConfigFala& p_Config) { FExibicao->AplicaConfigFala(p_Config); }
    const TConfigFala& ConfigFala() const { return FExibicao->ConfigFala(); }
    // Where announcements are heard, before the first show (tests record
    // them); by default the sound device.
    void DefineSaidaFala(TFilaFala::TFabricaSaida p_Saida) { FExibicao->DefineSaidaFala(std::move(p_Saida)); }
    // The engine the window shows (its state, for watchers).
    TExibicaoSenhas& Exibicao() const { return *FExibicao; }
    // The display's life cycle, whose state the window shows. Before the
    // show: the wait before the first attempt (DefineEsperaInicial).
    TCicloPainel& Ciclo() const { return *FCiclo; }
    // Brings the window back when a second copy of the program starts.
    void RestauraJanela();
    // The handler the application installs for exceptions of the window thread.
    TErros_E_Excecoes& Excecoes() { return gvo_Excecoes; }

    // The called-ticket query of a day (none: no server date) for the quoted
    // sigla list (may be empty).
    static QString SQLSenhasChamadas(const QDate& p_Data, const QString& p_Letras);
    // 'A','B' from A,B (or AB): every character but the comma is one item.
    static QString MontaLetras(const QString& p_TipoSenha);

    // What the window runs with, for watchers.
    const TConfiguracaoExibicao& Configuracao() const { return FConfiguracao; }
    // The poller's pause after each ticket, in milliseconds.
    int PausaPorSenha() const;
    bool PollerAtivo() const;
    // Whether the database's call event reaches the display now (registered,
    // and seen to arrive since the poller started).
    bool AvisosDeChamadaAtivos() const;
    // The display is stopped or stopping (settings open, day over, window closing).
    bool ExibicaoParada() const
    {
        return FExibicao->Estado() == TEstadoExibicao::Parando || FExibicao->Estado() == TEstadoExibicao::Parada;
    }
    // Start-up failed or the program is ending.
    bool Finalizando() const
    {
        return FCiclo->Estado() == TEstadoCiclo::Parando
               || (FCiclo->Estado() == TEstadoCiclo::SemConexao && !FCiclo->ProximaTentativa());
    }
    // The first activation's work (maximise, open the query, start the
    // poller) is still to come.
    bool AtivacaoPendente() const
    {
        return FCiclo->Estado() == TEstadoCiclo::Iniciando
               || (FCiclo->Estado() == TEstadoCiclo::SemConexao && FCiclo->ProximaTentativa());
    }
    // The called-ticket query's text (empty before the first activation).
    QString SQLConsulta() const { return FSQLConsulta; }
    // Whether the called-ticket result set is open (false while a poller holds it).
    bool ConsultaAberta() const;

signals:
    // Emitted after each step of the poller is shown (for watchers).
    void TelaAtualizada();
    // The operator saved the settings dialog (after ConfiguracoesGravadasNoDialogo).
    void ConfiguracoesGravadas();

protected:
    void showEvent(QShowEvent* p_Evento) override;
    void changeEvent(QEvent* p_Evento) override;
    void resizeEvent(QResizeEvent* p_Evento) override;
    void closeEvent(QCloseEvent* p_Evento) override;

private:
    void CriaControles();
    void RealinhaTudo();
    void FormShow();
    // The first show's reading of the connection, the office's data, the
    // server date and the version, on a thread apart; then, on the window
    // thread, what was read is applied (or the failure handled).
    void IniciaLeituraPartida();
    void PartidaLida(const TLeituraPartida& p_Lida);
    // True when the start goes on to read the office's parameters (no update).
    bool AplicaLeituraPartida(const TLeituraPartida& p_Lida);
    void ParametrosLidos(const std::exception_ptr& p_Erro);
    void AplicaParametros();
    // Blanks the texts the controls were designed with.
    void LimpaTextosDeDesenho();
    void FormActivate();
    // The first activation's work, once the start has read everything:
    // the query for the server's date, the footer, the watch over the
    // program file, and the poller.
    void PrimeiraAtivacao();
    // The cycle's state on screen: the board while calls are shown, else
    // its frame with one line in place of the ticket.
    void MostraEstado();
    void PosicionaLinhaDeEstado();
    // The running clock, and the workstation's date until the server's is known.
    void MostraRelogio(const QDateTime& p_Agora);
    void FormResize();
    void Redimensiona();
    // Keeps the boxes and fonts the next rescales start from.
    void GuardaDesenho();
    void Maximiza();
    // The first activation's look at the called-ticket query, off the window thread.
    static void AbreConsultaAParte(const QString& p_SQL);
    void LeConfiguracao();
    // One line in the log when no sound would be heard.
    void AvisaSeNaoHaSaidaDeSom();
    void IniciaPoller();
    // Asks the poller to stop; never waits for it.
    void ParaPoller();
    void MostraPasso(const TPassoExibicao& p_Passo);
    // The chime of a step (the engine announces the call after it).
    void Soa(const TPassoExibicao& p_Passo);
    // The history's columns share one font size each, its rows one baseline.
    void AjustaHistorico();
    // A poller failed (the engine already runs a new one): logged and told.
    void PollerFalhou(const QString& p_Mensagem);
    // From the first activation on: a new program file renamed over this
    // one is moved to at a quiet moment (TVigiaPrograma).
    void VigiaPrograma();
    // Nothing else holds the display nor is ending it now.
    bool OcupadoParaTroca() const;
    void TrocaDePrograma(const QString& p_Versao);
    // The settings dialog saved: what applies at once (the spoken calls'
    // FALAR_CHAMADA and VOLUME_FALA, read again with LeConfigFala) is applied
    // here; the other settings apply at the next start.
    void ConfiguracoesGravadasNoDialogo();

    // Controls, in creation order (the order the rescale walks them).
    TPanel* PnlSenhaChamadas;
    TPanel* Panel5;
    TLabel* Label3;
    TLabel* LblUltSenha1;
    TLabel* lblpPreferencial1;
    TLabel* LblUltMesa1;
    TPanel* Panel6;
    TLabel* LblUltSenha2;
    TLabel* lblpPreferencial2;
    TLabel* LblUltMesa2;
    TPanel* Panel4;
    TLabel* LblUltSenha3;
    TLabel* lblpPreferencial3;
    TLabel* LblUltMesa3;
    TALScrollingText* ALScrollingText1;
    TPanel* PnlNomeRozerero;
    QLabel* ImgMenuCadastro;
    // The state's line over the ticket's place, while no calls are shown.
    QLabel* LblEstado = nullptr;
    TPanel* Panel7;
    TPanel* PnlSenha;
    TPanel* Panel8;
    TLabel* Label1;
    TPanel* PnlNumeroSenha;
    TPanel* PnlPreferencial;
    TPanel* PnlMesa;
    TPanel* Panel3;
    TLabel* LblLocal;
    TPanel* PnlNumeroMesa;
    TPanel* PnlData;
    TPanel* PnlHorario;
    QTimer* Timer1;
    QMenu* PopupMenuConfig;
    QAction* ipodeSenhasChamadas1;
    QList<QWidget*> FComponentes; // creation order
    // Each component's box and font size at the base size, which every
    // rescale starts from (so a second resize never compounds the first).
    struct TDesenhoControle
    {
        QWidget* Controle;
        QRect Caixa;
        int Pontos;
    };
    QList<TDesenhoControle> FDesenho;
    int FPontosJanela = 0;
    std::unique_ptr<TLayoutPainel> FLayout;

    // Window state.
    int gv_Width = 800;
    int gv_Height = 600;
    bool gv_Redimensionar = false;
    // Whether the window was shown before (a second show ends the program).
    bool FMostrada = false;
    // The start's reading runs apart and still uses the data modules.
    bool FLendoPartida = false;
    std::optional<QDate> gv_DataAtual;
    TErros_E_Excecoes gvo_Excecoes;
    TConfiguracaoExibicao FConfiguracao;
    QString FSQLConsulta;
    // The server date the first show obtained.
    std::optional<QDate> FDataServidor;

    TDMServer* DMServer = nullptr;
    TDMClient* DMClient = nullptr;
    TFrmConfigMonitor* FrmConfigMonitor = nullptr;
    // The poller, its connection, the call events and the speech (a child).
    TExibicaoSenhas* FExibicao = nullptr;
    // The screen's heartbeat row, from the first show on.
    std::unique_ptr<TSinalPainel> FSinal;
    // The display's state and its changes.
    TCicloPainel* FCiclo = nullptr;
    // The last call written to the log as shown ("Chamada exibida: ...").
    QString FUltimaChamadaExibida;
    // The watch over the program's own file (a child), and how long the
    // chime of a call plays.
    TVigiaPrograma* FVigiaPrograma = nullptr;
    int FSomMs = 0;
};
