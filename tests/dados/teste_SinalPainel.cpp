// The screen's heartbeat on a real database: one row per screen, written at
// start and at each change, kept across a restart, a failure told once per
// outage, and a database without the table left alone after one log line.
#include "comum/AmbienteDados.h"
#include "comum/RelayTcp.h"
#include "data/untPrazoComandos.h"
#include "data/untSinalPainel.h"

#include <QElapsedTimer>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// One screen of the machine, in its own folder.
TIdentidadePainel Tela(const QString& p_Nome, const QString& p_Pasta)
{
    return {p_Nome, "painel-01", p_Pasta, "00-11-22-33-44-55 : painel-01", "1.2.3.4", QSize(1920, 1080)};
}

} // namespace

class SinalPainel : public AmbienteConectado
{
protected:
    std::unique_ptr<TSinalPainel> Bate(const TIdentidadePainel& p_Tela)
    {
        // A period far longer than any test: only the start and the changes beat.
        auto sinal = std::make_unique<TSinalPainel>(DMServer->SQLConnectionServer.Params, p_Tela,
                                                    TTemposSinalPainel{1h, 5s});
        sinal->Inicia();
        return sinal;
    }

    // The row of the screen in p_Pasta: name, state, last call, version, width.
    QStringList Linha(const QString& p_Pasta)
    {
        const TResultado r = Conexao->Consulta(
            "SELECT NOME_PAINEL, ESTADO, ULTIMA_CHAMADA, VERSAO, LARGURA_TELA FROM ATEND_PAINEL WHERE PASTA_PAINEL = '"
            + p_Pasta + "'");
        if (r.Linhas.empty())
            return {};
        QStringList linha;
        for (const QVariant& valor : r.Linhas.front())
            linha << valor.toString().trimmed();
        return linha;
    }

    qint64 Linhas() { return Conexao->Consulta("SELECT COUNT(*) FROM ATEND_PAINEL").Linhas.at(0).at(0).toLongLong(); }

    bool AguardaLinha(const QString& p_Pasta, const QStringList& p_Esperada)
    {
        return QTest::qWaitFor([&] { return Linha(p_Pasta) == p_Esperada; }, 20000);
    }
};

TEST_F(SinalPainel, UmaLinhaPorTelaComEstadoEChamada)
{
    auto terreo = Bate(Tela("Térreo", "/srv/painel1/"));
    auto andar = Bate(Tela("2º andar", "/srv/painel2/"));
    EXPECT_TRUE(AguardaLinha("/srv/painel1/", {"Térreo", "EXIBINDO", "", "1.2.3.4", "1920"}));
    EXPECT_TRUE(AguardaLinha("/srv/painel2/", {"2º andar", "EXIBINDO", "", "1.2.3.4", "1920"}));

    // The call goes with the next beat: here the change of state.
    andar->ChamadaExibida("F-12 Mesa 02");
    andar->DefineEstado(TEstadoPainel::Reconectando);
    EXPECT_TRUE(AguardaLinha("/srv/painel2/", {"2º andar", "RECONECTANDO", "F-12 Mesa 02", "1.2.3.4", "1920"}));
    EXPECT_EQ(Linha("/srv/painel1/").value(1), "EXIBINDO");

    // The same state again writes nothing.
    const quint64 sinais = andar->Sinais();
    andar->DefineEstado(TEstadoPainel::Reconectando);
    QTest::qWait(500);
    EXPECT_EQ(andar->Sinais(), sinais);

    // Stopped while a change waits: the change is written before the end.
    andar->DefineEstado(TEstadoPainel::Encerrando);
    andar.reset();
    EXPECT_EQ(Linha("/srv/painel2/").value(1), "ENCERRANDO");

    // Started again, the screen keeps its row and its last call.
    andar = Bate(Tela("2º andar", "/srv/painel2/"));
    EXPECT_TRUE(AguardaLinha("/srv/painel2/", {"2º andar", "EXIBINDO", "F-12 Mesa 02", "1.2.3.4", "1920"}));
    EXPECT_EQ(Linhas(), 2);
}

TEST_F(SinalPainel, FalhaContadaUmaVezPorQueda)
{
    auto sinal = Bate(Tela("Térreo", "/srv/painel1/"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sinal->Sinais() == 1; }, 20000));
    BancoTeste::Gfix({"-shut", "full", "-force", "0", "-user", "SYSDBA", Banco});
    for (const TEstadoPainel estado : {TEstadoPainel::Reconectando, TEstadoPainel::Exibindo, TEstadoPainel::Reconectando}) {
        sinal->DefineEstado(estado);
        QTest::qWait(400); // each change tries a beat, and fails
    }
    EXPECT_EQ(sinal->Sinais(), 1u);
    BancoTeste::Gfix({"-online", "-user", "SYSDBA", Banco});
    Conexao = std::make_unique<BancoTeste::TConexao>(Banco);
    sinal->DefineEstado(TEstadoPainel::Exibindo);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sinal->Sinais() == 2; }, 20000));
    EXPECT_EQ(Log().count("Sinal do painel não gravado"), 1);
    EXPECT_EQ(Log().count("Sinal do painel gravado novamente"), 1);
}

