// The real display in this process, the desk tool as another process, one
// database: what the waiting room sees after each step of the desks.
#include "comum/AmbienteJanela.h"

#include <QElapsedTimer>
#include <QProcess>

class PontaAPonta : public AmbienteJanela
{
protected:
    void SetUp() override
    {
        AmbienteJanela::SetUp();
        Conexao->Executa(QStringList{"INSERT INTO ATEND_TIPO (CODATEND_TIPO, TITULO, SIGLA) VALUES (1, 'Firmas', 'F')",
                                     "INSERT INTO ATEND_CONFIG_TERM VALUES (1, 1)",
                                     "INSERT INTO ATEND_CONFIG_TERM VALUES (2, 1)"});
        BancoTeste::InstalaPrograma(Pasta.path(), "tavor_mesa");
    }
    QString Mesa(const QStringList& p_Argumentos)
    {
        QProcess mesa;
        mesa.setProcessEnvironment(BancoTeste::AmbientePrograma());
        mesa.start(Pasta.filePath("tavor_mesa"), p_Argumentos);
        EXPECT_TRUE(mesa.waitForStarted(10000)) << mesa.errorString().toStdString();
        // The display keeps polling while the desk works; a desk that never
        // ends fails the case instead of holding it.
        QElapsedTimer relogio;
        relogio.start();
        while (mesa.state() != QProcess::NotRunning && relogio.elapsed() < 60000)
            if (!mesa.waitForFinished(10))
                QCoreApplication::processEvents();
        EXPECT_EQ(mesa.state(), QProcess::NotRunning) << "tavor_mesa " << p_Argumentos.join(' ').toStdString();
        EXPECT_EQ(mesa.exitCode(), 0) << mesa.readAllStandardError().toStdString();
        return QString::fromUtf8(mesa.readAllStandardOutput());
    }
};

TEST_F(PontaAPonta, ChamadaSegundaChamadaLiberacaoEFim)
{
    AbreJanela();
    Mesa({"emitir", "F", "--preferencial"});
    Mesa({"emitir", "F"});
    EXPECT_EQ(Mesa({"chamar", "MESA01"}), "Chamada: F-1 Preferencial  (chave 1) no terminal MESA01\n");
    ASSERT_TRUE(EsperaSenha("F-1"));
    EXPECT_EQ(Texto("PnlNumeroMesa"), "01");
    EXPECT_EQ(Texto("PnlPreferencial"), "PREFERENCIAL");
    EXPECT_EQ(Texto("LblLocal"), " Mesa");
    EXPECT_EQ((*Sistema)->QuantidadeSons(), 1);

    EXPECT_EQ(Mesa({"chamar", "MESA02"}), "Chamada: F-2  (chave 2) no terminal MESA02\n");
    ASSERT_TRUE(EsperaSenha("F-2"));
    EXPECT_EQ(Texto("PnlNumeroMesa"), "12");
    EXPECT_EQ(Texto("PnlPreferencial"), "");
    EXPECT_EQ(Texto("LblUltSenha1"), "F-1");
    EXPECT_EQ(Texto("lblpPreferencial1"), "Preferencial");
    EXPECT_EQ(Texto("LblUltMesa1"), "Mesa 01");

    // F-1 goes back to the queue: only F-2 is shown from the next cycle on.
    Mesa({"liberar", "1"});
    QTest::qWait(300);
    for (int i = 0; i < 20; ++i) {
        QTest::qWait(25);
        EXPECT_NE(Texto("PnlNumeroSenha"), "F-1");
    }
    // Finished: nothing is called any more.
    Mesa({"finalizar", "2"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return Texto("PnlNumeroSenha").isEmpty(); }, 5000))
        << Texto("PnlNumeroSenha").toStdString();
    QTest::qWait(300);
    EXPECT_EQ(Texto("PnlNumeroSenha"), "");
    EXPECT_EQ(Texto("LblUltSenha1"), "F-2");
}

// Whoever follows the display from its log finds each ticket shown once per
// run of shows, with its place, even when the screen blanks between cycles.
TEST_F(PontaAPonta, CadaSenhaExibidaUmaVezNoLog)
{
    TIniFile conexao(Pasta.filePath("TAVOR_CLIENTE.INI"));
    conexao.WriteString("GERAL", "LOG_ATIVO", "S");
    conexao.WriteString("GERAL", "DATA_LOG_ATIVO", QDate::currentDate().toString("dd/MM/yyyy"));
    AbreJanela();
    Chama(901, "F", 901, 1, 1);
    ASSERT_TRUE(EsperaSenha("F-901"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Texto("PnlNumeroSenha").isEmpty(); }, 10000));
    ASSERT_TRUE(EsperaSenha("F-901")) << "shown again in the next cycle";
    Conexao->Executa("UPDATE ATEND_SENHA SET STATUS = 'F' WHERE CODATEND_SENHA = 901");
    Chama(902, "F", 902, 0, 2);
    ASSERT_TRUE(EsperaSenha("F-902"));
    EXPECT_EQ(Log().count("Chamada exibida: F-901 Mesa 01\r\n"), 1) << Log().toStdString();
    EXPECT_EQ(Log().count("Chamada exibida: F-902 Guichê 12\r\n"), 1) << Log().toStdString();
    EXPECT_EQ(Log().count("Chamada exibida: "), 2);
}
