// The message window: every message of the program, with its icon, number,
// buttons, automatic closing and the support tools (help page, copy, e-mail,
// copy SQL).
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QToolButton;

// Answers: 1 Ok, 2 Cancel, 4 Retry, 6 Yes, 7 No, 10 confirmed.
// p_Tipo: icon (16 error, 32 question, 48 warning, 64 information) plus
// buttons (0 Ok, 1 Ok/Cancel, 3 Yes/No/Cancel, 4 Yes/No, 5 Retry/Cancel).
// A wait time above 0 with the Ok button answers Ok by itself.
// Callable from any thread: the window always opens in the window thread.
int ExibeMensagem(int p_Numero, const QString& p_Mensagem, int p_Tipo, const QString& p_Confirmacao = QString(),
                  const QString& p_Arquivo = QString(), int p_TempoEspera = 0,
                  const QStringList& p_Legendas = QStringList(), int p_BotaoPadrao = 0,
                  bool p_ManterSeta = false, const QString& p_SQL = QString());

// What a message asked; given to the interceptor that tests install.
struct TMensagemExibida
{
    int Numero = 0;
    QString Mensagem;
    int Tipo = 0;
    int TempoEspera = 0;
};

// While set, messages are handed to the function, which answers in place of
// a person; nothing is shown. Pass an empty function to show them again.
void DefineInterceptadorMensagem(std::function<int(const TMensagemExibida&)> p_Interceptador);

// While set, each message window that opens is handed to the function (in the
// window thread) before it waits for its answer; tests drive it from there.
class TFrmMensagem;
void DefineObservadorJanelaMensagem(std::function<void(TFrmMensagem&)> p_Observador);

class TFrmMensagem : public QDialog
{
    Q_OBJECT
public:
    TFrmMensagem();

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
    void Prepara(int p_Numero, const QString& p_Mensagem, int p_Tipo, const QString& p_Confirmacao,
                 const QString& p_Arquivo, int p_TempoEspera, const QStringList& p_Legendas, int p_BotaoPadrao,
                 const QString& p_SQL);
    QPushButton* BotaoPadrao() const { return FBotaoPadrao; }
    // The help page address for the message shown.
    QString EnderecoAjuda() const;

    void BtnOkCancelar_OkClick(QPushButton* p_Botao);
    void ChkBxConfirmacaoClick();
    void LblAbrirLocalArquivoClick();
    void SpdBtnAjudaClick();
    void SpdBtnCopiarMensagemClick();
    void SpdBtnSQLClick();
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

    QPushButton* FBotaoPadrao = nullptr;
    QString FArquivo;
    QString FSQL;
    QPoint FArrasto;
};
