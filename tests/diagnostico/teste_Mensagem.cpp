/*
 * Tests the message window shown by ExibeMensagem: its buttons, captions, answers, size, copy and
 * help actions, wait timer and confirmation box. Mostra installs the window and registers an
 * observer that runs once the window is open, then shows message number 7 and returns the answer.
 * The observer must press a button or let a wait expire, because the window stays open until
 * answered. The observer is cleared after each call so it never runs for a later message.
 * TSistemaInstalado records informational messages and opened addresses, which tests read after
 * the window closes.
 */
#include "comum/SistemaTeste.h"
#include "diagnostics/ufrmMensagem.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Shows a message with the window handed to p_Acao once it is open.
int Mostra(std::function<void(TFrmMensagem&)> p_Acao, int p_Tipo, const QString& p_Texto = "Texto",
           int p_Espera = 0, const QString& p_Confirmacao = QString(), const QStringList& p_Legendas = {},
           int p_BotaoPadrao = 0, const QString& p_SQL = QString())
{
    InstalaJanelaMensagens();
    DefineObservadorJanelaMensagem(std::move(p_Acao));
    const int resposta = int(ExibeMensagem(7, p_Texto, TTipoMensagem::DeValor(p_Tipo), p_Confirmacao, QString(),
                                           p_Espera, p_Legendas, TBotaoPadrao(p_BotaoPadrao), true, p_SQL));
    DefineObservadorJanelaMensagem({});
    return resposta;
}

QString Legendas(TFrmMensagem& j)
{
    QStringList legendas;
    // A button hidden in the window is written as "-", so the string always has three fields.
    for (QPushButton* b : {j.BtnOpcao1, j.BtnOpcao2, j.BtnOpcao3})
        legendas << (b->isVisibleTo(&j) ? b->text() : "-");
    return legendas.join('|');
}

} // namespace

class Mensagem : public ::testing::Test
{
protected:
    QTemporaryDir Pasta;
    TSistemaInstalado Sistema{Pasta.path()};
};

TEST_F(Mensagem, BotoesERespostasDeCadaTipo)
{
    struct Caso { int tipo; int padrao; const char* legendas; const char* botaoPadrao; int clique; int resposta; };
    // Each row gives the type, the default-button value, the expected captions, the default
    // button, the button clicked and the answer. For example, type 35 with 256 makes the second
    // button default and "&Sim" answers 6. With two buttons, type 52 with 256 makes the third
    // button default.
    const Caso casos[] = {
        {16, 0, "-|-|&Ok", "BtnOpcao3", 3, 1},
        {17, 0, "-|&Ok|&Cancelar", "BtnOpcao2", 3, 2},
        {35, 256, "&Sim|&Não|&Cancelar", "BtnOpcao2", 1, 6},
        {35, 512, "&Sim|&Não|&Cancelar", "BtnOpcao3", 2, 7},
        {35, 0, "&Sim|&Não|&Cancelar", "BtnOpcao1", 3, 2},
        {36, 0, "-|&Sim|&Não", "BtnOpcao2", 2, 6},
        {52, 256, "-|&Sim|&Não", "BtnOpcao3", 3, 7},
        {53, 0, "-|&Repetir|&Cancelar", "BtnOpcao2", 2, 4},
        {64, 0, "-|-|&Ok", "BtnOpcao3", 3, 1},
        {66, 0, "-|-|&Ok", "BtnOpcao3", 3, 1}, // no buttons of its own: answered as Ok
        {9, 0, "-|-|&Ok", "BtnOpcao3", 3, 1},
    };
    for (const Caso& c : casos) {
        QString vistas, padrao;
        bool focoNoPadrao = false;
        const int resposta = Mostra(
            [&](TFrmMensagem& j) {
                vistas = Legendas(j);
                padrao = j.BotaoPadrao() ? j.BotaoPadrao()->objectName() : "";
                focoNoPadrao = j.BotaoPadrao() && j.focusWidget() == j.BotaoPadrao();
                QPushButton* botoes[] = {j.BtnOpcao1, j.BtnOpcao2, j.BtnOpcao3};
                // The click answers from inside the observer, so Mostra returns that button's
                // answer.
                botoes[c.clique - 1]->click();
            },
            c.tipo, "Texto", 0, QString(), {}, c.padrao);
        EXPECT_EQ(vistas, c.legendas) << c.tipo;
        EXPECT_EQ(padrao, c.botaoPadrao) << c.tipo;
        // Only a default third button is given the focus.
        EXPECT_EQ(focoNoPadrao, padrao == "BtnOpcao3") << c.tipo << " " << c.padrao;
        EXPECT_EQ(resposta, c.resposta) << c.tipo;
    }
}

