// The message window's e-mail button, driven as a user would, against a real
// SMTP server: the comment box, the screenshot and its archive, the body, the
// status window, and what a failure leaves behind.
#include "ServidorSMTP.h"
#include "comum/PastaScriptsTeste.h"
#include "comum/SistemaTeste.h"
#include "data/untInfoConexao.h"
#include "mapping/untInfoEmpresa.h"
#include "diagnostics/ufrmMensagem.h"
#include "diagnostics/untEnviaEmail.h"
#include "diagnostics/untErros_E_Excecoes.h"
#include "support/untDadosSuporte.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QInputDialog>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <zip.h>

#include <deque>
#include <optional>

using namespace ServidorSMTP;

namespace {

// Answers each comment box p_AtrasoMs after it opens (typing meanwhile): a
// text, or Cancel (nullopt); with p_Responde false it leaves them alone.
class TRespostasComentario
{
public:
    explicit TRespostasComentario(std::deque<std::optional<QString>> p_Respostas, int p_AtrasoMs = 0,
                                  bool p_Responde = true)
        : FRespostas(std::move(p_Respostas)), FAtrasoMs(p_AtrasoMs), FResponde(p_Responde)
    {
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Responde(); });
        FTimer.start(10);
    }
    int Perguntas = 0;
    QStringList Rotulos;
    // Whether the message window was still on screen at each answer.
    QList<bool> MensagemVisivel;

private:
    void Responde()
    {
        auto* caixa = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!caixa || !caixa->isVisible() || caixa->property("respondida").toBool()) {
            FAberta.invalidate();
            return;
        }
        if (!FAberta.isValid()) {
            FAberta.start();
            ++Perguntas;
            Rotulos << caixa->windowTitle() + ": " + caixa->labelText();
        }
        if (!FResponde)
            return;
        if (FAberta.elapsed() < FAtrasoMs) {
            // Someone typing: a key every 100 ms.
            const qsizetype teclas = FAberta.elapsed() / 100;
            if (caixa->textValue().size() < teclas)
                caixa->setTextValue(caixa->textValue() + 'x');
            return;
        }
        caixa->setProperty("respondida", true);
        FAberta.invalidate();
        const auto* mensagem = qobject_cast<QWidget*>(caixa->parent());
        MensagemVisivel << (mensagem && mensagem->isVisible());
        const std::optional<QString> resposta = FRespostas.empty() ? std::nullopt : FRespostas.front();
        if (!FRespostas.empty())
            FRespostas.pop_front();
        if (resposta) {
            caixa->setTextValue(*resposta);
            caixa->accept();
        } else {
            caixa->reject();
        }
    }
    std::deque<std::optional<QString>> FRespostas;
    int FAtrasoMs;
    bool FResponde;
    QElapsedTimer FAberta;
    QTimer FTimer;
};

// Watches the status window while the window thread runs its events: the
// texts it showed, and how often this thread ran while it was open.
class TObservaStatus
{
public:
    TObservaStatus()
    {
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Observa(); });
        FTimer.start(0);
    }
    QStringList Textos;
    QString Destinatario;
    QString Assunto;
    int Ciclos = 0;

private:
    void Observa()
    {
        for (QWidget* janela : QApplication::topLevelWidgets()) {
            if (janela->objectName() != "FrmStatusEnvioEmail" || !janela->isVisible())
                continue;
            ++Ciclos;
            Destinatario = janela->findChild<QLabel*>("StcTxtDestinatario")->text();
            Assunto = janela->findChild<QLabel*>("StcTxtAssunto")->text();
            const QString texto = janela->findChild<QLabel*>("LblStatus")->text();
            if (Textos.isEmpty() || Textos.last() != texto)
                Textos << texto;
        }
    }
    QTimer FTimer;
};

struct TResultado
{
    int Resposta = 0;                 // the message window's answer
    std::optional<QString> Escapou;   // an exception that left the button
    int PerguntasAoVoltar = -1;       // comment boxes seen when the button returned
    bool Reinicio = false;            // the program tried to restart or end
};

QStringList ArquivosEm(const QString& p_Pasta)
{
    return QDir(p_Pasta).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
}

} // namespace

