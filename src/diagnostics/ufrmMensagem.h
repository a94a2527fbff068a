// The message window: every message of the program, with its icon, number,
// buttons, automatic closing and the support tools (help page, copy, e-mail,
// copy SQL).
#pragma once

#include "untMensagem.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TArquivosSuporte;
class TEnviaEmail;
struct TContaEmail;
class QCheckBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QToolButton;

class TFrmMensagem;
void DefineObservadorJanelaMensagem(std::function<void(TFrmMensagem&)> p_Observador);

class TFrmMensagem : public QDialog
{
    Q_OBJECT
public:
    TFrmMensagem();
    ~TFrmMensagem() override;

    // The answer; -1 until the window is answered.
    int Resposta = -1;
    // The answer handed back to the caller (the memo's tag).
    int TagMensagem = 0;

    QFrame* JvPanel1;
    QWidget* JvGHPnlTitulo;
    QLabel* LblTitulo;
    QWidget* Panel1;
    QLabel* ImgMensagem;
    QPushButton* SpdBtnSQL;
    QPlainTextEdit* MmMensagem;
    QWidget* PnlMensagemChkBx;
    QCheckBox* ChkBxConfirmacao;
    QLabel* LblAbrirLocalArquivo;
    QWidget* PnlBotoes;
    QLabel* Label1;
    QLabel* LblNumeroMensagem;
    QToolButton* SpdBtnAjuda;
    QToolButton* SpdBtnCopiarMensagem;
    QToolButton* SpdBtnEnviarEmail;
    QPushButton* BtnOpcao1;
    QPushButton* BtnOpcao2;
    QPushButton* BtnOpcao3;
    QTimer* TmrTempoEspera;

    // Fills the window for one message (everything but showing it).
    void Prepara(const TMensagem& p_Mensagem);
    QPushButton* BotaoPadrao() const { return FBotaoPadrao; }
    // The help page address for the message shown.
    QString EnderecoAjuda() const;
    // What the copy button copies and the support e-mail quotes: the text
    // shown and, after a blank line, the message's details.
    QString TextoParaSuporte() const;

    void BtnOkCancelar_OkClick(QPushButton* p_Botao);
    void ChkBxConfirmacaoClick();
    void LblAbrirLocalArquivoClick();
    void SpdBtnAjudaClick();
    void SpdBtnCopiarMensagemClick();
    void SpdBtnSQLClick();
    // Sends the message, a screenshot and the comment the user types to
    // support, without waiting: the comment box and the send run while this
    // window's events go on, its buttons off and its own closing stopped
    // until they end. A failed send is shown in the status window and
    // logged; nothing leaves this slot.
    void SpdBtnEnviarEmailClick();

    // Escape and the window manager's close do not answer the message.
    void reject() override;

protected:
    void showEvent(QShowEvent* p_Evento) override;
    void closeEvent(QCloseEvent* p_Evento) override;
    bool eventFilter(QObject* p_Objeto, QEvent* p_Evento) override;

private:
    void CriaControles();
    void FormShow();
    void FormKeyDown(QKeyEvent* p_Evento);
    void Posiciona(int p_Crescimento, bool p_ComConfirmacao);
    void DefineBotao(QPushButton* p_Botao, const QString& p_Legenda, int p_Resposta);
    void PedeComentario(const TContaEmail& p_Conta);
    void EnviaAoSuporte(const TContaEmail& p_Conta, const QString& p_Comentario);
    // The e-mail's end (p_Erro: why it failed): the window answers and
    // closes by itself again.
    void FimEmail(const QString& p_Erro);

    QPushButton* FBotaoPadrao = nullptr;
    int FNumero = 0;
    QString FArquivo;
    QString FSQL;
    QString FDetalhes;
    QPoint FArrasto;
    std::unique_ptr<TArquivosSuporte> FArquivosEmail;
    std::unique_ptr<TEnviaEmail> FEmail;
};

// The message window behind ExibeMensagem: each message opens a window in the
// window thread, whichever thread asked, and waits for its answer; questions
// open an input box the same way.
class TRelatorJanelaMensagem : public TRelatorMensagens
{
public:
    // p_EsperaPadraoMs: the wait a message without one gets (0: none, it waits
    // for a click); for a screen nobody watches. p_EsperaMaximaMs: longer waits
    // are cut to it (0: no limit).
    explicit TRelatorJanelaMensagem(int p_EsperaPadraoMs = 0, int p_EsperaMaximaMs = 0);

    TRespostaMensagem Exibe(const TMensagem& p_Mensagem) override;
    std::optional<QString> PerguntaTexto(const QString& p_Titulo, const QString& p_Rotulo,
                                         const QString& p_Padrao) override;
    // The message as this reporter shows it (its wait time).
    TMensagem ComoSeraMostrada(TMensagem p_Mensagem) const;

private:
    int FEsperaPadraoMs;
    int FEsperaMaximaMs;
};

// Installs the message window as the program's reporter (for the process),
// with the waits above.
void InstalaJanelaMensagens(int p_EsperaPadraoMs = 0, int p_EsperaMaximaMs = 0);
