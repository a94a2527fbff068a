// The SMTP sender against a real mail server, its provider rules and the
// ZIP packing.
#include "ServidorSMTP.h"
#include "comum/PastaScriptsTeste.h"
#include "comum/SistemaTeste.h"
#include "diagnostics/untEnviaEmail.h"
#include "diagnostics/untMensagemSuporte.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <zip.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace ServidorSMTP;

namespace {

// Records what a send shows, in order.
class TExibicaoGravada : public TExibicaoStatusEnvio
{
public:
    // Keeps only a reference to the caller's list, so that list must outlive the display; every
    // call appends one line to it, in call order.
    explicit TExibicaoGravada(QStringList& p_Registro) : FRegistro(p_Registro) {}
    void Mostra(const QString& p_Destinatarios, const QString& p_Assunto) override
    {
        FRegistro << "mostra " + p_Destinatarios + " | " + p_Assunto;
    }
    void Status(const QString& p_Texto) override { FRegistro << p_Texto; }
    void Fecha() override { FRegistro << "fecha"; }

private:
    // Not owned. In the fixture it is the member Registro, which lives as long as the test.
    QStringList& FRegistro;
};

// The entries of a ZIP archive: name and bytes.
QList<QPair<QString, QByteArray>> EntradasZip(const QString& p_Arquivo)
{
    // An archive that cannot be opened gives an empty list, which the callers' size checks then
    // reject.
    QList<QPair<QString, QByteArray>> entradas;
    int erro = 0;
    zip_t* zip = zip_open(QFile::encodeName(p_Arquivo).constData(), ZIP_RDONLY, &erro);
    if (!zip)
        return entradas;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t info;
        zip_stat_index(zip, zip_uint64_t(i), 0, &info);
        // The buffer is sized to the uncompressed size that zip_stat_index reported, so one
        // zip_fread reads the whole entry. For example, a 4500-byte file gives a 4500-byte buffer.
        QByteArray dados(qsizetype(info.size), '\0');
        zip_file_t* arquivo = zip_fopen_index(zip, zip_uint64_t(i), 0);
        zip_fread(arquivo, dados.data(), info.size);
        zip_fclose(arquivo);
        entradas.append({QString::fromUtf8(info.name), dados});
    }
    zip_close(zip);
    return entradas;
}

// Everything written to standard error (the descriptor) while it lives.
class TCapturaErroPadrao
{
public:
    // Flushes stdio first, so text buffered before the capture is not written into the file. It
    // then keeps a copy of descriptor 2 for the restore and points descriptor 2 at a file in the
    // temporary folder. This catches writes made straight to the descriptor, from any library, not
    // only those that go through std::cerr.
    TCapturaErroPadrao()
    {
        std::fflush(stderr);
        FAnterior = dup(STDERR_FILENO);
        const int arquivo = open(QFile::encodeName(FPasta.filePath("stderr")).constData(), O_WRONLY | O_CREAT, 0600);
        dup2(arquivo, STDERR_FILENO);
        // Descriptor 2 now refers to the file, so this second descriptor is no longer needed.
        close(arquivo);
    }
    ~TCapturaErroPadrao() { Restaura(); }
    // Restores before reading, which flushes stderr so the file is complete. Anything written
    // after this call goes to the real standard error again. If the file cannot be opened, the
    // result is empty.
    QByteArray Texto()
    {
        Restaura();
        QFile arquivo(FPasta.filePath("stderr"));
        return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
    }

private:
    // FAnterior set to -1 marks the restore as done. Texto and the destructor can therefore both
    // call this, and only the first call acts.
    void Restaura()
    {
        if (FAnterior < 0)
            return;
        std::fflush(stderr);
        dup2(FAnterior, STDERR_FILENO);
        close(FAnterior);
        FAnterior = -1;
    }
    // Declared before FAnterior and built before the constructor body uses its path. It is
    // destroyed only after the destructor has restored the descriptor.
    QTemporaryDir FPasta;
    int FAnterior = -1;
};

