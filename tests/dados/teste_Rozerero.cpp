/*
 * Tests the shared TRozerero instance as GetParametrosRozerero loads it from the database for a
 * station and a date. The cases cover how columns are converted, defaults when no row matches,
 * station names with apostrophes, configuration rows, holidays, and a missing procedure. Because
 * the instance is a singleton, every test reloads it before checking any field.
 */
#include "comum/AmbienteDados.h"

#include "data/untRozerero.h"

class Rozerero : public AmbienteConectado
{
protected:
    // A fixed date puts the holiday rows 2026-11-20 and 2027-01-01 on known sides of it.
    QDate Hoje() const { return QDate(2026, 12, 12); }
};

TEST_F(Rozerero, ConversoesDaLinha)
{
    Conexao->Executa(
        "INSERT INTO PARAMETRO_ROZERERO (CODPARAMETRO, ESTACAO, TEMPOSENHA, ALERTASENHA_ATENDENDO, "
        "ALERTASENHA_OCIOSO, FOLHASOBITO, FOLHASNASCIMENTO, FOLHASCOMPARECE, NUM_TERMOCOMP_FOLHA, ISS, "
        "MARGSUPLIVROPROT, JUROS_PROTESTO, HOMOLOGACAO, LIVRO_DIARIO, TIPO_SENHA, PREENCHE_NOME, POSSUICAIXA, "
        "CODATEND_TERM, BUSCAFONETICA, BUSCAFONETICAUSUARIO) VALUES (1, NULL, 5, 2, 3, 0, 250, 0, 0, 2.5, 1.5, "
        "2.5, 'S', 's', 'M', '  Nome  ', 'S', 4, 'A', 'B')");
    TRozerero& r = TRozerero::GetInstance();
    r.GetParametrosRozerero(*DMClient, "RECEPCAO", Hoje());
    // TEMPOSENHA 5 becomes 5000 (seconds times 1000). The two alerts, 2 and 3, become 120000 and
    // 180000 (minutes times 60000).
    EXPECT_EQ(r.O_TEMPOSENHA, 5000);
    EXPECT_EQ(r.O_ALERTASENHA_ATENDENDO, 120000);
    EXPECT_EQ(r.O_ALERTASENHA_OCIOSO, 180000);
    // FOLHASOBITO and FOLHASCOMPARECE given as 0 read as 300, and NUM_TERMOCOMP_FOLHA 0 reads as
    // 1, while 250 is kept as given.
    EXPECT_EQ(r.O_FOLHASOBITO, 300);
    EXPECT_EQ(r.O_FOLHASNASCIMENTO, 250);
    EXPECT_EQ(r.O_FOLHASCOMPARECE, 300);
    EXPECT_EQ(r.O_NUM_TERMOCOMP_FOLHA, 1);
    EXPECT_DOUBLE_EQ(r.O_ISS, 2.5);
    EXPECT_DOUBLE_EQ(r.O_MARGSUPLIVROPROT, 1.5);
    EXPECT_EQ(r.O_JUROS_PROTESTO, 2); // nearest whole number, halves to the even one
    // 'S' sets the flag, the lower-case 's' does not, and TIPO_SENHA 'M' reads false.
    EXPECT_TRUE(r.Sinalizadores["O_HOMOLOGACAO"]);
    EXPECT_FALSE(r.Sinalizadores["O_LIVRO_DIARIO"]);
    EXPECT_FALSE(r.O_TIPO_SENHA);
    // The stored "  Nome  " comes back with its spaces trimmed.
    EXPECT_EQ(r.O_PREENCHE_NOME, "Nome");
    EXPECT_TRUE(r.O_POSSUICAIXA);
    EXPECT_EQ(r.O_CODATEND_TERM, 4);
    EXPECT_EQ(r.O_BUSCAFONETICA, "B"); // the user's column is read last
    EXPECT_EQ(r.ModoImpressaoTermo, "V");
    EXPECT_FALSE(r.Feriado);
    EXPECT_FALSE(r.PastasSeparadas);
}

