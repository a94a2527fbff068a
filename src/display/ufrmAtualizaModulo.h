// The update window: tells that a newer version is registered, fetches the
// release archive from the database (by itself after 15 seconds, or at once
// with the button), checks and unpacks it on a worker thread while the window
// shows its progress, and starts the replacement.
#pragma once

#include "update/untSubstituicao.h"

#include <QByteArray>
#include <QDialog>
#include <QStringList>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QThread;
class QTimer;
class TPanel;

// The turning "processing" picture of the wait panel.
class TAnimacaoProcessando : public QWidget
{
    Q_OBJECT
public:
    explicit TAnimacaoProcessando(QWidget* p_Pai);
    void Inicia();
    void Para();
    bool Ativa() const;

protected:
    void paintEvent(QPaintEvent* p_Evento) override;

private:
    QTimer* FTimer;
    int FPasso = 0;
};

class TFrmAtualizaModulo : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmAtualizaModulo(QWidget* p_Pai = nullptr);
    ~TFrmAtualizaModulo() override;

    // The program's file name and its running and registered versions.
    void MostraVersoes(const QString& p_Modulo, const QString& p_VersaoAtual, const QString& p_NovaVersao);

    // The key releases must be signed with: the built-in one unless a test
    // sets another. Without one every release is refused.
    QByteArray ChavePublica;

    // The program's folder + "TEMP/", its file name in upper case and its
    // archive's name (the program's file name with ".ZIP").
    QString PastaTemp() const { return gv_PastaTemp; }
    QString ArquivoAtualizar() const { return gv_Atualizar_Arquivo; }
    QString ArquivoZip() const { return gv_ArquivoZip; }

    // True once the replacement script runs: the program must end now.
    bool SubstituicaoIniciada() const { return FSubstituicaoIniciada; }
    // True while the worker fetches, unpacks and checks the release.
    bool Transferindo() const;
    // Whether the progress bar runs as a marquee (while the transfer runs).
    bool ProgressoContinuo() const;
    // The transfer's look: the button gone for good, the wait panel with its
    // animation (still on a "WINDOWS 10" system) and the marquee while it runs.
    void MostraEspera(bool p_Ativa);

    void TimerAtualizaTimer();
    void BtBtnIniciarAtualizacaoClick();

    // The automatic start: 15 s, or TAVOR_ESPERA_ATUALIZACAO_MS (tests).
    static int EsperaAtualizacaoMs();

    // Closing before the transfer leaves the update for the next start.
    void done(int p_Resultado) override;

protected:
    void showEvent(QShowEvent* p_Evento) override;

private:
    QWidget* JvGHPnlTitulo;
    QLabel* LblTitulo;
    QLabel* ImgCadastro;
    QLabel* Label1;
    QLabel* Label3;
    QLabel* Label4;
    QPushButton* BtBtnIniciarAtualizacao;
    QWidget* PnlAguarde;
    TAnimacaoProcessando* GifProcessando;
    QLabel* LblAguarde;
    TPanel* PnlModulo;
    TPanel* PnlVersaoAtual;
    TPanel* PnlNovaVersao;
    TPanel* PnlNomeServidorAtualizacao;
    TPanel* PnlPortaSocket;
    TPanel* PnlStatus;
    QProgressBar* ProgressBarUpdate;
    QTimer* TimerAtualiza;

    QString gv_PastaTemp;         // the program's folder + "TEMP/"
    QString gv_Atualizar_Arquivo; // the program's file name in upper case
    QString gv_ArquivoZip;        // the program's file name with ".ZIP"

    void CriaControles();
    void FormCreate();
    void FormShow();
    void Transfere();
    // Back in the window thread with the worker's result.
    void TransferenciaConcluida();
    // Reports why the update cannot happen and closes.
    void Recusa(const QString& p_Motivo);
    void Limpa();

    struct TResultadoTransferencia;
    TNomesAtualizacao FNomes;
    QString FVersaoAtual;
    QString FVersaoNova;
    bool FMostrada = false;
    bool FPastaTempCriada = false;
    bool FSubstituicaoIniciada = false;
    bool FRecusada = false;
    bool FFecharAoConcluir = false; // closed while the worker ran
    QThread* FTrabalho = nullptr;
    std::shared_ptr<TResultadoTransferencia> FResultado;
};