// Values in the array that are not strings come out as empty strings.
QStringList Textos(const QJsonArray& p_Lista)
{
    QStringList textos;
    for (const QJsonValue& v : p_Lista)
        textos << v.toString();
    return textos;
}

} // namespace

// Each row maps an address, the SSL flag and a password to the expected TLS mode and login method.
// For example, gmail with a password gives implicit TLS and the standard login; without a password
// it gives no login.
TEST(ContaEmail, TabelaDeProvedores)
{
    using T = TUsoTLS;
    using A = TAutenticacaoSMTP;
    struct Caso { const char* email; const char* ssl; const char* senha; T tls; A aut; };
    const Caso casos[] = {
        {"loja@gmail.com", "N", "x", T::Implicito, A::Padrao},
        {"loja@gmail.com", "N", "", T::Implicito, A::Nenhuma},
        {"loja@hotmail.com", "N", "x", T::StartTLSObrigatorio, A::Padrao},
        {"loja@hotmail.com", "N", "", T::StartTLSSeOferecido, A::Nenhuma},
        {"loja@outlook.com", "N", "x", T::StartTLSObrigatorio, A::Padrao},
        {"loja@outlook.com", "N", "", T::StartTLSObrigatorio, A::Nenhuma},
        {"loja@fabricante.teste", "N", "x", T::StartTLSObrigatorio, A::Padrao},
        {"loja@fabricante.teste", "S", "", T::StartTLSSeOferecido, A::Nenhuma},
        {"loja@yahoo.com.br", "S", "x", T::StartTLSObrigatorio, A::Padrao},
        {"loja@yahoo.com.br", "N", "", T::StartTLSSeOferecido, A::Nenhuma},
        {"loja@r7.com", "N", "x", T::Implicito, A::Padrao},
        {"loja@bol.com.br", "N", "x", T::StartTLSObrigatorio, A::Padrao},
        {"loja@bol.com.br", "N", "", T::StartTLSSeOferecido, A::Nenhuma},
        // None of the providers: SASL LOGIN with flag S, and TLS whenever a
        // password is sent.
        {"loja@provedor.teste", "S", "x", T::StartTLSObrigatorio, A::Login},
        {"loja@provedor.teste", "N", "x", T::StartTLSObrigatorio, A::Padrao},
        {"loja@provedor.teste", "s", "x", T::StartTLSObrigatorio, A::Padrao},
        {"loja@provedor.teste", "S", "", T::Nenhum, A::Nenhuma},
        {"loja@provedor.teste", "N", "", T::Nenhum, A::Nenhuma},
        // The search is case-sensitive, and the first rule found wins.
        {"loja@GMAIL.com", "N", "", T::Nenhum, A::Nenhuma},
        {"loja@gmail.outlook.com", "N", "", T::Implicito, A::Nenhuma},
        {"loja@outlook.gmail.com", "N", "", T::StartTLSObrigatorio, A::Nenhuma},
    };
    for (const Caso& c : casos) {
        // The maker's domain passed here is what brings in the fabricante.teste row.
        TEnviaEmail email("fabricante.teste");
        email.DefineContaEmail("smtp.teste", c.email, "usuario", c.senha, "nome", "587", c.ssl);
        const TConfiguracaoSMTP& config = email.Configuracao();
        // A label for the row, printed beside any failing check.
        const QString caso = QString("%1 %2 [%3]").arg(c.email, c.ssl, c.senha);
        EXPECT_EQ(config.TLS, c.tls) << caso.toStdString();
        EXPECT_EQ(config.Autenticacao, c.aut) << caso.toStdString();
        // Whatever the row: modern TLS with the peer checked.
        EXPECT_EQ(config.VersaoMinimaTLS, TVersaoTLS::TLS1_2) << caso.toStdString();
        EXPECT_TRUE(config.VerificaCertificado);
        EXPECT_TRUE(config.VerificaNomeServidor);
        EXPECT_EQ(config.Usuario, c.email);
        EXPECT_EQ(config.Remetente, c.email);
        // The port stays 587 even with implicit TLS; only the scheme follows the TLS mode.
        EXPECT_EQ(config.Url(), (c.tls == T::Implicito ? "smtps://smtp.teste:587" : "smtp://smtp.teste:587"));
    }
    // Without the maker's domain its row does not exist.
    TEnviaEmail semDominio;
    semDominio.DefineContaEmail("smtp.teste", "loja@fabricante.teste", "", "", "", "587", "N");
    EXPECT_EQ(semDominio.Configuracao().TLS, T::Nenhum);
}

