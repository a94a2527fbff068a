// The display's one window: start-up, the called-ticket query, the panels the
// waiting room sees, and the poller that feeds them.
#pragma once

#include "diagnostics/untErros_E_Excecoes.h"
#include "fala/untConfigFala.h"
#include "fala/untFilaFala.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QTime>
#include <QWidget>

#include <memory>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QTimer;
class TALScrollingText;
class TClientDataSet;
class TDMClient;
class TDMServer;
class TEventosChamada;
class TSinalPainel;
class TFrmConfigMonitor;
class TLabel;
class TPanel;
class ThChamaSenha;
struct TPassoExibicao;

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

    void LimpaTodosLabelSenha();
    // The settings menu item: the poller stops while the dialog is open.
    void ipodeSenhasChamadas1Click();
    // Every second: the clock, the blinking banner, and the day's end (the
    // restart just before midnight, the shutdown at the configured hour).
    void Timer1Timer();
    // Stops the poller (it ends within a moment, or after a running query)
    // and closes the called-ticket query.
    void ParaExibicao();
    // A new call may be waiting: the poller ends its wait or pause at once.
    void DespertaPoller();
    // New speech settings (the settings dialog calls it when it saves):
    // they apply from the next call on.
    void AplicaConfigFala(const TConfigFala& p_Config);
    const TConfigFala& ConfigFala() const { return FConfigFala; }
    // Where announcements are heard, before the first show (tests record
    // them); by default the sound device.
    void DefineSaidaFala(TFilaFala::TFabricaSaida p_Saida) { FSaidaFala = std::move(p_Saida); }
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
    // The display is stopped (settings open, day over, window closing).
    bool ExibicaoParada() const { return gv_PararThread; }
    // Start-up failed or the program is ending.
    bool Finalizando() const { return gv_FinalizarSistema; }
    // The first activation's work (maximise, open the query, start the
    // poller) is still to come.
    bool AtivacaoPendente() const { return gv_AtivaForm; }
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
    // The first show's reading of the server date, the version and the office's data.
    void LeDadosDaPartida();
    // Blanks the texts the controls were designed with.
    void LimpaTextosDeDesenho();
    // A start-up that could not read its data: logged, told (it closes by
    // itself) and a restart, so that the display comes back once the fault is gone.
    void FalhaNaPartida(const QString& p_Motivo);
    void FormActivate();
    void FormResize();
    void Redimensiona();
    void Maximiza();
    void LeConfiguracao();
    void IniciaPoller();
    // Stops the poller, waits for it and takes its result set back.
    void ParaPoller();
    void MostraPasso(const TPassoExibicao& p_Passo);
    // The chime of a step, and its call's announcement after it.
    void Soa(const TPassoExibicao& p_Passo);
    // The history's columns share one font size each.
    void AjustaHistorico();
    void PollerFalhou(const QString& p_Mensagem);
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

    // Window state.
    int gv_Width = 800;
    int gv_Height = 600;
    bool gv_Redimensionar = false;
    bool gv_FinalizarSistema = false;
    bool gv_AtivaForm = true;
    bool gv_IniciandoSistema = true;
    bool gv_PararThread = false;
    // The called-ticket result set while no poller holds it.
    std::unique_ptr<TClientDataSet> gv_ConsultaSenhas;
    std::optional<QDate> gv_DataAtual;
    TErros_E_Excecoes gvo_Excecoes;
    TConfiguracaoExibicao FConfiguracao;
    QString FSQLConsulta;
    // The server date the first show obtained.
    std::optional<QDate> FDataServidor;

    TDMServer* DMServer = nullptr;
    TDMClient* DMClient = nullptr;
    TFrmConfigMonitor* FrmConfigMonitor = nullptr;
    std::unique_ptr<ThChamaSenha> FPoller;
    // Listens for the call event while a poller runs; wakes it.
    std::unique_ptr<TEventosChamada> FEventos;
    // The screen's heartbeat row, from the first show on.
    std::unique_ptr<TSinalPainel> FSinal;
    // The calls the last poller saw, so that the next one does not take them for new.
    std::optional<QSet<QString>> FChamadasConhecidas;
    // The last call written to the log as shown ("Chamada exibida: ...").
    QString FUltimaChamadaExibida;
    TConfigFala FConfigFala;
    TFilaFala::TFabricaSaida FSaidaFala;
    // Made when speech is first switched on.
    std::unique_ptr<TFilaFala> FFala;
};