TEST_F(Mensagem, ConteudoDaJanela)
{
    Mostra(
        [](TFrmMensagem& j) {
            EXPECT_EQ(j.windowTitle(), "TAVOR");
            EXPECT_TRUE(j.windowFlags() & Qt::FramelessWindowHint);
            EXPECT_TRUE(j.windowFlags() & Qt::WindowStaysOnTopHint);
            EXPECT_EQ(j.LblNumeroMensagem->text(), "7");
            // CRLF in the text becomes a single line break in the memo.
            EXPECT_EQ(j.MmMensagem->toPlainText(), "linha 1\nlinha 2");
            EXPECT_TRUE(j.MmMensagem->isReadOnly());
            EXPECT_FALSE(j.PnlMensagemChkBx->isVisible());
            // Without the confirmation box the window is 22 pixels shorter than the 510 by 201 it
            // has with one.
            EXPECT_EQ(j.size(), QSize(510, 201 - 22));
            EXPECT_EQ(j.ImgMensagem->pixmap().size(), QSize(32, 32));
            EXPECT_TRUE(j.SpdBtnSQL->isVisible());
            // The window cannot be closed without an answer.
            j.close();
            j.reject();
            EXPECT_TRUE(j.isVisible());
            EXPECT_EQ(j.Resposta, -1);
            // Each copy button puts its text on the clipboard and records one informational
            // message, checked in order after the window closes.
            j.SpdBtnSQL->click();
            EXPECT_EQ(QApplication::clipboard()->text(), "SELECT 1");
            j.SpdBtnCopiarMensagem->click();
            EXPECT_EQ(QApplication::clipboard()->text(), "linha 1\nlinha 2");
            j.BtnOpcao3->click();
        },
        16, "linha 1\r\nlinha 2", 0, QString(), {}, 0, "SELECT 1");
    EXPECT_EQ(Sistema->Informacoes, (QStringList{"TAVOR: Código SQL copiado para área de transferência.",
                                                  "TAVOR: Mensagem copiada para área de transferência."}));
}

TEST_F(Mensagem, DetalhesSoParaOSuporte)
{
    // The server's words behind a Portuguese text: not on screen, but in what
    // the copy button copies and the support e-mail quotes.
    InstalaJanelaMensagens();
    TMensagem mensagem;
    mensagem.Numero = 2;
    // Texto is what the memo shows. Detalhes only joins the support text, after a blank line, with
    // CRLF turned into LF.
    mensagem.Texto = "Erro ocorrido:\r\nO servidor recusou o usuário ou a senha do banco de dados.";
    mensagem.Detalhes = "Your user name and password are not defined.\r\nCódigo do erro no Firebird: 335544472";
    mensagem.TempoEspera = 5000;
    QString memo;
    QString suporte;
    DefineObservadorJanelaMensagem([&](TFrmMensagem& j) {
        memo = j.MmMensagem->toPlainText();
        suporte = j.TextoParaSuporte();
        j.SpdBtnCopiarMensagem->click();
        j.BtnOpcao3->click();
    });
    ExibeMensagem(mensagem);
    DefineObservadorJanelaMensagem({});
    EXPECT_EQ(memo, "Erro ocorrido:\nO servidor recusou o usuário ou a senha do banco de dados.");
    const QString esperado = "Erro ocorrido:\nO servidor recusou o usuário ou a senha do banco de dados.\n\n"
                             "Your user name and password are not defined.\nCódigo do erro no Firebird: 335544472";
    EXPECT_EQ(suporte, esperado);
    EXPECT_EQ(QApplication::clipboard()->text(), esperado);
    // TextoComDetalhes keeps the CRLF endings and joins the two with a blank CRLF line.
    EXPECT_EQ(mensagem.TextoComDetalhes(), mensagem.Texto + "\r\n\r\n" + mensagem.Detalhes);
}