// A gmail address with a password always gives implicit TLS, so every row expects smtps. The
// server name is trimmed. A port that is not a number, is empty or is above 65535 is left out of
// the URL. An IPv6 literal is put in brackets.
TEST(ContaEmail, PortaEEndereco)
{
    struct Caso { const char* servidor; const char* porta; const char* url; };
    const Caso casos[] = {
        {"smtp.teste", "465", "smtps://smtp.teste:465"},
        {" smtp.teste ", "abc", "smtps://smtp.teste"},
        {"smtp.teste", "", "smtps://smtp.teste"},
        {"smtp.teste", "70000", "smtps://smtp.teste"},
        {"::1", "25", "smtps://[::1]:25"},
    };
    for (const Caso& c : casos) {
        TEnviaEmail email;
        email.DefineContaEmail(c.servidor, "a@gmail.com", "", "x", "", c.porta, "N");
        EXPECT_EQ(email.Configuracao().Url(), c.url) << c.porta;
    }
}

// The account is read from the email_suporte section of TAVOR_CLIENTE.INI in the installed folder.
// The lowercase smtp key still fills SMTP, and its value is trimmed.
TEST(ContaEmail, LidaDaSecaoDoArquivoDeConexao)
{
    QTemporaryDir pasta;
    TSistemaInstalado sistema(pasta.path());
    // Before the file exists, no account counts as configured.
    EXPECT_FALSE(GetParametros_EmailAdmin().Configurada());
    QFile ini(pasta.filePath("TAVOR_CLIENTE.INI"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[CLIENTE]\r\nBANCO=x\r\n[email_suporte]\r\nsmtp = smtp.teste \r\nEMAIL=loja@provedor.teste\r\n"
              "SENHA=abc\r\nDESTINO=ajuda@fabricante.teste\r\nARQUIVO_CA=certificados/ca.pem\r\n");
    ini.close();
    const TContaEmail conta = GetParametros_EmailAdmin();
    EXPECT_TRUE(conta.Configurada());
    EXPECT_EQ(conta.SMTP, "smtp.teste");
    // PORTA and SSL are absent from the file, so the defaults 587 and N apply.
    EXPECT_EQ(conta.Porta, "587");
    EXPECT_EQ(conta.SSL, "N");
    EXPECT_EQ(conta.Email, "loja@provedor.teste");
    EXPECT_EQ(conta.Senha, "abc");
    EXPECT_EQ(conta.Destino, "ajuda@fabricante.teste");
    // The sender's own domain comes from the part of DESTINO after '@'.
    EXPECT_EQ(conta.DominioProprio(), "fabricante.teste");
    // A relative CA path is resolved against the installation folder.
    EXPECT_EQ(conta.ArquivoCA, pasta.filePath("certificados/ca.pem"));
}

// Known status texts get Portuguese wording, and both encoding states share one text. Unknown
// texts, and known ones in another case, come back unchanged.
TEST(EnviaEmail, TraducaoDosEstados)
{
    const std::pair<const char*, const char*> casos[] = {
        {"Connected.", "Conectado"},
        {"Encoding text", "Enviando mensagem..."},
        {"Encoding attachment", "Enviando mensagem..."},
        {"Disconnecting.", "Desconectando..."},
        {"Disconnected.", "Desconectado"},
        {"Resolving hostname.", "Resolving hostname."},
        {"connected.", "connected."},
    };
    for (const auto& [estado, texto] : casos)
        EXPECT_EQ(TEnviaEmail::TraduzStatus(estado), texto);
}

// The body is split on both CRLF and LF. City and UF are trimmed and joined with '/'. Two empty
// lines separate the body from the facts block.
TEST(MensagemSuporte, LinhasDoCorpo)
{
    TDadosMensagemSuporte dados;
    dados.NumeroMensagem = 12;
    dados.TextoMensagem = "Primeira\r\nSegunda\nTerceira";
    dados.UsuarioLogado = "Maria";
    dados.Computador = "AA-BB : ESTACAO";
    dados.NomeEmpresa = "2º Tabelionato";
    dados.CNPJ = "12.345.678/0001-90";
    dados.Cidade = " Campinas ";
    dados.UF = "SP ";
    dados.Sistema = "TAVOR Cartório";
    dados.Modulo = "CARTÓRIO MONITOR";
    dados.Comentario = "Travou";
    EXPECT_EQ(LinhasMensagemSuporte(dados),
              (QStringList{"Mensagem TAVOR Nº 12", "", "Primeira", "Segunda", "Terceira", "", "",
                           "Mensagem enviada por: Maria", "Computador: AA-BB : ESTACAO",
                           "Empresa: 2º Tabelionato (2º Tabelionato)", "CNPJ: 12.345.678/0001-90",
                           "Cidade/UF: Campinas/SP", "Sistema: TAVOR Cartório", "Modulo: CARTÓRIO MONITOR",
                           "Mensagem digitada pelo usuário: Travou"}));
}

// The fact source is one global hook, shared by every test in the process.
TEST(MensagemSuporte, FatosDaFonteInstalada)
{
    // Without a source only the message's own parts are there.
    DefineFonteDadosSuporte(nullptr);
    TDadosMensagemSuporte dados = DadosMensagemSuporte(7, "Texto", "Comentário");
    EXPECT_EQ(dados.NumeroMensagem, 7);
    EXPECT_EQ(dados.TextoMensagem, "Texto");
    EXPECT_EQ(dados.Comentario, "Comentário");
    EXPECT_TRUE(dados.NomeEmpresa.isEmpty());
    EXPECT_TRUE(dados.Computador.isEmpty());
    // A source fills the office's facts, never the message's own parts or the user.
    DefineFonteDadosSuporte([](TDadosMensagemSuporte& p_Dados) {
        p_Dados.NomeEmpresa = "Cartório";
        p_Dados.Computador = "ESTACAO";
        p_Dados.NumeroMensagem = 99;
        p_Dados.Comentario = "outro";
        p_Dados.UsuarioLogado = "alguém";
    });
    dados = DadosMensagemSuporte(7, "Texto", "Comentário");
    // Removed before the checks, so no failing check can leave the hook installed for later tests.
    DefineFonteDadosSuporte(nullptr);
    EXPECT_EQ(dados.NomeEmpresa, "Cartório");
    EXPECT_EQ(dados.Computador, "ESTACAO");
    EXPECT_EQ(dados.NumeroMensagem, 7);
    EXPECT_EQ(dados.Comentario, "Comentário");
    EXPECT_TRUE(dados.UsuarioLogado.isEmpty());
}

// Folder and file name are trimmed. The entry is stored under the bare file name, without its
// folder.
TEST(CompactaArquivo, UmArquivoPeloNomeSemPasta)
{
    QTemporaryDir pasta;
    QFile imagem(pasta.filePath("250101010101.jpg"));
    ASSERT_TRUE(imagem.open(QIODevice::WriteOnly));
    // Only the first 9 bytes of the literal are used; repeated 500 times, they make a 4500-byte
    // file.
    const QByteArray bytes = QByteArray("\xFF\xD8 imagem ", 9).repeated(500);
    imagem.write(bytes);
    imagem.close();
    EXPECT_TRUE(CompactaArquivo(" " + pasta.path() + " ", " 250101010101.jpg ", "250101010101.ZIP"));
    const auto entradas = EntradasZip(pasta.filePath("250101010101.ZIP"));
    ASSERT_EQ(entradas.size(), 1);
    EXPECT_EQ(entradas[0].first, "250101010101.jpg");
    EXPECT_EQ(entradas[0].second, bytes);
    // A file that is not there leaves no archive behind.
    EXPECT_FALSE(CompactaArquivo(pasta.path() + '/', "falta.jpg", "falta.ZIP"));
    EXPECT_FALSE(QFile::exists(pasta.filePath("falta.ZIP")));
}

// TArquivosSuporte names its files from the moment as yyMMddhhmmss, so 9 December 2031 at 23:58:01
// gives 311209235801. Prepara writes the picture and packs it. Destruction removes the folder and
// its files.
TEST(MensagemSuporte, ArquivosDoEnvioENaFalhaDaCompactacaoAImagem)
{
    QTemporaryDir pasta;
    TSistemaInstalado sistema(pasta.path());
    TPastaScripts particular;
    const QDateTime momento(QDate(2031, 12, 9), QTime(23, 58, 1));
    QString imagem;
    QString propria;
    {
        // In a folder of its own, open to this user only.
        TArquivosSuporte arquivos(momento);
        propria = arquivos.Pasta();
        EXPECT_TRUE(propria.startsWith(particular.Pasta.path() + "/tavor/")) << propria.toStdString();
        // 0x0FFF keeps Qt's user, group and other bits and drops the owner bits, so only the
        // user's rwx may remain.
        EXPECT_EQ(QFileInfo(propria).permissions() & 0x0FFF, QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
        EXPECT_EQ(arquivos.Imagem(), propria + "311209235801.jpg");
        EXPECT_EQ(arquivos.Arquivo(), propria + "311209235801.ZIP");
        arquivos.Prepara();
        EXPECT_EQ(arquivos.Anexo(), arquivos.Arquivo());
        EXPECT_TRUE(QFile::exists(arquivos.Imagem()));
    }
    EXPECT_FALSE(QFileInfo::exists(propria));
    // Nothing is placed in a TEMP folder under the installation.
    EXPECT_FALSE(QFileInfo::exists(pasta.filePath("TEMP")));
    {
        // A folder where the archive should go: packing fails, the picture goes.
        TArquivosSuporte arquivos(momento);
        // A folder at the archive's path makes the packing fail. Prepara then attaches the picture
        // itself.
        ASSERT_TRUE(QDir().mkpath(arquivos.Arquivo()));
        arquivos.Prepara();
        EXPECT_EQ(arquivos.Anexo(), arquivos.Imagem());
        imagem = arquivos.Imagem();
        // The fallback attachment must still load as a JPEG.
        EXPECT_FALSE(QImage(imagem, "JPEG").isNull());
    }
    EXPECT_FALSE(QFile::exists(imagem));
}

// Pasta is declared before Sistema, so the installation folder exists when Sistema is built.
class EnvioReal : public ::testing::Test
{
protected:
    QTemporaryDir Pasta;
    TSistemaInstalado Sistema{Pasta.path()};
    QStringList Registro;

    // The maker's domain and the local CA let certificate and name checks pass against the test
    // server on 127.0.0.1. The remote address doubles as user, sender and display name.
    std::unique_ptr<TEnviaEmail> Cliente(int p_Porta, const QString& p_Remetente = Usuario,
                                         const QString& p_Senha = Senha)
    {
        auto email = std::make_unique<TEnviaEmail>("fabricante.teste", Certificados().CA);
        email->DefineContaEmail("127.0.0.1", p_Remetente, p_Remetente, p_Senha, p_Remetente,
                                QString::number(p_Porta), "N");
        email->InicializaEmail();
        // Captures this, so a sender made here must not outlive the fixture.
        email->CriaExibicao = [this] { return std::make_unique<TExibicaoGravada>(Registro); };
        return email;
    }
};

TEST_F(EnvioReal, MensagemCompletaPorSTARTTLS)
{
    TServidor servidor(TModo::StartTLS);
    ASSERT_TRUE(servidor.Ativo()) << servidor.Erro().toStdString();
    QFile anexo(Pasta.filePath("relatorio.ZIP"));
    ASSERT_TRUE(anexo.open(QIODevice::WriteOnly));
    // The literal's own length (its UTF-8 bytes, without the closing NUL).
    static constexpr char Conteudo[] = "PK\x03\x04 conteúdo";
    // Repeated 100 times to make a larger attachment.
    anexo.write(QByteArray(Conteudo, sizeof Conteudo - 1).repeated(100));
    anexo.close();

    auto email = Cliente(servidor.Porta());
    email->Destinatario = "suporte@fabricante.teste";
    email->NomeDestinatario = "SUPORTE SOLINAVEX";
    email->Copia = "copia@fabricante.teste";
    email->CopiaOculta = "oculta@fabricante.teste";
    email->Assunto = "Mensagem : Janela TAVOR";
    email->Corpo = QStringList{"Mensagem TAVOR Nº 7", "", "Ação não concluída", "Euro: €"};
    // The empty and blank entries test that only real paths are sent.
    email->Anexos = QStringList{"", anexo.fileName(), " "};
    // Capture starts only after setup. The mark written next proves that the capture really read
    // what was written.
    TCapturaErroPadrao erroPadrao;
    std::fputs("marca\n", stderr);
    // true asks for the status display, whose steps land in Registro.
    ASSERT_TRUE(email->EnviarEmail(true));
    // Nothing of the login reached standard error (the mark shows it was read).
    const QByteArray escrito = erroPadrao.Texto();
    EXPECT_TRUE(escrito.contains("marca"));
    EXPECT_FALSE(escrito.contains(Senha.toUtf8()));
    // Neither the raw password, nor its base64 form, nor the AUTH verb may appear.
    EXPECT_FALSE(escrito.contains(Senha.toUtf8().toBase64()));
    EXPECT_FALSE(escrito.contains("AUTH"));

    const auto mensagens = servidor.Mensagens();
    ASSERT_EQ(mensagens.size(), 1);
    const QJsonObject m = mensagens[0];
    EXPECT_EQ(m["de"].toString(), Usuario);
    EXPECT_EQ(Textos(m["para"].toArray()),
              (QStringList{"suporte@fabricante.teste", "copia@fabricante.teste", "oculta@fabricante.teste"}));
    EXPECT_TRUE(m["tls"].toBool());
    EXPECT_TRUE(m["autenticado"].toBool());
    // STARTTLS made LOGIN happen only after TLS was up.
    EXPECT_EQ(servidor.Autenticacoes(), QStringList{"LOGIN " + Usuario + " aceito tls"});

    const QJsonObject c = m["cabecalhos"].toObject();
    EXPECT_EQ(c["From"].toString(), "\"" + Usuario + "\" <" + Usuario + ">");
    EXPECT_EQ(c["To"].toString(), "SUPORTE SOLINAVEX <suporte@fabricante.teste>");
    EXPECT_EQ(c["Cc"].toString(), "<copia@fabricante.teste>");
    EXPECT_FALSE(c.contains("Bcc"));
    EXPECT_EQ(c["Subject"].toString(), "Mensagem : Janela TAVOR");
    EXPECT_EQ(c["X-Priority"].toString(), "3");
    EXPECT_TRUE(c["Content-Type"].toString().startsWith("multipart/mixed"));
    EXPECT_FALSE(servidor.Bruto(1).contains("oculta@"));
    EXPECT_FALSE(servidor.Bruto(1).contains(Senha.toUtf8()));

    const QJsonArray partes = m["partes"].toArray();
    ASSERT_EQ(partes.size(), 2);
    const QJsonObject texto = partes[0].toObject();
    EXPECT_EQ(texto["tipo"].toString(), "text/plain");
    EXPECT_EQ(texto["charset"].toString(), "iso-8859-1");
    // The body is sent as ISO-8859-1 with CRLF line ends. The euro sign, which has no code there,
    // becomes '?'.
    EXPECT_EQ(LeArquivo(texto["arquivo"].toString()),
              QByteArray("Mensagem TAVOR N\xBA 7\r\n\r\nA\xE7\xE3o n\xE3o conclu\xED"
                         "da\r\nEuro: ?\r\n"));
    const QJsonObject zip = partes[1].toObject();
    EXPECT_EQ(zip["nome"].toString(), "relatorio.ZIP");
    EXPECT_EQ(zip["tipo"].toString(), "application/zip");
    EXPECT_EQ(LeArquivo(zip["arquivo"].toString()), LeArquivo(anexo.fileName()));

    // The blank entries left the list; the path stayed.
    EXPECT_EQ(*email->Anexos, QStringList{anexo.fileName()});
    // The display shows To and Cc joined by ';' without the blind copy, then each translated
    // state, then closes.
    EXPECT_EQ(Registro, (QStringList{"mostra suporte@fabricante.teste;copia@fabricante.teste | Mensagem : Janela TAVOR",
                                     "Conectando...", "Conectado", "Enviando mensagem...", "Desconectando...",
                                     "Desconectado", "fecha"}));
}

TEST_F(EnvioReal, TLSImplicitoParaOsEnderecosQueOPedem)
{
    TServidor servidor(TModo::Implicito, "conta@gmail.teste");
    ASSERT_TRUE(servidor.Ativo()) << servidor.Erro().toStdString();
    auto email = Cliente(servidor.Porta(), "conta@gmail.teste");
    // The gmail part of the address is what selects implicit TLS.
    ASSERT_EQ(email->Configuracao().TLS, TUsoTLS::Implicito);
    email->Destinatario = "suporte@fabricante.teste";
    email->Assunto = "Teste";
    // false means no display is created, so Registro stays empty.
    ASSERT_TRUE(email->EnviarEmail(false));
    const auto mensagens = servidor.Mensagens();
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0]["tls"].toBool());
    EXPECT_EQ(servidor.Autenticacoes(), QStringList{"LOGIN conta@gmail.teste aceito tls"});
    // Without a status display nothing was shown.
    EXPECT_TRUE(Registro.isEmpty());
}

