/*
 * Exercises the server and client data modules on the connected database from AmbienteConectado.
 * The areas covered are scripts that commit or roll back as a whole, scripts with prepared data
 * sets, a commit refused by a trigger, generators, configuration rows, module versions, the server
 * date that sets the workstation clock, and the semaphore. Each test checks both the returned
 * value and the messages captured by MensagensRecebidas. Contagem reads row counts straight
 * through Conexao, to see what really reached the database.
 */
#include "comum/AmbienteDados.h"

#include "data/untTransacoesBancoDados.h"
#include "diagnostics/untLog.h"

class OperacoesServidor : public AmbienteConectado
{
protected:
    // Runs COUNT(*) on the named table and reads the first column of the first row. It relies on
    // the query always returning exactly one row, and is used only with fixed table names.
    int Contagem(const QString& p_Tabela)
    {
        return int(Conexao->Consulta("SELECT COUNT(*) FROM " + p_Tabela).Linhas.front().front().toLongLong());
    }
};

TEST_F(OperacoesServidor, ScriptConfirmadoOuDesfeitoPorInteiro)
{
    // Every statement in these scripts, the last one included, is followed by the separator.
    const QString s = RetornaSeparador();
    const QString ok = "INSERT INTO FERIADO (DATA, DESCRICAO) VALUES ('2026-01-01', 'Ano novo')" + s
                       + "INSERT INTO FERIADO (DATA, DESCRICAO) VALUES ('2026-04-21', 'Tiradentes')" + s;
    const TResultadoScript feito = DMServer->DMS_ExecutaScriptNoBanco(ok, true);
    EXPECT_TRUE(feito.Sucesso);
    EXPECT_EQ(feito.Erro, "");
    EXPECT_EQ(Contagem("FERIADO"), 2);

    // segundo reuses the date 2026-01-01 inserted above, so it breaks the key. The message check
    // accepts either "PRIMARY" or "unique" in the text. The first statement of falha, 2026-09-07,
    // is valid on its own.
    const QString segundo = "INSERT INTO FERIADO (DATA) VALUES ('2026-01-01')";
    const QString falha = "INSERT INTO FERIADO (DATA) VALUES ('2026-09-07')" + s + segundo + s;
    // With true the call both shows one message and lets the EDatabaseError out. Returning
    // normally here fails the test.
    try {
        DMServer->DMS_ExecutaScriptNoBanco(falha, true);
        ADD_FAILURE() << "the database error must travel on";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains("PRIMARY") || e.Message().contains("unique")) << e.Message().toStdString();
    }
    // A count of 2 rather than 3 shows the valid 2026-09-07 insert was rolled back with the
    // failing one.
    EXPECT_EQ(Contagem("FERIADO"), 2); // the first statement was undone too
    const auto mensagens = MensagensRecebidas();
    ASSERT_EQ(mensagens.size(), 1u);
    // The shown text is a fixed heading, "\r\n", then "Erro ao executar Script" joined to the
    // failing statement with no space, then "\r\n" and the rest.
    EXPECT_TRUE(mensagens[0].Texto.startsWith("Erro inesperado ao executar Script no banco.\r\nErro ao executar Script"
                                                 + segundo + "\r\n"))
        << mensagens[0].Texto.toStdString();

    // The result starts as a success, so the checks below prove TDB_ExecutaScriptNoBanco writes
    // the failure into the out parameter before it throws.
    TResultadoScript resultado{true, QString()};
    EXPECT_THROW(TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(falha, DMServer->SQLConnectionServer, true, &resultado),
                 EDatabaseError);
    EXPECT_FALSE(resultado.Sucesso);
    EXPECT_TRUE(resultado.Erro.startsWith("Erro ao executar Script" + segundo + "\r\n"));
}

// An empty script is reported as a failure with a fixed text rather than an empty commit. The one
// message shown is the heading followed by that same text.
TEST_F(OperacoesServidor, ScriptVazioNaoConfirma)
{
    const TResultadoScript resultado = DMServer->DMS_ExecutaScriptNoBanco("", true);
    EXPECT_FALSE(resultado.Sucesso);
    EXPECT_EQ(resultado.Erro, "Erro ao executar Script no banco de dados.\r\n");
    ASSERT_EQ(MensagensRecebidas().size(), 1u);
    EXPECT_EQ(MensagensRecebidas()[0].Texto,
              "Erro inesperado ao executar Script no banco.\r\nErro ao executar Script no banco de dados.\r\n");
}