TEST_F(Rozerero, SemLinhaEEstacaoComApostrofo)
{
    // The doubled apostrophe stores the name D'AVILA, which the unquoted station name then finds.
    Conexao->Executa("INSERT INTO PARAMETRO_ROZERERO (CODPARAMETRO, ESTACAO, TEMPOSENHA) VALUES (1, 'D''AVILA', 7)");
    TRozerero& r = TRozerero::GetInstance();
    r.GetParametrosRozerero(*DMClient, "D'AVILA", Hoje());
    EXPECT_EQ(r.O_TEMPOSENHA, 7000);
    // SQLParametros doubles the apostrophe inside the procedure call's literal.
    EXPECT_TRUE(TRozerero::SQLParametros("D'AVILA", 0).endsWith("FROM SP_PARAMETROROZERERO('D''AVILA', 0)"));
    // A station with no row gives TEMPOSENHA 0, margins of 1.78 and 1.85, empty Parametros and no
    // message.
    r.GetParametrosRozerero(*DMClient, "OUTRA", Hoje());
    EXPECT_EQ(r.O_TEMPOSENHA, 0);
    EXPECT_DOUBLE_EQ(r.O_MARGSUPLIVROPROT, 1.78);
    EXPECT_DOUBLE_EQ(r.O_MARGESQLIVROPROT, 1.85);
    EXPECT_TRUE(r.Parametros.isEmpty());
    EXPECT_TRUE(MensagensRecebidas().empty());
}

TEST_F(Rozerero, ConfiguracoesEFeriado)
{
    // The print mode comes from the UCIDUSER=0 row and the separate folders from the
    // '#CONFIG_SISTEMA#' row with 'S'.
    Conexao->Executa(QStringList{
        "INSERT INTO CONFIGURACAO VALUES ('UCIDUSER=0', 'TERMO_COMPARECIMENTO', 'IMPRESSÃO', 'd')",
        "INSERT INTO CONFIGURACAO VALUES ('#CONFIG_SISTEMA#', 'PASTA_TABELIONATO', 'SEPARADAS', 'S')",
        "INSERT INTO FERIADO (DATA) VALUES ('2026-11-20')"});
    TRozerero& r = TRozerero::GetInstance();
    r.GetParametrosRozerero(*DMClient, "X", Hoje());
    EXPECT_EQ(r.ModoImpressaoTermo, "V"); // lower-case d is not D
    EXPECT_TRUE(r.PastasSeparadas);
    EXPECT_FALSE(r.Feriado); // only an earlier holiday
    Conexao->Executa(QStringList{"INSERT INTO FERIADO (DATA) VALUES ('2027-01-01')",
                                 "UPDATE CONFIGURACAO SET CONTEUDO = 'D' WHERE MAQUINA = 'UCIDUSER=0'"});
    r.GetParametrosRozerero(*DMClient, "X", Hoje());
    // A holiday after the given date makes Feriado true, and the upper-case D now sets the print
    // mode.
    EXPECT_TRUE(r.Feriado);
    EXPECT_EQ(r.ModoImpressaoTermo, "D");
}

TEST_F(Rozerero, ProcedimentoQueFalhaEncerra)
{
    Conexao->Executa("DROP PROCEDURE SP_PARAMETROROZERERO");
    TRozerero::GetInstance().GetParametrosRozerero(*DMClient, "X", Hoje());
    const auto mensagens = MensagensRecebidas();
    // Without the procedure, two messages are shown, the second announcing the system will close,
    // and TEMPOSENHA stays 0.
    ASSERT_EQ(mensagens.size(), 2u);
    EXPECT_EQ(mensagens[1].Texto, "O Sistema será finalizado.");
    EXPECT_EQ(TRozerero::GetInstance().O_TEMPOSENHA, 0);
    // A holiday look-up that cannot be opened answers false.
    Conexao->Executa("DROP TABLE FERIADO");
    EXPECT_FALSE(TRozerero::GetInstance().FeriadoCadastrado(*DMClient, Hoje()));
}
