// Sending one e-mail over SMTP (libcurl), with the account's transport
// security chosen by its mail provider, and the ZIP packing of attachments.
// No widgets: what a send shows while it runs goes to a TExibicaoStatusEnvio
// that the caller's window layer provides.
#pragma once

#include "untErros_E_Excecoes.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// A send that failed: connecting, authenticating, TLS or the transfer itself.
// It never means that the database went away.
class EEnvioEmail : public EServicoExterno
{
public:
    using EServicoExterno::EServicoExterno;
};

// How the connection to the mail server is protected.
enum class TUsoTLS {
    Nenhum,              // plain SMTP
    StartTLSSeOferecido, // STARTTLS when the server offers it, plain otherwise
    StartTLSObrigatorio, // STARTTLS, or no send at all
    Implicito            // TLS from the first byte (SMTPS)
};

// How the client logs in.
enum class TAutenticacaoSMTP {
    Nenhuma, // no password: no login
    Padrao,  // the client's choice among the mechanisms the server offers
    Login    // SASL LOGIN, when the server offers it
};

enum class TVersaoTLS { TLS1_2, TLS1_3 };

// What the client is configured to do; every libcurl option of a send comes
// from here (and the password, which this record does not hold).
struct TConfiguracaoSMTP
{
    QString Servidor;
    int Porta = 0; // 0: the scheme's own port
    QString Remetente;
    QString Usuario;
    TUsoTLS TLS = TUsoTLS::Nenhum;
    TAutenticacaoSMTP Autenticacao = TAutenticacaoSMTP::Nenhuma;
    TVersaoTLS VersaoMinimaTLS = TVersaoTLS::TLS1_2;
    bool VerificaCertificado = true;
    bool VerificaNomeServidor = true;
    QString ArquivoCA; // trusted certificate authorities; empty: the system's

    // "smtps://host:port" for implicit TLS, "smtp://host:port" otherwise.
    QString Url() const;
};

// What a send shows while it runs (the status window).
class TExibicaoStatusEnvio
{
public:
    virtual ~TExibicaoStatusEnvio();
    // Clears the texts, shows the recipients and the subject, shows the window.
    virtual void Mostra(const QString& p_Destinatarios, const QString& p_Assunto) = 0;
    // Shows a status text at once.
    virtual void Status(const QString& p_Texto) = 0;
    // Shows why the send failed; a window sounds the beep too.
    virtual void Erro(const QString& p_Texto) { Status(p_Texto); }
    virtual void Fecha() = 0;
};

class TEnviaEmail
{
public:
    // p_DominioProprio: the maker's own mail domain (without "@"); p_ArquivoCA:
    // a PEM file of the certificate authorities to trust instead of the system's.
    explicit TEnviaEmail(const QString& p_DominioProprio = QString(), const QString& p_ArquivoCA = QString());
    ~TEnviaEmail();
    TEnviaEmail(const TEnviaEmail&) = delete;
    TEnviaEmail& operator=(const TEnviaEmail&) = delete;

    // Configures the client for the account. p_UsuarioConta and p_NomeUsuario
    // are accepted and not used: the sender address is the login.
    void DefineContaEmail(const QString& p_SMTP, const QString& p_Email, const QString& p_UsuarioConta,
                          const QString& p_Senha, const QString& p_NomeUsuario, const QString& p_Porta,
                          const QString& p_Aut_SSL);
    // Clears copy, blind copy, subject and recipient, and forgets body and attachments.
    void InicializaEmail();
    // Sends the message on the calling thread, for a thread that may wait
    // (a tool); a window uses EnviarEmailAssincrono. False at once when no
    // account is configured; true when it was sent. A failure is shown (with
    // p_MostraStatus) for five seconds and then thrown as EEnvioEmail.
    bool EnviarEmail(bool p_MostraStatus);
    // Sends the message on a thread of its own and returns at once; the
    // calling thread's event loop shows the stages and then runs p_Fim with
    // whether it was sent and the failure's text (empty when none), after a
    // failure has been on show for five seconds. No account: p_Fim(false, "")
    // at once. This object must live until p_Fim has run (Enviando()).
    void EnviarEmailAssincrono(bool p_MostraStatus, std::function<void(bool p_Enviado, const QString& p_Erro)> p_Fim);
    bool Enviando() const { return FTarefa != nullptr; }

    QString Destinatario;
    QString NomeDestinatario;
    QString Copia;
    QString CopiaOculta;
    QString Assunto;
    // The body lines (each ends in CR LF), sent as ISO-8859-1; none: no body.
    std::optional<QStringList> Corpo;
    // Paths of files to attach; blank entries are dropped when sending.
    std::optional<QStringList> Anexos;
    // Makes the status display on first use (the window layer sets it).
    std::function<std::unique_ptr<TExibicaoStatusEnvio>()> CriaExibicao;

    const TConfiguracaoSMTP& Configuracao() const { return FConfiguracao; }

    // The security and login the account gets by its sender address, the SSL
    // flag and whether there is a password. The rule's TLS versions and
    // plain-text logins are never used: TLS 1.2 or newer with the
    // certificate and host name checked, and a password only inside TLS.
    static TConfiguracaoSMTP ConfiguracaoDaConta(const QString& p_SMTP, const QString& p_Email,
                                                 const QString& p_Senha, const QString& p_Porta,
                                                 const QString& p_Aut_SSL, const QString& p_DominioProprio);
    // The status texts of a send, in the user's language.
    static QString TraduzStatus(const QString& p_Status);

private:
    struct TMensagemPronta;
    TMensagemPronta PreparaMensagem();
    void MostraStatus(const QString& p_Status);
    void MostraErro(const QString& p_Erro);
    void AbreExibicao(bool p_MostraStatus);
    void FechaExibicao();

    struct TCliente;
    std::unique_ptr<TCliente> FCliente;
    QString FDominioProprio;
    QString FArquivoCA;
    TConfiguracaoSMTP FConfiguracao;
    QString FSenha;
    std::unique_ptr<TExibicaoStatusEnvio> FExibicao;
    // The asynchronous send under way, and where it reports to.
    QThread* FTarefa = nullptr;
    std::unique_ptr<QObject> FContexto;
};

// Packs one file into a new ZIP archive in the same folder, stored by its bare
// name. False when it failed (no archive is left then).
bool CompactaArquivo(const QString& p_Pasta, const QString& p_Arquivo, const QString& p_ArquivoZip);

// The support mail account of the workstation: section EMAIL_SUPORTE of
// TAVOR_CLIENTE.INI beside the program.
struct TContaEmail
{
    QString SMTP;
    QString Porta = "587";
    QString SSL = "N";
    QString Email;
    QString Senha;
    QString Destino;   // the support mailbox
    QString ArquivoCA; // optional: PEM file of trusted authorities

    // Host, sender and support mailbox are set.
    bool Configurada() const;
    // The maker's own mail domain: the support mailbox's.
    QString DominioProprio() const;
};

TContaEmail GetParametros_EmailAdmin();