TEST_F(OperacoesServidor, ScriptComDataSetsPreparados)
{
    TSQLDataSet bom("bom"), ruim("ruim");
    bom.CommandText = "INSERT INTO FERIADO (DATA) VALUES ('2026-11-15')";
    ruim.CommandText = "INSERT INTO TABELA_QUE_NAO_EXISTE VALUES (1)";
    const TResultadoScript falhou =
        DMServer->DMS_ExecutaScriptNoBanco("INSERT INTO FERIADO (DATA) VALUES ('2026-11-02')", {&ruim}, false);
    EXPECT_FALSE(falhou.Sucesso);
    EXPECT_TRUE(falhou.Erro.startsWith("Erro ao processar SQLDataSet: " + ruim.CommandText + "\r\n"));
    EXPECT_TRUE(falhou.Erro.contains("TABELA_QUE_NAO_EXISTE")) << falhou.Erro.toStdString(); // the server's words
    EXPECT_EQ(Contagem("FERIADO"), 0);
    // A later data set that runs does not turn an earlier failure into a success.
    const TResultadoScript depois =
        DMServer->DMS_ExecutaScriptNoBanco("INSERT INTO FERIADO (DATA) VALUES ('2026-11-02')", {&ruim, &bom}, false);
    // ruim comes first and bom after it, yet the result stays a failure and nothing is committed.
    EXPECT_FALSE(depois.Sucesso);
    EXPECT_TRUE(depois.Erro.startsWith("Erro ao processar SQLDataSet: " + ruim.CommandText));
    EXPECT_EQ(Contagem("FERIADO"), 0);
    // The result is tested as a truth value. Script and bom both commit here, giving 2 rows:
    // 2026-11-02 and 2026-11-15.
    EXPECT_TRUE(
        DMServer->DMS_ExecutaScriptNoBanco("INSERT INTO FERIADO (DATA) VALUES ('2026-11-02')", {&bom}, false));
    EXPECT_EQ(Contagem("FERIADO"), 2);
    EXPECT_TRUE(MensagensRecebidas().empty()); // the second form shows nothing
}

// The COMMIT trigger raises only while RECUSA has rows. Both inserts therefore run, but the commit
// fails, and the message says "Erro ao confirmar" rather than "Erro ao executar". Both tables end
// up empty.
TEST_F(OperacoesServidor, ConfirmacaoRecusadaDizOMotivoDoServidor)
{
    // The server refuses the commit itself, after every statement ran.
    Conexao->Executa(QStringList{
        "CREATE EXCEPTION RECUSA_CONFIRMACAO 'commit recusado pelo servidor'", "CREATE TABLE RECUSA (N INTEGER)",
        "CREATE TRIGGER RECUSA_NA_CONFIRMACAO ON TRANSACTION COMMIT AS BEGIN "
        "IF (EXISTS(SELECT 1 FROM RECUSA)) THEN EXCEPTION RECUSA_CONFIRMACAO; END"});
    // An attachment learns the database's triggers when it is made.
    DMServer->SQLConnectionServer.Close();
    DMServer->SQLConnectionServer.Open();
    const QString s = RetornaSeparador();
    const QString script = "INSERT INTO FERIADO (DATA) VALUES ('2026-12-25')" + s + "INSERT INTO RECUSA VALUES (1)" + s;
    EXPECT_THROW(DMServer->DMS_ExecutaScriptNoBanco(script, true), EDatabaseError);
    ASSERT_EQ(MensagensRecebidas().size(), 1u);
    const QString texto = MensagensRecebidas()[0].Texto;
    EXPECT_TRUE(texto.startsWith("Erro inesperado ao executar Script no banco.\r\nErro ao confirmar Script no banco "
                                 "de dados.\r\n")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("commit recusado pelo servidor")) << texto.toStdString();
    EXPECT_EQ(Contagem("FERIADO"), 0);
    EXPECT_EQ(Contagem("RECUSA"), 0);
    // The connection goes on working.
    EXPECT_TRUE(DMServer->DMS_ExecutaScriptNoBanco("INSERT INTO FERIADO (DATA) VALUES ('2026-12-25')" + s, true));
}

// Step 0 reads the generator and step 1 adds one and returns the new value. The name matches
// regardless of case. An unknown name returns 0 and shows one error message with an Ok button.
TEST_F(OperacoesServidor, Generator)
{
    EXPECT_EQ(DMClient->RetornaGenerator("GEN_ATEND_SENHA", 0), 0);
    EXPECT_EQ(DMClient->RetornaGenerator("GEN_ATEND_SENHA", 1), 1);
    EXPECT_EQ(DMClient->RetornaGenerator("GEN_ATEND_SENHA", 1), 2);
    EXPECT_EQ(DMClient->RetornaGenerator("gen_atend_senha", 0), 2);
    EXPECT_EQ(DMClient->RetornaGenerator("NAO_EXISTE", 1), 0);
    ASSERT_EQ(MensagensRecebidas().size(), 1u);
    EXPECT_EQ(MensagensRecebidas()[0].Texto, "Generator não existe no banco de dados: NAO_EXISTE");
    EXPECT_EQ(MensagensRecebidas()[0].Tipo, TIconeMensagem::Erro | TBotoesMensagem::Ok);
    // A name that is not an identifier never reaches the statement unquoted.
    EXPECT_EQ(DMClient->RetornaGenerator("GEN_ATEND_SENHA, 100) FROM RDB$DATABASE --", 1), 0);
    EXPECT_EQ(DMClient->RetornaGenerator("GEN_ATEND_SENHA", 0), 2);
}

