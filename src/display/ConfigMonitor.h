// The workstation's display settings (ROZERERO.ini beside the program,
// section MONITOR) and the dialog in which an operator edits them: the ticket
// types this screen shows, the chime rule, the shutdown hour, the footer with
// its speed and step, and whether calls are spoken.
#pragma once

#include <QDialog>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QGroupBox;
class QListWidget;
class QPushButton;
class TALScrollingText;
class TDMClient;
class TPanel;
class TVX_CheckBox;
class TVX_ComboSelecao;
class TVX_HoraEdit;
class TVX_TextEdit;

// Everything the dialog saves, as it is written.
struct TConfiguracoesMonitor
{
    QString TipoSenha;       // siglas joined with ",", as in A,B,F
    bool RepetirSom = false; // the chime on every call shown
    bool EncerrarDesligar = false;
    QString HoraEncerra;     // "hh:mm"; empty when not shutting down
    QString MensagemRodape;
    int Velocidade = 30;     // milliseconds between two steps of the footer
    int IncVelocidade = 1;   // pixels per step
    bool FalarChamada = false;
    int VolumeFala = 100;    // 0 to 100
};

class TFrmConfigMonitor : public QDialog
{
    Q_OBJECT
public:
    // p_DMClient gives the ticket types (none: the list stays empty).
    explicit TFrmConfigMonitor(TDMClient* p_DMClient = nullptr, QWidget* p_Pai = nullptr);

    // Each getter reads the file again: nothing is cached.
    QString TipoSenhaMonitor() const;
    QString StatusSom() const;
    QString StatusDesligar() const;
    QString HoraEncerraDesliga() const;
    QString MensagemRodape() const;
    int VelocidadeMSGRodape() const;
    int IncVelocidadeMSGRodape() const;

    // Writes the seven display keys in their order, then the two speech
    // keys, with one replacement of the file. Throws Exception when it cannot
    // be written; the file is then as it was.
    static void GravaConfiguracoes(const TConfiguracoesMonitor& p_Configuracoes);
    static QString ArquivoConfiguracao();
    // PRAZO_COMANDOS: the seconds one database call may take before the
    // connection counts as lost (15 when missing or not a positive number).
    static std::chrono::milliseconds PrazoComandos();

    // Shows the dialog modally, centred over p_Janela (the display) and kept
    // above it; the result is always QDialog::Rejected, as the design's
    // "cancel" result: also after a successful save.
    int ExibeSobre(QWidget* p_Janela);
    // Where a dialog of p_Tamanho goes over a window at p_Janela on a screen
    // whose free area is p_Tela: centred over the part of the window on the
    // screen, its top left corner never off it.
    static QPoint PosicaoSobre(const QRect& p_Janela, const QRect& p_Tela, const QSize& p_Tamanho);

    // Where a failure to save goes (the application's exception handler).
    void DefineTratadorExcecoes(std::function<void(const std::exception&)> p_Tratador);

    // The ticket types are still being read (on a thread of their own): the
    // list shows "Carregando..." and is disabled, as is "Gravar".
    bool CarregandoTipos() const { return FCargaEmCurso != 0; }

signals:
    // The settings were saved; the dialog is closing.
    void ConfiguracoesGravadas();

protected:
    void showEvent(QShowEvent* p_Evento) override;

private:
    void CriaControles();
    void DefineOrdemTabulacao();
    void FormShow();
    // One ticket type as the query gives it.
    struct TTipoAtendimento
    {
        int Codigo = 0;
        QString Sigla;
        QString Titulo;
    };
    // Starts reading the types on a thread of their own; the window thread
    // never waits on the network.
    void CarregaTiposAtendimento();
    // The types read by load p_Carga (none: the query failed and was
    // reported; p_Falha: what failed to attach, for the handler).
    void RecebeTiposAtendimento(quint64 p_Carga, const std::shared_ptr<std::vector<TTipoAtendimento>>& p_Tipos,
                                std::exception_ptr p_Falha);
    void PreencheTiposAtendimento(const std::vector<TTipoAtendimento>& p_Tipos);
    void BtBtnGravarClick();
    void VX_CheckBox_EncerraDesligaClick();
    void VX_CheckBox_FalarChamadaClick();
    void VX_TextEditMsgRodapePropertiesChange();
    void VX_ComboSelecao_VelocidadePropertiesChange();
    void VX_ComboSelecao_IncVelocidadePropertiesChange();
    // The first character of the sigla of every checked type, joined with ",".
    QString SiglasMarcadas() const;
    // The shutdown time typed, checked; false after telling the operator why not.
    bool HorarioValido();
    void Grava(const TConfiguracoesMonitor& p_Configuracoes);
    // Shows the dialog over the display and gives it the keyboard, also
    // where no window manager does that.
    void TomaOFoco();

    TDMClient* FDMClient;
    // The load under way (0: none); a result of an older one is dropped.
    quint64 FCargaEmCurso = 0;
    quint64 FCargas = 0;
    std::function<void(const std::exception&)> FTratadorExcecoes;

    TVX_CheckBox* VX_CheckBox_Som;
    TVX_CheckBox* VX_CheckBox_EncerraDesliga;
    TVX_HoraEdit* VX_HoraEdit_HoraEncerraDesliga;
    QGroupBox* GroupBox1;
    QListWidget* ChkLstBxTipoAtendimento;
    QGroupBox* GroupBox2;
    TVX_ComboSelecao* VX_ComboSelecao_Velocidade;
    TVX_ComboSelecao* VX_ComboSelecao_IncVelocidade;
    TVX_TextEdit* VX_TextEditMsgRodape;
    TALScrollingText* ALScrollingText1;
    TVX_CheckBox* VX_CheckBox_FalarChamada;
    TVX_ComboSelecao* VX_ComboSelecao_VolumeFala;
    TPanel* Panel1;
    QPushButton* BtBtnCancelar;
    QPushButton* BtBtnGravar;
};