TEST_F(Mensagem, TempoDeEsperaRespondeOk)
{
    bool temporizador = false;
    // A 50 ms wait starts the timer, and when it fires the answer is 1, the same as for Ok.
    const int resposta = Mostra([&](TFrmMensagem& j) { temporizador = j.TmrTempoEspera->isActive(); }, 16, "x", 50);
    EXPECT_TRUE(temporizador);
    EXPECT_EQ(resposta, 1);
    // Without a wait time nothing closes the window by itself.
    Mostra(
        [](TFrmMensagem& j) {
            EXPECT_FALSE(j.TmrTempoEspera->isActive());
            // Clicks only after 200 ms and first checks that the window is still open, which shows
            // that nothing closed it in between.
            QTimer::singleShot(200, &j, [&j] {
                EXPECT_TRUE(j.isVisible());
                j.BtnOpcao3->click();
            });
        },
        64, "x", 0);
}

TEST_F(Mensagem, EnterRespondeOk)
{
    const int resposta = Mostra(
        [](TFrmMensagem& j) {
            j.MmMensagem->setFocus();
            // Return pressed in the read-only memo still answers Ok.
            QTest::keyClick(j.MmMensagem, Qt::Key_Return);
        },
        48);
    EXPECT_EQ(resposta, 1);
}

TEST_F(Mensagem, ConfirmacaoLiberaOsBotoesEResponde10)
{
    const int resposta = Mostra(
        [](TFrmMensagem& j) {
            EXPECT_TRUE(j.ChkBxConfirmacao->isVisible());
            EXPECT_EQ(j.ChkBxConfirmacao->text(), "Não mostrar de novo");
            EXPECT_EQ(j.size(), QSize(510, 201));
            // Until the box is ticked, "Sim" stays disabled while "Não" can be pressed. Confirming
            // and pressing Sim answers 10.
            EXPECT_FALSE(j.BtnOpcao2->isEnabled()); // Sim
            EXPECT_TRUE(j.BtnOpcao3->isEnabled());  // Não
            j.ChkBxConfirmacao->click();
            EXPECT_TRUE(j.BtnOpcao2->isEnabled());
            j.BtnOpcao2->click();
        },
        36, "Confirma?", 0, "Não mostrar de novo");
    EXPECT_EQ(resposta, 10);
}

TEST_F(Mensagem, LegendasSubstituemOsDoisBotoes)
{
    QString vistas;
    // Two captions replace the texts of the second and third buttons, each with "&" added in
    // front. A single caption is ignored and the type's own captions stay.
    Mostra([&](TFrmMensagem& j) { vistas = Legendas(j); j.BtnOpcao3->click(); }, 33, "x", 0, QString(),
           {"Gravar", "Descartar"});
    EXPECT_EQ(vistas, "-|&Gravar|&Descartar");
    Mostra([&](TFrmMensagem& j) { vistas = Legendas(j); j.BtnOpcao3->click(); }, 33, "x", 0, QString(), {"Só uma"});
    EXPECT_EQ(vistas, "-|&Ok|&Cancelar");
}

TEST_F(Mensagem, TextoLongoCresceAte700)
{
    QStringList linhas;
    for (int i = 0; i < 10000; ++i)
        linhas << "linha " + QString::number(i);
    int altura = 0;
    // Ten thousand lines cap the height at 700 minus the same 22. Six lines give 32 pixels more
    // than the 179 of a short message.
    Mostra([&](TFrmMensagem& j) { altura = j.height(); j.BtnOpcao3->click(); }, 16, linhas.join("\r\n"));
    EXPECT_EQ(altura, 700 - 22);
    Mostra([&](TFrmMensagem& j) { altura = j.height(); j.BtnOpcao3->click(); }, 16, "1\r\n2\r\n3\r\n4\r\n5\r\n6");
    EXPECT_EQ(altura, 201 + 2 * 16 - 22);
    // CR, LF and NUL in any mix do not break the window.
    QString estranho = QString("a\rb\nc") + QChar(0) + "d";
    QString mostrado;
    // A lone CR and a lone LF each become a line break and the NUL is dropped, giving "a\nb\ncd".
    Mostra([&](TFrmMensagem& j) { mostrado = j.MmMensagem->toPlainText(); j.BtnOpcao3->click(); }, 16, estranho);
    EXPECT_EQ(mostrado, "a\nb\ncd");
}