class BotaoEmail : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Pasta.isValid());
        Anterior = QDir::currentPath();
        QDir::setCurrent(Pasta.path()); // the program's folder, where nothing may be left behind
        gv_ReiniciarSistema = true;
        Sistema->DefineAgora(QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7)));
        TInfoConexao::Reinicia();
        TInfoConexao::GetInstance().NomeModulo = "CARTÓRIO MONITOR";
        TInfoEmpresa& empresa = TInfoEmpresa::GetInstance();
        empresa.Nome = "2º Tabelionato de Notas";
        empresa.CNPJ = "11222333000181";
        empresa.CIDADE = "São José ";
        empresa.ESTADO = "SC";
        InstalaDadosSuporte();
    }
    void TearDown() override
    {
        DefineFonteDadosSuporte(nullptr);
        TInfoEmpresa& empresa = TInfoEmpresa::GetInstance();
        empresa.Nome.clear();
        empresa.CNPJ.clear();
        empresa.CIDADE.clear();
        empresa.ESTADO.clear();
        TInfoConexao::Reinicia();
        gv_ReiniciarSistema = false;
        QDir::setCurrent(Anterior);
    }

    void EscreveConta(int p_Porta, const QString& p_Senha = Senha, const QString& p_CA = Certificados().CA)
    {
        QFile ini(Pasta.filePath("TAVOR_CLIENTE.INI"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QString("[CLIENTE]\r\nBANCO=banco.fdb\r\n[EMAIL_SUPORTE]\r\nSMTP=127.0.0.1\r\nPORTA=%1\r\nSSL=N\r\n"
                          "EMAIL=%2\r\nSENHA=%3\r\nDESTINO=suporte@fabricante.teste\r\nARQUIVO_CA=%4\r\n")
                      .arg(p_Porta)
                      .arg(Usuario, p_Senha, p_CA)
                      .toUtf8());
    }

    // Shows message 42 and presses its e-mail button; presses Ok once the
    // e-mail is done (its button is back), or, with p_EsperaMs, lets the
    // message close by itself.
    TResultado PressionaEmail(const TRespostasComentario& p_Respostas, int p_EsperaMs = 0)
    {
        TResultado resultado;
        bool pressionado = false;
        InstalaJanelaMensagens();
        DefineObservadorJanelaMensagem([&](TFrmMensagem& janela) {
            if (pressionado)
                return;
            pressionado = true;
            try {
                janela.SpdBtnEnviarEmailClick();
            } catch (const std::exception& e) {
                resultado.Escapou = QString::fromLocal8Bit(e.what());
            }
            resultado.PerguntasAoVoltar = p_Respostas.Perguntas;
            if (p_EsperaMs > 0)
                return;
            auto* vigia = new QTimer(&janela);
            QObject::connect(vigia, &QTimer::timeout, &janela, [&janela] {
                if (janela.SpdBtnEnviarEmail->isEnabled())
                    janela.BtnOpcao3->click();
            });
            vigia->start(10);
        });
        resultado.Resposta = int(ExibeMensagem(42, "Falha ao gravar\r\nsegunda linha",
                                               TIconeMensagem::Erro | TBotoesMensagem::Ok, QString(), QString(),
                                               p_EsperaMs));
        DefineObservadorJanelaMensagem({});
        std::lock_guard trava(Sistema->Trava);
        resultado.Reinicio = !Sistema->Iniciados.isEmpty() || !Sistema->Terminados.isEmpty();
        return resultado;
    }

    // Where the screenshot and its archive are made, each time in a fresh
    // folder of their own.
    QString Temp() const { return Privada.Pasta.path() + "/tavor"; }

    // Every log line written during the test.
    QString Log() const
    {
        QString texto;
        QDirIterator arquivos(Pasta.filePath("LOG"), QDir::Files);
        while (arquivos.hasNext())
            texto += QString::fromLatin1(LeArquivo(arquivos.next()));
        return texto;
    }

    TPastaScripts Privada; // the private folder: restart scripts and the screenshot's folder
    QTemporaryDir Pasta;
    TSistemaInstalado Sistema{Pasta.path()};
    QString Anterior;
};