TEST_F(OperacoesServidor, ConfiguracaoEVersao)
{
    // Writing the same four keys twice leaves one row holding the last value. Apostrophes in the
    // machine name and the value are stored as text.
    EXPECT_TRUE(DMClient->GravaConfiguracao("PC'01", "TERMO", "IMPRESSÃO", "D'x"));
    EXPECT_TRUE(DMClient->GravaConfiguracao("PC'01", "TERMO", "IMPRESSÃO", "V"));
    EXPECT_EQ(Contagem("CONFIGURACAO"), 1);
    EXPECT_EQ(DMClient->RetornaConteudoConfiguracao("PC'01", "TERMO", "IMPRESSÃO"), "V");
    // With the machine and the last field empty, "TERMO" alone still finds "V". A machine with no
    // rows gives an empty string. All three empty throws EDatabaseError.
    EXPECT_EQ(DMClient->RetornaConteudoConfiguracao("", "TERMO", ""), "V");
    EXPECT_EQ(DMClient->RetornaConteudoConfiguracao("OUTRO", "", ""), "");
    EXPECT_THROW(DMClient->RetornaConteudoConfiguracao("", "", ""), EDatabaseError);

    Conexao->Executa(QStringList{"INSERT INTO UC_MODULOS (UC_IDMODULO, NOMEEXECUTAVEL) VALUES (1, 'TAVOR_MONITOR_SENHA')",
                                 "INSERT INTO UC_VERSAO (ID_VERSAO, UC_IDMODULO, VERSAO) VALUES (1, 1, '1.2.3.4')"});
    // The module name matches regardless of case. An unknown name, even with an apostrophe,
    // returns an empty string.
    EXPECT_EQ(DMClient->RetornaUltimaVersaoModulo("tavor_monitor_senha"), "1.2.3.4");
    EXPECT_EQ(DMClient->RetornaUltimaVersaoModulo("outro'modulo"), "");
    EXPECT_TRUE(DMClient->EchoString("x").endsWith("x"));
    // EchoString returns text ending with its argument, except that "Retorna Erro" gives an empty
    // string.
    EXPECT_EQ(DMClient->EchoString("Retorna Erro"), "");
}

TEST_F(OperacoesServidor, DataDoServidorAcertaORelogio)
{
    // A workstation an hour behind is set to the server's time.
    (*Sistema)->DefineAgora(QDateTime::currentDateTime().addSecs(-3600));
    // With the reported time an hour behind, the call returns today and records exactly one clock
    // setting within 5 seconds of the real time.
    const std::optional<QDate> data = DMClient->RetornaData_Servidor(true);
    EXPECT_EQ(data, QDate::currentDate());
    ASSERT_EQ((*Sistema)->Relogios.size(), 1);
    EXPECT_LT(std::abs((*Sistema)->Relogios.front().msecsTo(QDateTime::currentDateTime())), 5000);
    // In step with the server, it is left alone.
    (*Sistema)->DefineAgora(QDateTime());
    // After DefineAgora(QDateTime()) the workstation agrees with the server and no new setting is
    // recorded.
    DMClient->RetornaData_Servidor(true);
    EXPECT_EQ((*Sistema)->Relogios.size(), 1);
    // With the database gone there is no date and the clock is left alone.
    gv_BancoDados = Pasta.filePath("SUMIU.FDB");
    EXPECT_EQ(DMClient->RetornaData_Servidor(true), std::nullopt);
    EXPECT_EQ(DMClient->RetornaData_HoraServidor(true), std::nullopt);
    EXPECT_EQ((*Sistema)->Relogios.size(), 1);
}

// With DivisorEspera at 1000, each of the six failed attempts is recorded as a wait of 1000.
TEST_F(OperacoesServidor, Semaforo)
{
    (*Sistema)->DivisorEspera = 1000;
    EXPECT_TRUE(DMClient->SinalizaSemaforo("F", "PC1", "CAIXA", "N"));
    EXPECT_TRUE((*Sistema)->Esperas.isEmpty());
    // Another computer holds it: "F" gives up after six attempts, a second apart.
    EXPECT_FALSE(DMClient->SinalizaSemaforo("F", "PC2", "CAIXA", "N"));
    EXPECT_EQ((*Sistema)->Esperas, QList<int>(6, 1000));
    // Releasing succeeds at once.
    EXPECT_TRUE(DMClient->SinalizaSemaforo("A", "PC1", "CAIXA", "N"));
    // On the server form, "1" from PC2 after PC1 released answers "1", and a following "1" from
    // PC1 answers "X".
    EXPECT_EQ(DMServer->SinalizaSemaforo("1", "PC2", "CAIXA"), "1");
    EXPECT_EQ(DMServer->SinalizaSemaforo("1", "PC1", "CAIXA"), "X");
}
