// Every call on an attachment has a deadline: past it the call is cancelled
// from outside and the attachment counts as lost, so that a statement never
// waits for good, neither on a lock nor on a network that went silent.
#include "comum/BancoTeste.h"
#include "comum/RelayTcp.h"
#include "data/untSQLConnection.h"
#include "platform/TrabalhoAParte.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

QStringList Parametros(const QString& p_Banco, const QString& p_Senha = QString())
{
    return {"Database=" + p_Banco, "User_Name=SYSDBA",
            "Password=" + (p_Senha.isEmpty() ? QString("pondlight") : p_Senha), "ServerCharSet=ISO8859_1"};
}

// Runs p_Chamada; the error it raised, if any, and how long it took.
struct TDesfecho
{
    std::optional<EDatabaseError> Erro;
    qint64 Ms = 0;
};
TDesfecho Mede(const std::function<void()>& p_Chamada)
{
    TDesfecho desfecho;
    QElapsedTimer relogio;
    relogio.start();
    try {
        p_Chamada();
    } catch (const EDatabaseError& e) {
        desfecho.Erro = e;
    }
    desfecho.Ms = relogio.elapsed();
    return desfecho;
}

// A fault that must not outlast the test: undone after p_Ms, so that a call
// that nothing cancels returns late instead of hanging the test.
class TDesfazDepois
{
public:
    TDesfazDepois(int p_Ms, std::function<void()> p_Desfaz)
        : FFim(std::async(std::launch::async, [this, p_Ms, p_Desfaz] {
              if (FCancelado.get_future().wait_for(std::chrono::milliseconds(p_Ms)) == std::future_status::timeout)
                  p_Desfaz();
          }))
    {
    }
    ~TDesfazDepois()
    {
        FCancelado.set_value();
        FFim.wait();
    }

private:
    std::promise<void> FCancelado;
    std::future<void> FFim;
};

void EsperaPerdaNoPrazo(const TDesfecho& p_Desfecho, int p_PrazoMs)
{
    ASSERT_TRUE(p_Desfecho.Erro.has_value()) << "the call returned after " << p_Desfecho.Ms << " ms";
    EXPECT_TRUE(p_Desfecho.Erro->ConexaoPerdida()) << p_Desfecho.Erro->Message().toStdString();
    EXPECT_TRUE(p_Desfecho.Erro->Message().contains("Sem resposta do banco de dados"))
        << p_Desfecho.Erro->Message().toStdString();
    EXPECT_GE(p_Desfecho.Ms, p_PrazoMs - 50);
    // The deadline, the grace and a loaded machine.
    EXPECT_LT(p_Desfecho.Ms, p_PrazoMs + 4000);
}

} // namespace

TEST(PrazoComandos, EscritaPresaNumaTravaEhCanceladaEReanexa)
{
    QTemporaryDir pasta;
    const QString banco = BancoTeste::CriaBanco(pasta.path());
    BancoTeste::TConexao(banco).Executa(
        "INSERT INTO ATEND_TERMINAL (CODATEND_TERM, NOME_TERM, LOCAL_ATEND) VALUES (1, 'M1', 'Mesa')");
    // Another attachment holds the row: a waiting write waits for its end.
    TSQLConnection dono;
    dono.Params = Parametros(banco);
    TTransacaoEscrita trava(dono);
    trava.Executa("UPDATE ATEND_TERMINAL SET LOCAL_ATEND = 'Dono' WHERE CODATEND_TERM = 1");

    TSQLConnection atrasada;
    atrasada.Params = Parametros(banco);
    atrasada.Prazo = 700ms;
    ASSERT_EQ(atrasada.Consulta("SELECT COUNT(*) FROM ATEND_TERMINAL").Linhas.size(), 1u);
    TDesfecho desfecho;
    {
        TDesfazDepois desfaz(8000, [&] { trava.Desfaz(); });
        desfecho = Mede([&] {
            atrasada.ExecutaEmTransacao({"UPDATE ATEND_TERMINAL SET LOCAL_ATEND = 'Outra' WHERE CODATEND_TERM = 1"});
        });
    }
    EsperaPerdaNoPrazo(desfecho, 700);
    EXPECT_FALSE(atrasada.Connected()) << "the late attachment is let go";
    trava.Desfaz();
    // The next call attaches again and is not cancelled.
    const TResultado linhas = atrasada.Consulta("SELECT LOCAL_ATEND FROM ATEND_TERMINAL");
    ASSERT_EQ(linhas.Linhas.size(), 1u);
    EXPECT_EQ(linhas.Linhas[0][0].toString(), "Mesa");
}

