#include "comum/AmbienteDados.h"

class ServidorLoopback : public AmbienteDados
{
protected:
    void SetUp() override
    {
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
    EXPECT_EQ(gv_BancoDados, local);
    BancoTeste::TConexao(local, BancoTeste::SenhaServidor())
        .Executa("INSERT INTO ATEND_TERMINAL (CODATEND_TERM, NOME_TERM, LOCAL_ATEND) VALUES (1, 'M1', 'Recepção')");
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
    Conecta(BancoTeste::Servidor(), BancoTeste::CriaBancoServidor("senha_errada.fdb"), "nao-e-esta");
    EXPECT_FALSE(Conectado);
    const auto mensagens = MensagensRecebidas();
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0].Numero, 2);
    EXPECT_FALSE(mensagens[0].Texto.contains("nao-e-esta")); // the password is never shown
}
