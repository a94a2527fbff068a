// The real display on a private X screen (sob_xvfb.sh) whose start fails: a
// server that is down, a password the server refuses. Pictures of the whole
// screen, taken while the start fails and its message closes by itself, show
// the display covering the screen, its footer empty (no text the office did
// not write) and a line over the ticket's place, with the message over it.
#include "comum/BancoTeste.h"
#include "comum/PastaScriptsTeste.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <iostream>

namespace {

// The message's wait in these runs: the pictures are taken while it shows.
constexpr int EsperaMensagemMs = 12000;
constexpr int Fotos = 8;
constexpr int IntervaloFotosMs = 300;

QImage Tela()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

bool Preto(QRgb p_Pixel)
{
    return (p_Pixel & 0xFFFFFF) == 0;
}

// Pixels of a region that are pure black (the X screen's own background).
double FracaoPreta(const QImage& p_Imagem, const QRect& p_Regiao)
{
    qint64 pretos = 0, todos = 0;
    for (int y = p_Regiao.top(); y <= p_Regiao.bottom(); y += 3)
        for (int x = p_Regiao.left(); x <= p_Regiao.right(); x += 3, ++todos)
            pretos += Preto(p_Imagem.pixel(x, y));
    return todos ? double(pretos) / double(todos) : 1.0;
}

// The screen is covered by the display: no black corner, no black part.
std::string Cobertura(const QImage& p_Imagem)
{
    const QRect tela = p_Imagem.rect();
    for (const QPoint canto : {tela.topLeft(), tela.topRight(), tela.bottomLeft(), tela.bottomRight()})
        if (Preto(p_Imagem.pixel(canto)))
            return "black corner at " + std::to_string(canto.x()) + "," + std::to_string(canto.y());
    // Outside the design's 800 × 600 box, and everywhere.
    if (FracaoPreta(p_Imagem, QRect(800, 0, tela.width() - 800, tela.height())) > 0.05)
        return "black right of the design's width";
    if (FracaoPreta(p_Imagem, tela) > 0.05)
        return "black over " + std::to_string(int(100 * FracaoPreta(p_Imagem, tela))) + "% of the screen";
    return "";
}

// The footer's strip at the bottom holds one colour, and not the X screen's
// black: no text scrolls there, and nothing is left unpainted.
std::string RodapeVazio(const QImage& p_Imagem)
{
    const int altura = p_Imagem.height();
    const QRgb fundo = p_Imagem.pixel(p_Imagem.width() / 2, altura - 10);
    if (Preto(fundo))
        return "footer black";
    for (int y = altura - 18; y <= altura - 5; ++y)
        for (int x = 20; x < p_Imagem.width() - 20; ++x)
            if ((p_Imagem.pixel(x, y) ^ fundo) & 0xFFFFFF)
                return "footer pixel " + std::to_string(x) + "," + std::to_string(y) + " differs";
    return "";
}

// White text over the ticket's blue, left of where the message window stands.
bool LinhaNoLugarDaSenha(const QImage& p_Imagem)
{
    const int l = p_Imagem.width(), a = p_Imagem.height();
    const QRect regiao(l / 50, a / 5, l * 29 / 100, a * 3 / 10);
    int brancos = 0, azuis = 0, todos = 0;
    for (int y = regiao.top(); y <= regiao.bottom(); ++y)
        for (int x = regiao.left(); x <= regiao.right(); ++x, ++todos) {
            const QRgb p = p_Imagem.pixel(x, y) & 0xFFFFFF;
            brancos += p == 0xFFFFFF;
            azuis += p == 0x195AB4;
        }
    return brancos > 50 && azuis > todos / 2;
}

// The message window's blue frame in the middle of the screen.
bool MensagemNaTela(const QImage& p_Imagem)
{
    const QRect meio(p_Imagem.width() / 4, p_Imagem.height() / 4, p_Imagem.width() / 2, p_Imagem.height() / 2);
    int quadro = 0;
    for (int y = meio.top(); y <= meio.bottom(); y += 2)
        for (int x = meio.left(); x <= meio.right(); x += 2)
            quadro += (p_Imagem.pixel(x, y) & 0xFFFFFF) == 0x1373A9;
    return quadro > 200;
}

// A port on which nothing listens.
int PortaLivre()
{
    QTcpServer servidor;
    servidor.listen(QHostAddress::LocalHost, 0);
    return servidor.serverPort();
}

struct TCasoTela
{
    const char* Nome;
    bool PrecisaDoServidor;
    // Writes the connection file into the display's folder.
    std::function<void(const QString&)> Conecta;
};

const TCasoTela Casos[] = {
    {"server down at start", false,
     [](const QString& p_Pasta) {
         BancoTeste::EscreveConexao(p_Pasta, "127.0.0.1/" + QString::number(PortaLivre()), "/srv/tavor/ROZERERO.FDB");
     }},
    {"password refused", true,
     [](const QString& p_Pasta) {
         const QString banco = BancoTeste::CriaBancoServidor("senha_recusada.fdb");
         BancoTeste::EscreveConexao(p_Pasta, BancoTeste::Servidor(), banco, "naoeestaasenha");
     }},
};

void ExecutaCaso(const TCasoTela& p_Caso)
{
    SCOPED_TRACE(p_Caso.Nome);
    TPastaScripts privada;
    QTemporaryDir pasta;
    const QString programa = BancoTeste::InstalaPrograma(pasta.path(), "tavor_monitor_senha");
    p_Caso.Conecta(pasta.path());
    // The office's footer message, which a failed start never reads.
    QFile ajustes(pasta.filePath("ROZERERO.ini"));
    ASSERT_TRUE(ajustes.open(QIODevice::WriteOnly));
    ajustes.write("[MONITOR]\r\nMENSAGEM_RODAPE=Bem-vindo ao cartório\r\n");
    ajustes.close();
    QProcessEnvironment ambiente = BancoTeste::AmbientePrograma();
    ambiente.insert("QT_QPA_PLATFORM", "xcb");
    ambiente.insert("TAVOR_ESPERA_MENSAGEM_MS", QString::number(EsperaMensagemMs));
    // The copy the restart starts comes at once, and is ended by the test.
    ambiente.insert("TAVOR_ESPERA_REINICIO_MS", "0");
    QProcess exibicao;
    exibicao.setProcessEnvironment(ambiente);
    exibicao.setWorkingDirectory(pasta.path());
    exibicao.start(programa, {});
    ASSERT_TRUE(exibicao.waitForStarted(10000));

    // From the window's first frame on, while the failed start is told.
    QElapsedTimer relogio;
    relogio.start();
    QImage foto;
    while (relogio.elapsed() < 20000) {
        foto = Tela();
        if (FracaoPreta(foto, foto.rect()) < 0.5)
            break;
        QTest::qWait(50);
    }
    const QString capturas = qEnvironmentVariable("TAVOR_CAPTURAS_DIR");
    int comLinha = 0, comMensagem = 0;
    for (int i = 0; i < Fotos; ++i) {
        if (i > 0) {
            QTest::qWait(IntervaloFotosMs);
            foto = Tela();
        }
        if (!capturas.isEmpty())
            foto.save(QDir(capturas).filePath(QString(p_Caso.Nome).replace(' ', '_') + "_" + QString::number(i)
                                              + ".png"));
        EXPECT_EQ(Cobertura(foto), "") << "picture " << i;
        EXPECT_EQ(RodapeVazio(foto), "") << "picture " << i;
        comLinha += LinhaNoLugarDaSenha(foto);
        comMensagem += MensagemNaTela(foto);
    }
    EXPECT_EQ(comLinha, Fotos) << "the state's line over the ticket's place";
    EXPECT_GT(comMensagem, 0) << "the start's failure told over the screen";
    // The message closes by itself and the display restarts for its next attempt.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            QFile log(pasta.filePath("LOG/Log_" + QDate::currentDate().toString("ddMMyyyy") + ".txt"));
            return log.open(QIODevice::ReadOnly)
                   && QString::fromLatin1(log.readAll()).contains("Falha ao iniciar a exibição das senhas: ");
        },
        EsperaMensagemMs + 10000));
    for (int volta = 0; volta < 50; ++volta) {
        const QList<qint64> copias = BancoTeste::ProcessosDe(programa);
        if (copias.isEmpty() && exibicao.state() == QProcess::NotRunning && volta > 10)
            break;
        for (qint64 id : copias)
            ::kill(pid_t(id), SIGKILL);
        QTest::qWait(200);
    }
    exibicao.waitForFinished(3000);
}

} // namespace

TEST(TelaDeEstado, PartidaQueFalhaCobreATelaSemTextoDeDesenho)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "Needs an X screen (run through sob_xvfb.sh).";
    for (const TCasoTela& caso : Casos) {
        if (caso.PrecisaDoServidor && !BancoTeste::ServidorDisponivel()) {
            std::cout << "[ SKIPPED  ] " << caso.Nome << ": the private Firebird server was not started\n";
            continue;
        }
        ExecutaCaso(caso);
    }
}