TEST(PrazoComandos, ServidorMudoNaoPrendeAConexao)
{
    // Takes the connection (the system's backlog does) and never answers.
    QTcpServer mudo;
    ASSERT_TRUE(mudo.listen(QHostAddress::LocalHost, 0));
    TSQLConnection conexao;
    conexao.Params = Parametros("127.0.0.1/" + QString::number(mudo.serverPort()) + ":/tmp/nenhum.fdb");
    conexao.Prazo = 700ms;
    EsperaPerdaNoPrazo(Mede([&] { conexao.Open(); }), 700);
    EXPECT_FALSE(conexao.Connected());
}

TEST(PrazoComandosServidor, RedeSilenciosaViraConexaoPerdida)
{
    if (!BancoTeste::ServidorDisponivel())
        GTEST_SKIP() << "The private Firebird server was not started (run the test script).";
    const QString caminho = BancoTeste::CriaBancoServidor("prazo.fdb");
    TRelay relay;
    ASSERT_TRUE(relay.Inicia());
    TSQLConnection conexao;
    conexao.Params = Parametros(relay.Servidor() + ":" + caminho, BancoTeste::SenhaServidor());
    conexao.Prazo = 1000ms;
    const QString consulta = "SELECT COUNT(*) FROM RDB$DATABASE";
    ASSERT_EQ(conexao.Consulta(consulta).Linhas.size(), 1u);

    // The open connection hears nothing any more; no reset comes.
    ASSERT_TRUE(relay.Silencia());
    TDesfecho desfecho;
    {
        TDesfazDepois desfaz(20000, [&] { relay.LiberaSilenciadas(); });
        desfecho = Mede([&] { conexao.Consulta(consulta); });
    }
    EsperaPerdaNoPrazo(desfecho, 1000);
    // A new connection gets through the same relay.
    const TDesfecho depois = Mede([&] { EXPECT_EQ(conexao.Consulta(consulta).Linhas.size(), 1u); });
    EXPECT_FALSE(depois.Erro.has_value()) << depois.Erro->Message().toStdString();
}

// A detach through the relay lasts about as long as a deadline of a few
// milliseconds: its cancel comes before, during and just after the detach
// that frees the attachment, on this thread (Close) and on a thread apart
// (FechaAParte). A cancel of an attachment already freed would end the
// process; the cancels break nothing for the attachments that come next.
TEST(PrazoComandosServidor, DesanexarContraUmPrazoDeMilissegundos)
{
    if (!BancoTeste::ServidorDisponivel())
        GTEST_SKIP() << "The private Firebird server was not started (run the test script).";
    const QString caminho = BancoTeste::CriaBancoServidor("prazo_desanexa.fdb");
    TRelay relay;
    ASSERT_TRUE(relay.Inicia());
    const QStringList parametros = Parametros(relay.Servidor() + ":" + caminho, BancoTeste::SenhaServidor());
    constexpr int Rodadas = 120;
    int alemDoPrazo = 0; // detaches that lasted past their deadline: the cancel came during or after them
    for (int i = 0; i < Rodadas; ++i) {
        auto conexao = std::make_unique<TSQLConnection>();
        conexao->Params = parametros;
        conexao->Prazo = 5000ms;
        ASSERT_NO_THROW(conexao->Open()) << "round " << i;
        // From 1 to 6 ms: before, about and after the detach's round trip.
        conexao->Prazo = std::chrono::milliseconds(1 + i % 6);
        if (i % 2 == 0) {
            QElapsedTimer relogio;
            relogio.start();
            conexao->Close();
            if (relogio.elapsed() >= conexao->Prazo.count())
                ++alemDoPrazo;
            EXPECT_FALSE(conexao->Connected());
        } else {
            conexao->FechaAParte();
        }
    }
    EXPECT_TRUE(EsperaTrabalhoAParte(20000)) << "a detach apart never ended";
    EXPECT_GT(alemDoPrazo, 0) << "no detach lasted as long as its deadline: the cancels never met one";
    // The server and the relay still take a new attachment and answer it.
    TSQLConnection depois;
    depois.Params = parametros;
    depois.Prazo = 5000ms;
    const TDesfecho desfecho = Mede([&] { EXPECT_EQ(depois.Consulta("SELECT 1 FROM RDB$DATABASE").Linhas.size(), 1u); });
    EXPECT_FALSE(desfecho.Erro.has_value()) << desfecho.Erro->Message().toStdString();
}