// A restart's last word: written at once, also when the server ended the
// heartbeat's attachment since its last beat (a new one takes the beat, and
// no failure is logged); the same state again is in the row already.
TEST_F(SinalPainel, ReinicioDeixaReconectandoMesmoComOAnexoDerrubado)
{
    auto sinal = Bate(Tela("Térreo", "/srv/painel1/"));
    ASSERT_TRUE(AguardaLinha("/srv/painel1/", {"Térreo", "EXIBINDO", "", "1.2.3.4", "1920"}));
    Conexao->Executa("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION");

    EXPECT_TRUE(sinal->DefineEstadoEAguarda(TEstadoPainel::Reconectando, 10s));
    EXPECT_EQ(Linha("/srv/painel1/").value(1), "RECONECTANDO");
    const quint64 sinais = sinal->Sinais();
    EXPECT_TRUE(sinal->DefineEstadoEAguarda(TEstadoPainel::Reconectando, 0ms));
    EXPECT_EQ(sinal->Sinais(), sinais);
    EXPECT_EQ(Log().count("Sinal do painel não gravado"), 0) << Log().toStdString();
}

TEST_F(SinalPainel, BancoSemTabelaUmaLinhaNoLogENadaMais)
{
    Conexao->Executa(QStringList{"DROP PROCEDURE SP_SINAL_PAINEL", "DROP TABLE ATEND_PAINEL"});
    auto sinal = Bate(Tela("Térreo", "/srv/painel1/"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sinal->TabelaAusente(); }, 20000));
    for (const TEstadoPainel estado : {TEstadoPainel::Reconectando, TEstadoPainel::Exibindo})
        sinal->DefineEstado(estado);
    QTest::qWait(500);
    sinal.reset();
    EXPECT_EQ(Log().count("Sinal do painel"), 1);
    EXPECT_TRUE(Log().contains("tavor_criar_banco a cria")) << Log().toStdString();
}

// The table script, as an office applies it: safe to run twice, and the
// same text as the schema's.
TEST_F(SinalPainel, ScriptDaTabelaAplicadoDuasVezes)
{
    Conexao->Executa(QStringList{"DROP PROCEDURE SP_SINAL_PAINEL", "DROP TABLE ATEND_PAINEL"});
    const QString script = QString(TAVOR_DIR_FONTE) + "/db/paineis.sql";
    for (int vez = 0; vez < 2; ++vez) {
        const QString saida = BancoTeste::Isql(Banco, "INPUT '" + script + "';\n");
        EXPECT_FALSE(saida.contains("failed", Qt::CaseInsensitive)) << saida.toStdString();
    }
    auto sinal = Bate(Tela("Térreo", "/srv/painel1/"));
    EXPECT_TRUE(AguardaLinha("/srv/painel1/", {"Térreo", "EXIBINDO", "", "1.2.3.4", "1920"}));

    QFile esquema(QString(TAVOR_DIR_FONTE) + "/db/schema.sql");
    QFile paineis(script);
    ASSERT_TRUE(esquema.open(QIODevice::ReadOnly) && paineis.open(QIODevice::ReadOnly));
    const QByteArray bloco = paineis.readAll().split('\n').mid(5).join('\n'); // after the header
    EXPECT_TRUE(esquema.readAll().contains(bloco));
}

// The heartbeat through a relay to the private server, which a test freezes.
class SinalPainelServidor : public AmbienteDados
{
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        if (!BancoTeste::ServidorDisponivel())
            GTEST_SKIP() << "The private Firebird server was not started (run the test script).";
        Arquivo = BancoTeste::CriaBancoServidor("sinal_mudo.fdb");
        ASSERT_TRUE(Rele.Inicia());
    }

    QString Estado()
    {
        BancoTeste::TConexao conexao(BancoTeste::Servidor() + ":" + Arquivo, BancoTeste::SenhaServidor());
        const TResultado r = conexao.Consulta("SELECT ESTADO FROM ATEND_PAINEL");
        return r.Linhas.empty() ? QString() : r.Linhas.front().front().toString().trimmed();
    }

    QString Arquivo;
    TRelay Rele;
};

// A server gone silent holds no restart up: the last word is given up after
// its own short wait, long before the deadline of the beat it waits for; the
// beat goes on and lands once the network passes again.
TEST_F(SinalPainelServidor, ServidorMudoNaoSeguraOUltimoSinal)
{
    TSinalPainel sinal({"Database=" + Rele.Servidor() + ":" + Arquivo, "User_Name=SYSDBA",
                        "Password=" + BancoTeste::SenhaServidor(), "ServerCharSet=ISO8859_1"},
                       Tela("Térreo", "/srv/painel1/"), TTemposSinalPainel{1h, 5s});
    sinal.Inicia();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sinal.Sinais() == 1; }, 20000));

    Rele.Congela();
    QElapsedTimer espera;
    espera.start();
    EXPECT_FALSE(sinal.DefineEstadoEAguarda(TEstadoPainel::Reconectando, 1s));
    EXPECT_LT(espera.elapsed(), TPrazoComando::PrazoPadrao().count());
    EXPECT_EQ(Estado(), "EXIBINDO");

    Rele.Descongela();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Estado() == "RECONECTANDO"; }, 20000));
}
