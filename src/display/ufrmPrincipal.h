// The display's one window: start-up, the called-ticket query, the panels the
// waiting room sees, and the poller that fills them.
#pragma once

#include "data/untClientDataSet.h"
#include "diagnostics/untErros_E_Excecoes.h"
#include "platform/SysUtils.h"

#include <QPointer>
#include <QWidget>

#include <atomic>
#include <memory>

class QLabel;
class QMenu;
class QAction;
class QTimer;
class TALScrollingText;
class TDMClient;
class TDMServer;
class TFrmConfigMonitor;
class TLabel;
class TPanel;
class ThChamaSenha;

class TFrmPrincipal : public QWidget
{
    Q_OBJECT
    friend class ThChamaSenha;

public:
    // The window's creation: modules, connection, settings, layout.
    explicit TFrmPrincipal(QWidget* p_Pai = nullptr);
    ~TFrmPrincipal() override;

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

    // Window state.
    int gv_Width = 800;
    int gv_Height = 600;
    QString gv_TipoSenha;
    QString gv_Letras;
    std::atomic<bool> gv_RepetirSOM{false};
    bool gv_Desligar = false;
    double gv_HorarioDesligar = 0;
    bool gv_Redimensionar = false;
    bool gv_FinalizarSistema = false;
    bool gv_AtivaForm = true;
    bool gv_IniciandoSistema = true;
    std::atomic<bool> gv_PararThread{false};
    std::unique_ptr<TClientDataSet> gv_ConsultaSenhas;
    TDateTime gv_DataAtual = 0;
    TErros_E_Excecoes gvo_Excecoes;

    TDMServer* DMServer = nullptr;
    TDMClient* DMClient = nullptr;
    TFrmConfigMonitor* FrmConfigMonitor = nullptr;

    void LimpaTodosLabelSenha();
    void ipodeSenhasChamadas1Click();
    // Every second: the clock, the blinking banner, and the day's end (the
    // restart just before midnight, the shutdown at the configured hour).
    void Timer1Timer();
    // Stops the poller and closes the called-ticket query.
    void ParaExibicao();

    // The called-ticket query of a day for the quoted sigla list (may be empty).
    static QString SQLSenhasChamadas(TDateTime p_Data, const QString& p_Letras);
    // 'A','B' from A,B (or AB): every character but the comma is one item.
    static QString MontaLetras(const QString& p_TipoSenha);

    // True while a poller thread runs.
    bool PollerAtivo() const;
    // The poller's pause after each ticket, in milliseconds.
    int PausaPorSenha() const;
    // Brings the window back when a second copy of the program starts.
    void RestauraJanela();
    // The server date the first show obtained.
    TDateTime DataServidor() const { return FDataServidor; }

signals:
    // Emitted by the poller after each display update (for watchers).
    void TelaAtualizada();

protected:
    void showEvent(QShowEvent* p_Evento) override;
    void changeEvent(QEvent* p_Evento) override;
    void resizeEvent(QResizeEvent* p_Evento) override;
    void closeEvent(QCloseEvent* p_Evento) override;

private:
    void CriaControles();
    void RealinhaTudo();
    void FormShow();
    void FormActivate();
    void FormResize();
    void Redimensiona();
    void Maximiza();
    void IniciaPoller();
    void EsperaPollerTerminar();

    QList<QWidget*> FComponentes; // creation order
    QPointer<ThChamaSenha> FPoller;
    TDateTime FDataServidor = 0;
};
