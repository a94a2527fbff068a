/*
 * Builds and sends one e-mail through a libcurl SMTP handle, either on the calling thread or on a
 * thread of its own, and reports its stages to an optional status display. ConfiguracaoDaConta
 * turns the account's strings into a TConfiguracaoSMTP, choosing TLS by the sender's provider.
 * PreparaMensagem then flattens the public fields into plain strings before any transfer begins.
 * TCliente::Envia takes those, the configuration and the password, and sets every libcurl option
 * from them. Stage words from libcurl's debug stream pass through TraduzStatus on their way to the
 * display. The file also zips a single file and reads the support account from the INI file.
 */
#include "untEnviaEmail.h"

#include "untLog.h"
#include "platform/IniFile.h"
#include "platform/Sistema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QThread>

#include <curl/curl.h>
#include <zip.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace {

// How long a failure stays on show before the send reports it. The two limits below are in
// seconds, the unit libcurl expects.
constexpr int EsperaErroMs = 5000;
constexpr long EsperaConexaoS = 30;
constexpr long EsperaEnvioS = 300;

// The first rule whose text occurs in the sender address decides.
struct TRegraProvedor
{
    QString Trecho;
    TUsoTLS TLS;
};

std::vector<TRegraProvedor> RegrasProvedor(const QString& p_DominioProprio)
{
    std::vector<TRegraProvedor> regras = {{"@gmail", TUsoTLS::Implicito},
                                          {"@hotmail", TUsoTLS::StartTLSSeOferecido},
                                          {"@outlook", TUsoTLS::StartTLSObrigatorio}};
    if (!p_DominioProprio.isEmpty())
        regras.push_back({'@' + p_DominioProprio, TUsoTLS::StartTLSSeOferecido});
    regras.push_back({"@yahoo", TUsoTLS::StartTLSSeOferecido});
    regras.push_back({"@r7", TUsoTLS::Implicito});
    regras.push_back({"@bol", TUsoTLS::StartTLSSeOferecido});
    return regras;
}

// A header value on one line: line breaks would start headers of their own.
QString UmaLinha(QString p_Texto)
{
    // Each CR and LF becomes a space before trimming, so "A\r\nBcc: x" stays a single header
    // value, "A  Bcc: x".
    p_Texto.replace('\r', ' ');
    p_Texto.replace('\n', ' ');
    return p_Texto.trimmed();
}

bool SoASCII(const QString& p_Texto)
{
    // Only printable ASCII counts; a tab or any character from 0x7F upward makes the text need
    // encoding.
    return std::all_of(p_Texto.begin(), p_Texto.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
}

// A free header text (the subject): encoded when it is not ASCII.
QString TextoCabecalho(const QString& p_Texto)
{
    const QString texto = UmaLinha(p_Texto);
    // Non-ASCII text becomes one encoded word: "=?UTF-8?B?", then the Base64 of its UTF-8 bytes,
    // then "?=".
    return SoASCII(texto) ? texto : "=?UTF-8?B?" + QString::fromLatin1(texto.toUtf8().toBase64()) + "?=";
}

// A display name as a header may carry it: plain, quoted, or encoded when it
// is not ASCII.
QString NomeExibido(const QString& p_Nome)
{
    const QString nome = UmaLinha(p_Nome);
    if (!SoASCII(nome))
        return TextoCabecalho(nome);
    // Any of these characters forces quoting, with backslashes escaped before quotes. For example,
    // Silva, Jose becomes "Silva, Jose" wrapped in double quotes.
    static const QString especiais = "()<>[]:;@\\,.\"";
    if (std::none_of(nome.begin(), nome.end(), [](QChar c) { return especiais.contains(c); }))
        return nome;
    QString escapado = nome;
    escapado.replace('\\', "\\\\");
    escapado.replace('"', "\\\"");
    return '"' + escapado + '"';
}

QString Endereco(const QString& p_Endereco)
{
    return '<' + UmaLinha(p_Endereco) + '>';
}

std::string Utf8(const QString& p_Texto)
{
    // toStdString yields UTF-8, the form every libcurl string option below receives.
    return p_Texto.toStdString();
}

} // namespace