TEST_F(BotaoEmail, EnviaMensagemTelaEComentarioAoSuporte)
{
    TServidor servidor(TModo::StartTLS);
    ASSERT_TRUE(servidor.Ativo()) << servidor.Erro().toStdString();
    EscreveConta(servidor.Porta());
    TRespostasComentario respostas({QString(), QString("A tela travou às 10h")});
    TObservaStatus status;

    const TResultado resultado = PressionaEmail(respostas);
    ASSERT_FALSE(resultado.Escapou) << resultado.Escapou->toStdString();
    EXPECT_EQ(resultado.Resposta, 1);
    // The button returned at once: the box runs in the window's own loop.
    EXPECT_EQ(resultado.PerguntasAoVoltar, 0);
    // An empty comment is asked for again.
    EXPECT_EQ(respostas.Perguntas, 2);
    EXPECT_EQ(respostas.Rotulos, (QStringList{"TAVOR: Mensagem", "TAVOR: Mensagem"}));
    EXPECT_EQ(Sistema->Informacoes, QStringList{"TAVOR: Mensagem enviada para o Suporte da SOLINAVEX"});

    const auto mensagens = servidor.Mensagens();
    ASSERT_EQ(mensagens.size(), 1);
    const QJsonObject m = mensagens[0];
    EXPECT_EQ(m["de"].toString(), Usuario);
    EXPECT_EQ(m["para"].toArray(), QJsonArray{"suporte@fabricante.teste"});
    EXPECT_TRUE(m["tls"].toBool());
    const QJsonObject c = m["cabecalhos"].toObject();
    EXPECT_EQ(c["To"].toString(), "SUPORTE SOLINAVEX <suporte@fabricante.teste>");
    EXPECT_EQ(c["Subject"].toString(), "Mensagem : Janela TAVOR");
    EXPECT_FALSE(c.contains("Cc"));

    const QJsonArray partes = m["partes"].toArray();
    ASSERT_EQ(partes.size(), 2);
    const QJsonObject texto = partes[0].toObject();
    EXPECT_EQ(texto["charset"].toString(), "iso-8859-1");
    const QString corpo = QString::fromLatin1(LeArquivo(texto["arquivo"].toString()));
    EXPECT_TRUE(corpo.endsWith("\r\n"));
    EXPECT_EQ(corpo.chopped(2).split("\r\n"),
              (QStringList{"Mensagem TAVOR Nº 42", "", "Falha ao gravar", "segunda linha", "", "",
                           "Mensagem enviada por: ",
                           "Computador: " + TInfoConexao::GetInstance().IdentificacaoEstacao,
                           "Empresa: 2º Tabelionato de Notas (2º Tabelionato de Notas)", "CNPJ: 11222333000181", "Cidade/UF: São José/SC",
                           "Sistema: TAVOR Cartório", "Modulo: CARTÓRIO MONITOR",
                           "Mensagem digitada pelo usuário: A tela travou às 10h"}));

    // The attachment: the archive, holding the screenshot by its bare name.
    const QJsonObject anexo = partes[1].toObject();
    EXPECT_EQ(anexo["nome"].toString(), "250304050607.ZIP");
    EXPECT_EQ(anexo["tipo"].toString(), "application/zip");
    const QByteArray caminho = QFile::encodeName(anexo["arquivo"].toString());
    int erro = 0;
    zip_t* zip = zip_open(caminho.constData(), ZIP_RDONLY, &erro);
    ASSERT_NE(zip, nullptr);
    ASSERT_EQ(zip_get_num_entries(zip, 0), 1);
    zip_stat_t info;
    ASSERT_EQ(zip_stat_index(zip, 0, 0, &info), 0);
    EXPECT_STREQ(info.name, "250304050607.jpg");
    QByteArray jpeg(qsizetype(info.size), '\0');
    zip_file_t* entrada = zip_fopen_index(zip, 0, 0);
    ASSERT_EQ(zip_fread(entrada, jpeg.data(), info.size), zip_int64_t(info.size));
    zip_fclose(entrada);
    zip_close(zip);
    const QImage imagem = QImage::fromData(jpeg, "JPEG");
    ASSERT_FALSE(imagem.isNull());
    const QScreen* tela = QGuiApplication::primaryScreen();
    EXPECT_EQ(imagem.size(), tela->geometry().size() * tela->devicePixelRatio());

    // Both files are gone; the status window showed the send while the
    // window thread went on running.
    EXPECT_TRUE(ArquivosEm(Temp()).isEmpty()) << ArquivosEm(Temp()).join(' ').toStdString();
    EXPECT_EQ(status.Destinatario, "suporte@fabricante.teste");
    EXPECT_EQ(status.Assunto, "Mensagem : Janela TAVOR");
    EXPECT_GT(status.Ciclos, 0);
    EXPECT_FALSE(status.Textos.isEmpty());
    for (const QString& t : status.Textos)
        EXPECT_TRUE(QStringList({"", "Conectando...", "Conectado", "Enviando mensagem...", "Desconectando...",
                                 "Desconectado"})
                        .contains(t))
            << t.toStdString();
    EXPECT_FALSE(resultado.Reinicio);
}