// Without DefineContaEmail there is no account. The send returns false before any connection is
// made or anything is shown.
TEST_F(EnvioReal, SemContaNadaAcontece)
{
    TServidor servidor(TModo::StartTLS);
    ASSERT_TRUE(servidor.Ativo()) << servidor.Erro().toStdString();
    TEnviaEmail email("fabricante.teste", Certificados().CA);
    email.CriaExibicao = [this] { return std::make_unique<TExibicaoGravada>(Registro); };
    email.Destinatario = "suporte@fabricante.teste";
    EXPECT_FALSE(email.EnviarEmail(true));
    EXPECT_TRUE(Registro.isEmpty());
    EXPECT_TRUE(servidor.Mensagens().isEmpty());
}

// PortaLivre gives a port where nothing listens. Without a display the failure is thrown at once
// as EEnvioEmail, with no waits and no sounds.
TEST_F(EnvioReal, FalhaSemExibicaoSaiNaHora)
{
    auto email = Cliente(PortaLivre());
    email->Destinatario = "suporte@fabricante.teste";
    try {
        email->EnviarEmail(false);
        FAIL() << "enviado sem servidor";
    } catch (const EEnvioEmail& e) {
        EXPECT_TRUE(e.Message().contains("Couldn't connect to server")) << e.what();
    }
    // The fake system's lists are guarded by Trava, so they are read under the lock.
    std::lock_guard trava(Sistema->Trava);
    EXPECT_TRUE(Sistema->Esperas.isEmpty());
    EXPECT_TRUE(Sistema->Sons.isEmpty());
}