TExibicaoStatusEnvio::~TExibicaoStatusEnvio() = default;

QString TConfiguracaoSMTP::Url() const
{
    const QString servidor = Servidor.contains(':') ? '[' + Servidor + ']' : Servidor;
    const QString esquema = TLS == TUsoTLS::Implicito ? "smtps://" : "smtp://";
    return esquema + servidor + (Porta > 0 ? ':' + QString::number(Porta) : QString());
}

// Everything one send hands to libcurl, made on the calling thread so that
// the transfer thread touches nothing else.
struct TEnviaEmail::TMensagemPronta
{
    // Already in "<address>" form; libcurl reads these buffers during the transfer, so the record
    // must outlive curl_easy_perform.
    std::string Remetente;
    std::vector<std::string> Destinatarios;
    std::vector<std::string> Cabecalhos;
    QByteArray Corpo;
    struct TAnexo
    {
        std::string Caminho;
        std::string Nome;
        std::string Tipo;
    };
    std::vector<TAnexo> Anexos;
};

// The SMTP client: one libcurl handle, used by one thread at a time.
struct TEnviaEmail::TCliente
{
    CURL* Curl = nullptr;

    TCliente()
    {
        // curl_global_init is not thread-safe, so call_once runs it a single time for all clients.
        static std::once_flag iniciada;
        std::call_once(iniciada, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        Curl = curl_easy_init();
    }
    ~TCliente() { curl_easy_cleanup(Curl); }

    // What the transfer reports back, in the client's status words.
    struct TEstado
    {
        std::function<void(const QString&)> Status;
        bool Conectado = false;
        bool Desconectando = false;
    };

    // libcurl's debug callback, which must return 0. The server's first incoming line (its
    // greeting) reports Connected, the DATA command reports the encoding stage, and QUIT reports
    // the disconnect. These words are the ones TraduzStatus recognises.
    static int Depura(CURL*, curl_infotype p_Tipo, char* p_Dados, size_t p_Tamanho, void* p_Estado)
    {
        // Only the stage of the dialogue is read here; nothing of it is kept,
        // since the login lines carry the password.
        auto* estado = static_cast<TEstado*>(p_Estado);
        const std::string_view linha(p_Dados, p_Tamanho);
        if (p_Tipo == CURLINFO_HEADER_IN && !estado->Conectado) {
            estado->Conectado = true;
            estado->Status("Connected.");
        } else if (p_Tipo == CURLINFO_HEADER_OUT && linha.starts_with("DATA")) {
            estado->Status("Encoding text");
        } else if (p_Tipo == CURLINFO_HEADER_OUT && linha.starts_with("QUIT")) {
            estado->Desconectando = true;
            estado->Status("Disconnecting.");
        }
        return 0;
    }

    // Sends; an empty result means sent, otherwise it is the error's message.
    QString Envia(const TConfiguracaoSMTP& p_Config, const std::string& p_Senha, const TMensagemPronta& p_Mensagem,
                  const std::function<void(const QString&)>& p_Status)
    {
        // Clears every option a previous send left on the reused handle.
        curl_easy_reset(Curl);
        char erro[CURL_ERROR_SIZE] = {};
        TEstado estado{p_Status};
        curl_slist* destinatarios = nullptr;
        curl_slist* cabecalhos = nullptr;
        // The MIME parts are the text first, then the attachments in the order of
        // p_Mensagem.Anexos, which PreparaMensagem fills from the last path back to the first.
        curl_mime* mime = curl_mime_init(Curl);

        for (const std::string& d : p_Mensagem.Destinatarios)
            destinatarios = curl_slist_append(destinatarios, d.c_str());
        for (const std::string& c : p_Mensagem.Cabecalhos)
            cabecalhos = curl_slist_append(cabecalhos, c.c_str());
        curl_mimepart* texto = curl_mime_addpart(mime);
        curl_mime_data(texto, p_Mensagem.Corpo.constData(), size_t(p_Mensagem.Corpo.size()));
        curl_mime_type(texto, "text/plain; charset=ISO-8859-1");
        // Quoted-printable carries the Latin-1 bytes in 7-bit lines.
        curl_mime_encoder(texto, "quoted-printable");
        for (const TMensagemPronta::TAnexo& anexo : p_Mensagem.Anexos) {
            curl_mimepart* parte = curl_mime_addpart(mime);
            // The file is read during the transfer, not here.
            curl_mime_filedata(parte, anexo.Caminho.c_str());
            curl_mime_filename(parte, anexo.Nome.c_str());
            curl_mime_type(parte, anexo.Tipo.c_str());
            curl_mime_encoder(parte, "base64");
        }

        curl_easy_setopt(Curl, CURLOPT_ERRORBUFFER, erro);
        curl_easy_setopt(Curl, CURLOPT_URL, Utf8(p_Config.Url()).c_str());
        // Restricts the handle to SMTP and SMTPS, whatever the URL says.
        curl_easy_setopt(Curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
        // Keeps libcurl's timeouts from using signals, which matters when Envia runs on the
        // asynchronous send's own thread.
        curl_easy_setopt(Curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(Curl, CURLOPT_CONNECTTIMEOUT, EsperaConexaoS);
        curl_easy_setopt(Curl, CURLOPT_TIMEOUT, EsperaEnvioS);
        // The connection is closed after the send instead of being kept for the next one.
        curl_easy_setopt(Curl, CURLOPT_FORBID_REUSE, 1L);
        AplicaSeguranca(p_Config, p_Senha);
        curl_easy_setopt(Curl, CURLOPT_MAIL_FROM, p_Mensagem.Remetente.c_str());
        curl_easy_setopt(Curl, CURLOPT_MAIL_RCPT, destinatarios);
        // For SMTP with a MIME post, libcurl sends these as the message's headers.
        curl_easy_setopt(Curl, CURLOPT_HTTPHEADER, cabecalhos);
        curl_easy_setopt(Curl, CURLOPT_MIMEPOST, mime);
        curl_easy_setopt(Curl, CURLOPT_DEBUGFUNCTION, &TCliente::Depura);
        // estado lives on this stack frame; the reset at the end removes the pointer before the
        // frame ends.
        curl_easy_setopt(Curl, CURLOPT_DEBUGDATA, &estado);
        curl_easy_setopt(Curl, CURLOPT_VERBOSE, 1L);

        const CURLcode resultado = curl_easy_perform(Curl);
        // When the debug stream showed no QUIT, the display still passes through the disconnect
        // stage before it reaches "Disconnected.".
        if (resultado == CURLE_OK && !estado.Desconectando)
            p_Status("Disconnecting.");
        // Nothing of the account stays in the handle once the send is over.
        curl_easy_reset(Curl);
        curl_mime_free(mime);
        curl_slist_free_all(cabecalhos);
        curl_slist_free_all(destinatarios);
        if (resultado == CURLE_OK) {
            p_Status("Disconnected.");
            return {};
        }
        const QString geral = QString::fromUtf8(curl_easy_strerror(resultado));
        const QString detalhe = QString::fromUtf8(erro).trimmed();
        // When the error buffer repeats the general text or is empty, it is left out; a different
        // detail is appended in parentheses.
        return "Erro ao enviar o e-mail: " + geral + (detalhe.isEmpty() || detalhe == geral ? "" : " (" + detalhe + ")");
    }

    void AplicaSeguranca(const TConfiguracaoSMTP& p_Config, const std::string& p_Senha)
    {
        // Implicito also maps to CURLUSESSL_ALL; its TLS from the first byte comes from the smtps
        // scheme Url() chose.
        long uso = CURLUSESSL_NONE;
        switch (p_Config.TLS) {
        case TUsoTLS::Nenhum: uso = CURLUSESSL_NONE; break;
        case TUsoTLS::StartTLSSeOferecido: uso = CURLUSESSL_TRY; break;
        case TUsoTLS::StartTLSObrigatorio:
        case TUsoTLS::Implicito: uso = CURLUSESSL_ALL; break;
        }
        curl_easy_setopt(Curl, CURLOPT_USE_SSL, uso);
        // These values set the lowest TLS version the handle accepts.
        curl_easy_setopt(Curl, CURLOPT_SSLVERSION, p_Config.VersaoMinimaTLS == TVersaoTLS::TLS1_3
                                                        ? CURL_SSLVERSION_TLSv1_3
                                                        : CURL_SSLVERSION_TLSv1_2);
        curl_easy_setopt(Curl, CURLOPT_SSL_VERIFYPEER, p_Config.VerificaCertificado ? 1L : 0L);
        // A value of 2 makes libcurl check that the certificate matches the host name; 0 turns the
        // check off.
        curl_easy_setopt(Curl, CURLOPT_SSL_VERIFYHOST, p_Config.VerificaNomeServidor ? 2L : 0L);
        if (!p_Config.ArquivoCA.isEmpty()) {
            curl_easy_setopt(Curl, CURLOPT_CAINFO, Utf8(p_Config.ArquivoCA).c_str());
            // With a CA file given, the certificate directory is not consulted as well.
            curl_easy_setopt(Curl, CURLOPT_CAPATH, nullptr);
        }
        // Without a password, no user name is set and no login is attempted.
        if (p_Config.Autenticacao == TAutenticacaoSMTP::Nenhuma)
            return;
        curl_easy_setopt(Curl, CURLOPT_USERNAME, Utf8(p_Config.Usuario).c_str());
        curl_easy_setopt(Curl, CURLOPT_PASSWORD, p_Senha.c_str());
        // AUTH=LOGIN restricts the handle to the SASL LOGIN mechanism; Padrao leaves the choice
        // among offered mechanisms to libcurl.
        if (p_Config.Autenticacao == TAutenticacaoSMTP::Login)
            curl_easy_setopt(Curl, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    }
};

TEnviaEmail::TEnviaEmail(const QString& p_DominioProprio, const QString& p_ArquivoCA)
    : FCliente(std::make_unique<TCliente>()), FDominioProprio(p_DominioProprio), FArquivoCA(p_ArquivoCA)
{
    // The CA file applies even before an account is set. DefineContaEmail sets it again, because
    // ConfiguracaoDaConta builds a fresh record without it.
    FConfiguracao.ArquivoCA = FArquivoCA;
}

TEnviaEmail::~TEnviaEmail()
{
    // The owner keeps this object until the send ends; should it not, the
    // transfer (bounded by the client's time limits) must not outlive it.
    if (FTarefa) {
        // Blocks until the transfer ends: at most the 300-second limit plus the 5-second error
        // pause.
        FTarefa->wait();
        delete FTarefa;
    }
}

TConfiguracaoSMTP TEnviaEmail::ConfiguracaoDaConta(const QString& p_SMTP, const QString& p_Email,
                                                   const QString& p_Senha, const QString& p_Porta,
                                                   const QString& p_Aut_SSL, const QString& p_DominioProprio)
{
    TConfiguracaoSMTP config;
    config.Servidor = p_SMTP.trimmed();
    bool numero = false;
    const int porta = p_Porta.trimmed().toInt(&numero);
    // A non-number or a value outside 1..65535 gives 0, meaning the scheme's own port: "587" gives
    // 587, while "abc" and "70000" both give 0.
    config.Porta = numero && porta > 0 && porta < 65536 ? porta : 0;
    config.Remetente = p_Email.trimmed();
    config.Usuario = p_Email.trimmed();

    bool achou = false;
    for (const TRegraProvedor& regra : RegrasProvedor(p_DominioProprio)) {
        // Searched in the untrimmed address; the first matching rule wins.
        if (p_Email.contains(regra.Trecho)) {
            config.TLS = regra.TLS;
            config.Autenticacao = TAutenticacaoSMTP::Padrao;
            achou = true;
            break;
        }
    }
    if (!achou) {
        config.TLS = TUsoTLS::Nenhum;
        // An unknown provider gets no TLS; an SSL flag of "S" chooses LOGIN.
        config.Autenticacao = p_Aut_SSL == "S" ? TAutenticacaoSMTP::Login : TAutenticacaoSMTP::Padrao;
    }
    // Example: an unknown provider with a password and flag "S" ends with Login over
    // StartTLSObrigatorio, while Gmail keeps Implicito. With no password, no login is attempted
    // whatever the provider.
    if (p_Senha.isEmpty()) {
        config.Autenticacao = TAutenticacaoSMTP::Nenhuma;
    } else if (config.TLS == TUsoTLS::Nenhum || config.TLS == TUsoTLS::StartTLSSeOferecido) {
        // A password never travels in the clear: no TLS, no login.
        config.TLS = TUsoTLS::StartTLSObrigatorio;
    }
    return config;
}

void TEnviaEmail::DefineContaEmail(const QString& p_SMTP, const QString& p_Email, const QString&,
                                   const QString& p_Senha, const QString&, const QString& p_Porta,
                                   const QString& p_Aut_SSL)
{
    FConfiguracao = ConfiguracaoDaConta(p_SMTP, p_Email, p_Senha, p_Porta, p_Aut_SSL, FDominioProprio);
    FConfiguracao.ArquivoCA = FArquivoCA;
    FSenha = p_Senha;
}

void TEnviaEmail::InicializaEmail()
{
    // Leaves the account, the password and CriaExibicao untouched, so the next message reuses
    // them.
    Copia.clear();
    CopiaOculta.clear();
    Assunto.clear();
    NomeDestinatario.clear();
    Destinatario.clear();
    Corpo.reset();
    Anexos.reset();
}

QString TEnviaEmail::TraduzStatus(const QString& p_Status)
{
    if (p_Status == "Connected.")
        return "Conectado";
    if (p_Status == "Encoding text" || p_Status == "Encoding attachment")
        return "Enviando mensagem...";
    if (p_Status == "Disconnecting.")
        return "Desconectando...";
    if (p_Status == "Disconnected.")
        return "Desconectado";
    // Any other text, such as an error message or "Conectando...", passes through unchanged.
    return p_Status;
}

TEnviaEmail::TMensagemPronta TEnviaEmail::PreparaMensagem()
{
    TMensagemPronta mensagem;
    const QString remetente = UmaLinha(FConfiguracao.Remetente);
    mensagem.Remetente = Utf8(Endereco(remetente));
    // The envelope takes the recipient, then the copy, then the blind copy, skipping any blank
    // field.
    for (const QString& d : {Destinatario, Copia, CopiaOculta})
        if (!d.trimmed().isEmpty())
            mensagem.Destinatarios.push_back(Utf8(Endereco(d)));

    // The blind copy goes to the envelope only, never to a header.
    QStringList cabecalhos = {
        "Date: " + TSistema::Instancia().Agora().toString(Qt::RFC2822Date),
        "From: " + NomeExibido(remetente) + ' ' + Endereco(remetente),
        "To: " + NomeExibido(NomeDestinatario) + ' ' + Endereco(Destinatario),
    };
    // The Cc header appears only when a copy is set.
    if (!Copia.trimmed().isEmpty())
        cabecalhos << "Cc: " + Endereco(Copia);
    cabecalhos << "Subject: " + TextoCabecalho(Assunto) << "X-Priority: 3";
    for (const QString& c : cabecalhos)
        mensagem.Cabecalhos.push_back(Utf8(c));

    // Each body line gets CR LF appended before the whole text is converted.
    if (Corpo) {
        QString texto;
        for (const QString& linha : *Corpo)
            texto += linha + "\r\n";
        // ISO-8859-1; a character it has not becomes "?".
        mensagem.Corpo = texto.toLatin1();
    }
    if (Anexos) {
        // Walking backward keeps removeAt from shifting entries not yet visited. Blank entries
        // leave Anexos itself. For example, ["a.zip", " ", "b.jpg"] leaves ["a.zip", "b.jpg"] and
        // yields the parts b.jpg, then a.zip.
        for (qsizetype i = Anexos->size() - 1; i >= 0; --i) {
            const QString caminho = (*Anexos)[i];
            if (caminho.trimmed().isEmpty()) {
                Anexos->removeAt(i);
                continue;
            }
            const QFileInfo arquivo(caminho);
            const QString sufixo = arquivo.suffix().toLower();
            // The type comes from the lower-cased suffix: "FOTO.JPG" gives image/jpeg, and any
            // suffix other than zip or jpg gives application/octet-stream.
            const char* tipo = sufixo == "zip"   ? "application/zip"
                               : sufixo == "jpg" ? "image/jpeg"
                                                 : "application/octet-stream";
            // The path is made absolute now, so the transfer does not depend on the current
            // directory at send time.
            mensagem.Anexos.push_back({arquivo.absoluteFilePath().toStdString(), Utf8(arquivo.fileName()), tipo});
        }
    }
    return mensagem;
}

void TEnviaEmail::MostraStatus(const QString& p_Status)
{
    // With no display, the stage is dropped.
    if (FExibicao)
        FExibicao->Status(TraduzStatus(p_Status));
}

void TEnviaEmail::MostraErro(const QString& p_Erro)
{
    if (FExibicao)
        FExibicao->Erro(p_Erro);
}

// A display is created once through CriaExibicao and reused while it is open; passing false
// discards any open one. The display shows the recipient and ";" plus the copy, never the blind
// copy.
void TEnviaEmail::AbreExibicao(bool p_MostraStatus)
{
    if (p_MostraStatus && !FExibicao && CriaExibicao)
        FExibicao = CriaExibicao();
    if (!p_MostraStatus)
        FExibicao.reset();
    if (FExibicao) {
        FExibicao->Mostra(Destinatario + (Copia.trimmed().isEmpty() ? QString() : ';' + Copia), Assunto);
        FExibicao->Status("Conectando...");
    }
}

void TEnviaEmail::FechaExibicao()
{
    if (FExibicao)
        FExibicao->Fecha();
    // Destroying the display means the next send creates a fresh one through CriaExibicao.
    FExibicao.reset();
}

bool TEnviaEmail::EnviarEmail(bool p_MostraStatus)
{
    // No account: returns false without opening any display.
    if (FConfiguracao.Usuario.isEmpty())
        return false;
    const TMensagemPronta mensagem = PreparaMensagem();
    AbreExibicao(p_MostraStatus);
    // The guard closes the display on return and on the throw alike, which on failure is after the
    // pause.
    const auto fecha = qScopeGuard([this] { FechaExibicao(); });
    const QString erro = FCliente->Envia(FConfiguracao, FSenha.toStdString(), mensagem,
                                         [this](const QString& p_Status) { MostraStatus(p_Status); });
    if (!erro.isEmpty()) {
        MostraErro(erro);
        // The pause happens only when a failure is actually on show.
        if (FExibicao)
            TSistema::Instancia().Dorme(EsperaErroMs);
        throw EEnvioEmail(erro);
    }
    return true;
}

void TEnviaEmail::EnviarEmailAssincrono(bool p_MostraStatus,
                                        std::function<void(bool p_Enviado, const QString& p_Erro)> p_Fim)
{
    if (FConfiguracao.Usuario.isEmpty()) {
        p_Fim(false, QString());
        return;
    }
    auto mensagem = std::make_shared<const TMensagemPronta>(PreparaMensagem());
    AbreExibicao(p_MostraStatus);
    // Queued status calls target this object, so they run in the event loop of the thread that
    // created it.
    FContexto = std::make_unique<QObject>();
    QObject* contexto = FContexto.get();
    // Captured now, so the transfer thread decides on the pause without reading FExibicao.
    const bool exibe = FExibicao != nullptr;
    // The transfer thread writes the error text; the finished handler reads it only after that
    // thread has ended.
    auto erro = std::make_shared<QString>();
    // The transfer thread touches nothing of this object but the client and
    // the configuration, which stay unchanged until it ends; what it has to
    // show is queued to this thread.
    FTarefa = QThread::create([this, mensagem, erro, contexto, exibe, senha = FSenha.toStdString()] {
        *erro = FCliente->Envia(FConfiguracao, senha, *mensagem, [this, contexto](const QString& p_Status) {
            // Each stage is queued to the creating thread, so the display is touched only there.
            QMetaObject::invokeMethod(contexto, [this, p_Status] { MostraStatus(p_Status); }, Qt::QueuedConnection);
        });
        if (!erro->isEmpty() && exibe) {
            QMetaObject::invokeMethod(contexto, [this, texto = *erro] { MostraErro(texto); }, Qt::QueuedConnection);
            // Pausing on the transfer thread delays finished, and with it the closing of the
            // display, until the error has been on show for five seconds.
            TSistema::Instancia().Dorme(EsperaErroMs);
        }
    });
    // Runs on the context's thread. FTarefa is cleared before p_Fim, so Enviando() is already
    // false and p_Fim may start another send.
    QObject::connect(FTarefa, &QThread::finished, contexto, [this, erro, p_Fim = std::move(p_Fim)] {
        FTarefa->deleteLater();
        FTarefa = nullptr;
        FechaExibicao();
        p_Fim(erro->isEmpty(), *erro);
    });
    FTarefa->start();
}

// The archive is created with ZIP_TRUNCATE, so an existing archive of that name is replaced.
bool CompactaArquivo(const QString& p_Pasta, const QString& p_Arquivo, const QString& p_ArquivoZip)
{
    QString pasta = p_Pasta.trimmed();
    if (!pasta.endsWith('/'))
        pasta += '/';
    const QString arquivo = pasta + p_Arquivo.trimmed();
    const QByteArray destino = QFile::encodeName(pasta + p_ArquivoZip);
    int erro = 0;
    zip_t* zip = zip_open(destino.constData(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    if (!zip)
        return false;
    const QByteArray origem = QFile::encodeName(arquivo);
    // Only a regular file gets a source; a directory or a missing path fails.
    zip_source_t* fonte = QFileInfo(arquivo).isFile() ? zip_source_file(zip, origem.constData(), 0, -1) : nullptr;
    const QByteArray nome = QFileInfo(arquivo).fileName().toUtf8();
    // When zip_file_add fails, the source stays the caller's and is freed here; on success, the
    // archive owns it.
    if (!fonte || zip_file_add(zip, nome.constData(), fonte, ZIP_FL_ENC_UTF_8) < 0) {
        if (fonte)
            zip_source_free(fonte);
        zip_discard(zip);
        QFile::remove(pasta + p_ArquivoZip);
        return false;
    }
    // zip_close writes the archive; when it fails, the handle remains open and is discarded.
    if (zip_close(zip) != 0) {
        zip_discard(zip);
        QFile::remove(pasta + p_ArquivoZip);
        return false;
    }
    return true;
}

bool TContaEmail::Configurada() const
{
    return !SMTP.trimmed().isEmpty() && !Email.trimmed().isEmpty() && !Destino.trimmed().isEmpty();
}

QString TContaEmail::DominioProprio() const
{
    const qsizetype arroba = Destino.lastIndexOf('@');
    return arroba < 0 ? QString() : Destino.mid(arroba + 1).trimmed();
}

TContaEmail GetParametros_EmailAdmin()
{
    const TIniFile ini(PastaDoExecutavel() + "TAVOR_CLIENTE.INI");
    const QString secao = "EMAIL_SUPORTE";
    TContaEmail conta;
    conta.SMTP = ini.ReadString(secao, "SMTP", QString());
    // Missing keys keep the defaults "587" and "N".
    conta.Porta = ini.ReadString(secao, "PORTA", conta.Porta);
    conta.SSL = ini.ReadString(secao, "SSL", conta.SSL);
    conta.Email = ini.ReadString(secao, "EMAIL", QString());
    conta.Senha = ini.ReadString(secao, "SENHA", QString());
    conta.Destino = ini.ReadString(secao, "DESTINO", QString());
    const QString ca = ini.ReadString(secao, "ARQUIVO_CA", QString());
    if (!ca.isEmpty())
        conta.ArquivoCA = QDir(PastaDoExecutavel()).absoluteFilePath(ca);
    return conta;
}