TEST_F(BotaoEmail, SemContaDizQueNaoEstaConfigurado)
{
    QFile ini(Pasta.filePath("TAVOR_CLIENTE.INI"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[CLIENTE]\r\nBANCO=banco.fdb\r\n");
    ini.close();
    TRespostasComentario respostas({QString("não deve ser pedido")});
    const TResultado resultado = PressionaEmail(respostas);
    EXPECT_FALSE(resultado.Escapou);
    EXPECT_EQ(respostas.Perguntas, 0);
    ASSERT_EQ(Sistema->Informacoes.size(), 1);
    EXPECT_TRUE(Sistema->Informacoes[0].contains("não está configurado")) << Sistema->Informacoes[0].toStdString();
    EXPECT_TRUE(Sistema->Informacoes[0].contains("EMAIL_SUPORTE"));
    EXPECT_FALSE(QDir(Temp()).exists());
}

TEST_F(BotaoEmail, CancelarNaoEnviaNada)
{
    TServidor servidor(TModo::StartTLS);
    ASSERT_TRUE(servidor.Ativo()) << servidor.Erro().toStdString();
    EscreveConta(servidor.Porta());
    TRespostasComentario respostas({std::nullopt});
    const TResultado resultado = PressionaEmail(respostas);
    EXPECT_FALSE(resultado.Escapou);
    EXPECT_EQ(resultado.Resposta, 1);
    EXPECT_EQ(respostas.Perguntas, 1);
    EXPECT_TRUE(Sistema->Informacoes.isEmpty());
    EXPECT_TRUE(ArquivosEm(Temp()).isEmpty());
    EXPECT_TRUE(servidor.Mensagens().isEmpty());
    EXPECT_TRUE(servidor.Autenticacoes().isEmpty());
}

TEST_F(BotaoEmail, FalhasMostramOErroNaoDeixamArquivosENaoReiniciam)
{
    struct Caso
    {
        const char* nome;
        std::optional<TModo> modo; // none: nothing listens
        QString senha;
        QString ca;
        QStringList trechos;        // in the error shown
        QString autenticacao;       // what the server saw of the login
    };
    const TCertificados& cert = Certificados();
    const Caso casos[] = {
        {"servidor fora do ar", std::nullopt, Senha, cert.CA, {"Couldn't connect to server"}, ""},
        {"senha errada", TModo::StartTLS, "outra-senha", cert.CA, {"Login denied"},
         "LOGIN " + Usuario + " recusado tls"},
        // The password is never sent without TLS: the send stops first.
        {"servidor sem STARTTLS", TModo::SemTLS, Senha, cert.CA, {"Requested SSL level failed", "STARTTLS"}, ""},
        {"certificado nao confiavel", TModo::StartTLS, Senha, cert.CANaoConfiavel,
         {"SSL peer certificate", "local issuer"}, ""},
        {"certificado de outro nome", TModo::StartTLSOutroNome, Senha, cert.CA,
         {"SSL peer certificate", "subject name"}, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        std::optional<TServidor> servidor;
        int porta = PortaLivre();
        if (c.modo) {
            servidor.emplace(*c.modo);
            ASSERT_TRUE(servidor->Ativo()) << servidor->Erro().toStdString();
            porta = servidor->Porta();
        }
        EscreveConta(porta, c.senha, c.ca);
        {
            std::lock_guard trava(Sistema->Trava);
            Sistema->Esperas.clear();
            Sistema->Sons.clear();
            Sistema->Informacoes.clear();
        }
        TRespostasComentario respostas({QString("comentário")});
        TObservaStatus status;

        const TResultado resultado = PressionaEmail(respostas);
        // Nothing leaves the button; the failure is the status window's last text.
        EXPECT_FALSE(resultado.Escapou);
        ASSERT_FALSE(status.Textos.isEmpty());
        const QString erro = status.Textos.last();
        for (const QString& trecho : c.trechos)
            EXPECT_TRUE(erro.contains(trecho)) << status.Textos.join(" | ").toStdString();
        // Shown in the status window for five seconds, with a beep.
        {
            std::lock_guard trava(Sistema->Trava);
            EXPECT_TRUE(Sistema->Esperas.contains(5000));
            EXPECT_EQ(Sistema->Sons, QStringList{QString()});
            EXPECT_TRUE(Sistema->Informacoes.isEmpty());
        }
        // Nothing left behind, nothing sent, and the display goes on: the
        // handler drops the error, the message window still answers.
        EXPECT_TRUE(ArquivosEm(Temp()).isEmpty()) << ArquivosEm(Temp()).join(' ').toStdString();
        EXPECT_FALSE(resultado.Reinicio);
        EXPECT_EQ(resultado.Resposta, 1);
        EXPECT_TRUE(Privada.Scripts().isEmpty()) << Privada.Scripts().join(' ').toStdString();
        if (servidor) {
            EXPECT_TRUE(servidor->Mensagens().isEmpty());
            EXPECT_EQ(servidor->Autenticacoes().join('\n'), c.autenticacao);
        }
        EXPECT_TRUE(Log().contains(erro));
        EXPECT_FALSE(Log().contains(Senha));
    }
    // The words of a socket error no longer decide: a failed send is never
    // taken for a lost database connection, whatever the mail library says.
    const QString recusada = "Failed to connect to 127.0.0.1 port 25: Connection refused";
    EXPECT_EQ(TErros_E_Excecoes::Classifica(EEnvioEmail(recusada)), TCasoExcecao::Nenhum);
    EXPECT_EQ(TErros_E_Excecoes::Classifica(Exception(recusada)), TCasoExcecao::ConexaoRecusada);
}

TEST_F(BotaoEmail, AMensagemEsperaOComentarioEOEnvioEDepoisFechaSozinha)
{
    TServidor servidor(TModo::StartTLS);
    ASSERT_TRUE(servidor.Ativo()) << servidor.Erro().toStdString();
    EscreveConta(servidor.Porta());
    // The comment takes longer to write than the message's own wait.
    TRespostasComentario respostas({QString("demorei a escrever")}, 900);
    const TResultado resultado = PressionaEmail(respostas, 300);
    EXPECT_FALSE(resultado.Escapou);
    EXPECT_EQ(respostas.MensagemVisivel, QList<bool>{true}) << "the message stayed while the comment was written";
    EXPECT_EQ(servidor.Mensagens().size(), 1);
    EXPECT_EQ(resultado.Resposta, 1) << "and closed by itself after the send";
    EXPECT_TRUE(ArquivosEm(Temp()).isEmpty());
}

TEST_F(BotaoEmail, CaixaDeComentarioSemRespostaFechaSozinha)
{
    TServidor servidor(TModo::StartTLS);
    ASSERT_TRUE(servidor.Ativo()) << servidor.Erro().toStdString();
    EscreveConta(servidor.Porta());
    TRespostasComentario respostas({}, 0, false);
    // Should the box wait for good, the test ends it and says so.
    bool forcada = false;
    QTimer guarda;
    QObject::connect(&guarda, &QTimer::timeout, [&] {
        if (auto* caixa = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
            forcada = true;
            caixa->reject();
        }
    });
    guarda.start(15000);
    const TResultado resultado = PressionaEmail(respostas, 300);
    EXPECT_FALSE(forcada) << "the comment box closed by itself";
    EXPECT_EQ(respostas.Perguntas, 1);
    EXPECT_EQ(resultado.Resposta, 1);
    EXPECT_TRUE(servidor.Mensagens().isEmpty());
}
