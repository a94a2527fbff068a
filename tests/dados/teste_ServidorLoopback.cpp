/*
 * Runs the connection path against the private Firebird server over the network, and skips every
 * test when that server is not running. It checks that a connection by server and path reads data
 * and reaches the server methods. It also checks how the server's real refusals reach the screen,
 * the message details and the log, never exposing the password.
 */
#include "comum/AmbienteDados.h"
#include "diagnostics/untFalhaBanco.h"

#include <QFileInfo>
#include <QTcpServer>

#include <ibase.h>
#include <iberror.h>

class ServidorLoopback : public AmbienteDados
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp ends it before the base SetUp runs, and the test body is skipped.
        if (!BancoTeste::ServidorDisponivel())
            GTEST_SKIP() << "The private Firebird server was not started (run the test script).";
        AmbienteDados::SetUp();
    }
};

TEST_F(ServidorLoopback, ConsultaPeloServidor)
{
    const QString caminho = BancoTeste::CriaBancoServidor("loopback.fdb");
    const QString local = BancoTeste::Servidor() + ":" + caminho;
    Conecta(BancoTeste::Servidor(), caminho, BancoTeste::SenhaServidor());
    ASSERT_TRUE(Conectado);
    // The global database name is the server, a colon and the path.
    EXPECT_EQ(gv_BancoDados, local);
    BancoTeste::TConexao(local, BancoTeste::SenhaServidor())
        .Executa("INSERT INTO ATEND_TERMINAL (CODATEND_TERM, NOME_TERM, LOCAL_ATEND) VALUES (1, 'M1', 'Recepção')");
    // A row written through a separate attachment is read back through the client with its
    // accented text intact.
    auto dados = DMClient->GetClientDataSet(nullptr, "SELECT LOCAL_ATEND FROM ATEND_TERMINAL", "", "", false, false);
    ASSERT_NE(dados, nullptr);
    EXPECT_EQ(dados->FieldByName("LOCAL_ATEND").AsString(), "Recepção");

    // The server methods through their proxies, each on a connection of its own.
    EXPECT_EQ(DMClient->RetornaGenerator("GEN_ATEND_SENHA", 1), 1);
    EXPECT_TRUE(DMClient->GravaConfiguracao("PC1", "A", "B", "C"));
    EXPECT_EQ(DMClient->RetornaConteudoConfiguracao("PC1", "A", "B"), "C");
    EXPECT_EQ(DMClient->RetornaData_Servidor(true), QDate::currentDate());
    EXPECT_TRUE(DMClient->SinalizaSemaforo("F", "PC1", "CAIXA", "N"));
}

TEST_F(ServidorLoopback, SenhaErradaMostraMensagem2)
{
    // A wrong password shows message number 2, without the password anywhere in its text.
    Conecta(BancoTeste::Servidor(), BancoTeste::CriaBancoServidor("senha_errada.fdb"), "nao-e-esta");
    EXPECT_FALSE(Conectado);
    const auto mensagens = MensagensRecebidas();
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0].Numero, 2);
    EXPECT_FALSE(mensagens[0].Texto.contains("nao-e-esta")); // the password is never shown
}

// The real server's refusals as the waiting room reads them: the reason in
// Portuguese on screen, the server's own words and code in the message's
// details and in the log, never its English on screen.
TEST_F(ServidorLoopback, RecusasDoServidorEmPortuguesComOTextoDoServidorNoLog)
{
    // A port nothing listens on (taken, then let go).
    QTcpServer livre;
    // Listening on port 0 takes a free port. Closing it leaves a port on which nothing answers.
    ASSERT_TRUE(livre.listen(QHostAddress::LocalHost));
    const QString portaFechada = "127.0.0.1/" + QString::number(livre.serverPort());
    livre.close();
    const QString senhaErrada = BancoTeste::CriaBancoServidor("recusa_senha.fdb");
    // In the folder the server serves, but not there.
    const QString ausente = QFileInfo(senhaErrada).absolutePath() + "/nao_existe.fdb";
    const struct
    {
        const char* Caso;
        QString Servidor;
        QString Banco;
        QString Senha;
        TMotivoFalhaBanco Motivo;
        long Codigo;
        const char* TextoDoServidor;
    } casos[] = {
        {"wrong password", BancoTeste::Servidor(), senhaErrada, "nao-e-esta",
         TMotivoFalhaBanco::SenhaRecusada, isc_login, "Your user name and password are not defined"},
        {"missing database", BancoTeste::Servidor(), ausente, BancoTeste::SenhaServidor(),
         TMotivoFalhaBanco::BancoNaoEncontrado, isc_io_error, "I/O error during \"open\" operation"},
        {"nothing listening", portaFechada, "/nao/existe/ROZERERO.FDB", BancoTeste::SenhaServidor(),
         TMotivoFalhaBanco::ServidorInacessivel, isc_network_error, "Unable to complete network request"},
    };
    for (const auto& caso : casos) {
        // Clearing the captured messages before each case makes the count of 1 refer to that case
        // alone.
        Relator->Limpa();
        Conecta(caso.Servidor, caso.Banco, caso.Senha);
        EXPECT_FALSE(Conectado) << caso.Caso;
        const auto mensagens = MensagensRecebidas();
        ASSERT_EQ(mensagens.size(), 1u) << caso.Caso;
        const TMensagem& mensagem = mensagens.front();
        EXPECT_EQ(mensagem.Numero, 2) << caso.Caso;
        // The screen text ends with "Erro ocorrido:\r\n" and the Portuguese reason. The server's
        // English stays out of it and goes to the details.
        EXPECT_TRUE(mensagem.Texto.endsWith("Erro ocorrido:\r\n" + TextoMotivoFalha(caso.Motivo)))
            << caso.Caso << ": " << mensagem.Texto.toStdString();
        EXPECT_FALSE(mensagem.Texto.contains(caso.TextoDoServidor)) << caso.Caso;
        EXPECT_TRUE(mensagem.Detalhes.contains(caso.TextoDoServidor)) << caso.Caso << ": " << mensagem.Detalhes.toStdString();
        const QString codigo = "Código do erro no Firebird: " + QString::number(caso.Codigo);
        EXPECT_TRUE(mensagem.Detalhes.endsWith(codigo)) << caso.Caso << ": " << mensagem.Detalhes.toStdString();
        const QString log = Log();
        // The log line is indented by two spaces and names the database, followed by a colon,
        // "\r\n" and the server's own text.
        EXPECT_TRUE(log.contains("  Não foi possível conectar ao banco de dados " + gv_BancoDados + ":\r\n"
                                 + caso.TextoDoServidor))
            << caso.Caso << ": " << log.toStdString();
        EXPECT_TRUE(log.contains(codigo)) << caso.Caso;
        // The password is never shown nor logged.
        EXPECT_FALSE(mensagem.TextoComDetalhes().contains(caso.Senha)) << caso.Caso;
        EXPECT_FALSE(log.contains(caso.Senha)) << caso.Caso;
    }
}