TEST_F(Mensagem, PaginaDeAjuda)
{
    // With no TAVOR_CLIENTE.INI in the folder, the help button only reports the missing file and
    // opens no address.
    Mostra([](TFrmMensagem& j) { j.SpdBtnAjuda->click(); j.BtnOpcao3->click(); }, 16);
    EXPECT_EQ(Sistema->Informacoes, QStringList{"TAVOR: Não foi possível localizar o arquivo TAVOR_CLIENTE.INI"});
    EXPECT_TRUE(Sistema->Enderecos.isEmpty());

    // Without AJUDA the built-in site; either way the page name is added once.
    const struct
    {
        const char* Ajuda;
        const char* Endereco;
    } casos[] = {
        {"", "https://ajuda.tavor.local/mensagem7.htm"},
        {"https://ajuda.cartorio.test/base", "https://ajuda.cartorio.test/base/mensagem7.htm"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Ajuda);
        QFile ini(Pasta.filePath("TAVOR_CLIENTE.INI"));
        ini.open(QIODevice::WriteOnly);
        // An empty AJUDA gives the built-in site. Otherwise the value is the base, and
        // "/mensagem7.htm" is appended, with 7 taken from Mostra's message number.
        ini.write(QByteArray("[PARÂMETROS]\r\nAJUDA=") + caso.Ajuda + "\r\n");
        ini.close();
        Sistema->Enderecos.clear();
        Mostra([](TFrmMensagem& j) { j.SpdBtnAjuda->click(); j.BtnOpcao3->click(); }, 16);
        ASSERT_EQ(Sistema->Enderecos.size(), 1);
        EXPECT_EQ(Sistema->Enderecos.front().toString(), caso.Endereco);
    }
}

TEST_F(Mensagem, EsperaVenceEmQualquerConjuntoDeBotoes)
{
    // Nobody answers: the third button gives the answer of nobody there.
    struct Caso { int tipo; int resposta; };
    // On timeout the answer is the third button's: 1 where it is Ok, 2 where it is Cancelar, and 7
    // where it is Não.
    const Caso casos[] = {{16, 1}, {17, 2}, {35, 2}, {36, 7}, {53, 2}, {64, 1}};
    for (const Caso& c : casos) {
        QElapsedTimer relogio;
        relogio.start();
        EXPECT_EQ(Mostra([](TFrmMensagem&) {}, c.tipo, "Texto", 150), c.resposta) << c.tipo;
        // 140 rather than 150 leaves room for timer granularity.
        EXPECT_GE(relogio.elapsed(), 140) << c.tipo;
    }
}

TEST(RelatorJanela, EsperaPadraoEMaxima)
{
    struct Caso { int padrao; int maxima; int pedida; int mostrada; };
    const Caso casos[] = {
        {0, 0, 0, 0},          // the window as the other programs use it: waits for a click
        {0, 0, 3000, 3000},
        {8000, 0, 0, 8000},    // unattended: a message without a wait gets one
        {8000, 0, -5, 8000},
        {8000, 0, 3000, 3000}, // its own wait is kept
        {8000, 500, 0, 500},   // shortened for tests
        {8000, 500, 3000, 500},
        {8000, 500, 200, 200},
    };
    for (const Caso& c : casos) {
        TMensagem mensagem;
        mensagem.TempoEspera = c.pedida;
        mensagem.Tipo = TIconeMensagem::Pergunta | TBotoesMensagem::SimNao;
        // A wait of zero or less takes the default, and a nonzero maximum then caps the result. So
        // 3000 with maximum 500 becomes 500, while 200 stays 200.
        EXPECT_EQ(TRelatorJanelaMensagem(c.padrao, c.maxima).ComoSeraMostrada(mensagem).TempoEspera, c.mostrada)
            << c.padrao << " " << c.maxima << " " << c.pedida;
    }
}
