/*
 * Exercises DMServer's ticket operations against a seeded database: per-terminal waiting lists,
 * status transitions, the last ticket called at a terminal, release, no-show, deletion and the
 * per-sigla counter. Before each test the Atendimento fixture inserts three service types, six
 * terminals, their type links and seven tickets. The tests call DMServer and read rows back
 * through Linha. Changing a key, sigla or status in SetUp shifts the expected lists below.
 */
#include "comum/AmbienteDados.h"

class Atendimento : public AmbienteConectado
{
protected:
    // Type 3 shares sigla F with type 1 but is inactive (STATUS 'I') with counter 50. Terminal 6
    // has no type links, and only terminal 1 is linked to type 2 (E). As the waiting comment
    // shows, the fourth InsereSenha argument is 1 for normal and 0 for preferential. Keys 14 and
    // 15 already carry terminal 2, and 16 is dated in the past.
    void SetUp() override
    {
        AmbienteConectado::SetUp();
        Conexao->Executa(QStringList{
            "INSERT INTO ATEND_TIPO (CODATEND_TIPO, TITULO, SIGLA, CONTADOR_ATENDIMENTO) VALUES (1, 'Firmas', 'F', 3)",
            "INSERT INTO ATEND_TIPO (CODATEND_TIPO, TITULO, SIGLA, CONTADOR_ATENDIMENTO) VALUES (2, 'Escrituras', 'E', 4)",
            "INSERT INTO ATEND_TIPO (CODATEND_TIPO, TITULO, SIGLA, STATUS, CONTADOR_ATENDIMENTO) VALUES (3, 'Velho', 'F', 'I', 50)",
            "INSERT INTO ATEND_TERMINAL (CODATEND_TERM, NOME_TERM, ATENDIMENTO) VALUES (1, 'PN', 'PN')",
            "INSERT INTO ATEND_TERMINAL (CODATEND_TERM, NOME_TERM, ATENDIMENTO) VALUES (2, 'NP', 'NP')",
            "INSERT INTO ATEND_TERMINAL (CODATEND_TERM, NOME_TERM, ATENDIMENTO) VALUES (3, 'SP', 'SP')",
            "INSERT INTO ATEND_TERMINAL (CODATEND_TERM, NOME_TERM, ATENDIMENTO) VALUES (4, 'SN', 'SN')",
            "INSERT INTO ATEND_TERMINAL (CODATEND_TERM, NOME_TERM, ATENDIMENTO) VALUES (5, 'D''AVILA', 'XX')",
            "INSERT INTO ATEND_TERMINAL (CODATEND_TERM, NOME_TERM, ATENDIMENTO) VALUES (6, 'VAZIO', 'PN')",
            "INSERT INTO ATEND_CONFIG_TERM VALUES (1, 1)", "INSERT INTO ATEND_CONFIG_TERM VALUES (1, 2)",
            "INSERT INTO ATEND_CONFIG_TERM VALUES (2, 1)", "INSERT INTO ATEND_CONFIG_TERM VALUES (3, 1)",
            "INSERT INTO ATEND_CONFIG_TERM VALUES (4, 1)", "INSERT INTO ATEND_CONFIG_TERM VALUES (5, 1)",
            // Waiting: F-1 normal, F-2 preferential, E-1 normal, F-3 normal; and others not waiting.
            BancoTeste::InsereSenha(10, "F", 1, 1, "A", ""), BancoTeste::InsereSenha(11, "F", 2, 0, "A", ""),
            BancoTeste::InsereSenha(12, "E", 1, 1, "A", ""), BancoTeste::InsereSenha(13, "F", 3, 1, "A", ""),
            BancoTeste::InsereSenha(14, "F", 4, 1, "A", "2"), BancoTeste::InsereSenha(15, "F", 5, 1, "F", "2"),
            BancoTeste::InsereSenha(16, "F", 9, 0, "A", "", "2020-01-01")});
    }
    QDate Hoje() const { return QDate::currentDate(); }
    // Looks the terminal up by its NOME_TERM and keeps the keys in DMServer's order. They are
    // turned into strings so a whole list compares in one EXPECT_EQ.
    QStringList Chaves(const QString& p_Terminal)
    {
        QStringList chaves;
        for (const TSenhaAguardando& s : DMServer->RetornaSenhasParaAtendimento_Rozerero(p_Terminal, Hoje(), false))
            chaves << QString::number(s.Chave);
        return chaves;
    }
    // Reduces a ticket row to status, terminal code or "null", and "hora" or "null" for whether
    // HORA_ATEND is set, so clock values never enter a comparison. A missing row gives an empty
    // list, which equals no expected three-item list.
    QStringList Linha(int p_Chave)
    {
        const TResultado r = Conexao->Consulta(
            "SELECT STATUS, CODATEND_TERM, HORA_ATEND FROM ATEND_SENHA WHERE CODATEND_SENHA = " + QString::number(p_Chave));
        if (r.Linhas.empty())
            return {};
        const auto& l = r.Linhas.front();
        return {l[0].toString(), l[1].isValid() ? l[1].toString() : "null", l[2].isValid() ? "hora" : "null"};
    }
};

// With PN, key 12 (E-1) comes before the F tickets, and among F the preferential 11 precedes 10
// and 13. The name D'AVILA checks that a quote in the terminal name still finds its row.
TEST_F(Atendimento, ListagemPelaOrdemDoTerminal)
{
    EXPECT_EQ(Chaves("PN"), (QStringList{"12", "11", "10", "13"})); // preferential first within each type
    EXPECT_EQ(Chaves("NP"), (QStringList{"10", "13", "11"}));       // normal first; E not served
    EXPECT_EQ(Chaves("SP"), (QStringList{"11"}));                   // preferential only
    EXPECT_EQ(Chaves("SN"), (QStringList{"10", "13"}));             // normal only
    EXPECT_EQ(Chaves("D'AVILA"), (QStringList{"10", "11", "13"}));  // other order: by key
    EXPECT_EQ(Chaves("VAZIO"), QStringList());                      // no types configured
    EXPECT_EQ(Chaves("NAO EXISTE"), QStringList());
    // Passing true fills the waiting time; passing false leaves it invalid, as the second query
    // checks.
    const QList<TSenhaAguardando> comTempo = DMServer->RetornaSenhasParaAtendimento_Rozerero("SP", Hoje(), true);
    ASSERT_EQ(comTempo.size(), 1);
    EXPECT_EQ(comTempo[0].Chave, 11);
    EXPECT_EQ(comTempo[0].Texto(), "F-2");
    EXPECT_TRUE(comTempo[0].Preferencial);
    EXPECT_TRUE(comTempo[0].TempoAguardando.isValid());
    const QList<TSenhaAguardando> semTempo = DMServer->RetornaSenhasParaAtendimento_Rozerero("SP", Hoje(), false);
    ASSERT_EQ(semTempo.size(), 1);
    EXPECT_EQ(semTempo[0].Chave, 11);
    EXPECT_FALSE(semTempo[0].TempoAguardando.isValid());
    // Normal tickets are not preferential.
    for (const TSenhaAguardando& s : DMServer->RetornaSenhasParaAtendimento_Rozerero("SN", Hoje(), false))
        EXPECT_FALSE(s.Preferencial) << s.Chave;
}

// Each case seeds key 100+chave with sigla P, then asks AtualizaStatusSenha for novo and compares
// both the return and the row. Case 2 goes A→E at terminal 3 and ends E, 3, hora. Case 4 is the
// same with terminal 0, so the terminal stays null while the hour is still set. Requesting X
// stores F with no hour. Refused requests leave the row as seeded.
TEST_F(Atendimento, TabelaDeTransicoes)
{
    struct Caso { int chave; const char* atual; int terminalAtual; const char* novo; int terminal; bool aceita; QStringList depois; };
    const Caso casos[] = {
        {1, "A", 0, "X", 0, true, {"F", "null", "null"}},
        {2, "A", 0, "E", 3, true, {"E", "3", "hora"}},
        {3, "A", 2, "8", 3, true, {"8", "2", "hora"}}, // the terminal already set stays
        {4, "A", 0, "E", 0, true, {"E", "null", "hora"}},
        {5, "E", 2, "C", 0, true, {"C", "2", "null"}},
        {6, "C", 2, "Q", 0, true, {"Q", "2", "null"}},
        {7, "8", 2, "A", 0, true, {"A", "2", "null"}},
        {8, "A", 0, "R", 0, true, {"R", "null", "null"}},
        {9, "R", 0, "E", 0, true, {"E", "null", "null"}},
        {20, "R", 0, "F", 0, true, {"F", "null", "null"}},
        {21, "F", 2, "E", 3, false, {"F", "2", "null"}},
        {22, "A", 0, "F", 3, false, {"A", "null", "null"}},
        {23, "N", 2, "A", 3, false, {"N", "2", "null"}},
    };
    for (const Caso& c : casos)
        Conexao->Executa(BancoTeste::InsereSenha(100 + c.chave, "P", c.chave, 1, c.atual,
                                                 c.terminalAtual ? QString::number(c.terminalAtual) : ""));
    for (const Caso& c : casos) {
        EXPECT_EQ(DMServer->AtualizaStatusSenha(100 + c.chave, c.novo, c.terminal), c.aceita) << c.atual << "->" << c.novo;
        EXPECT_EQ(Linha(100 + c.chave), c.depois) << c.atual << "->" << c.novo;
    }
    // A key with no row is refused, and none of these calls may have produced a message.
    EXPECT_FALSE(DMServer->AtualizaStatusSenha(999, "X", 0)); // no such ticket
    EXPECT_TRUE(MensagensRecebidas().empty());
}

TEST_F(Atendimento, OutrasOperacoes)
{
    // Gives key 11 to terminal 1 with an hour, so terminal 1 has a called ticket. Terminal 2 holds
    // keys 14 and 15 from the seed and must answer F-4; terminal 3 has none.
    Conexao->Executa("UPDATE ATEND_SENHA SET CODATEND_TERM = 1, HORA_ATEND = CURRENT_TIME WHERE CODATEND_SENHA = 11");
    const std::optional<TSenha> terminal1 = DMServer->UltimaSenhaChamadaNesteTerminal(1, Hoje());
    ASSERT_TRUE(terminal1.has_value());
    EXPECT_EQ(terminal1->Texto(), "F-2");
    EXPECT_TRUE(terminal1->Preferencial);
    const std::optional<TSenha> terminal2 = DMServer->UltimaSenhaChamadaNesteTerminal(2, Hoje());
    ASSERT_TRUE(terminal2.has_value());
    EXPECT_EQ(terminal2->Texto(), "F-4");
    EXPECT_FALSE(terminal2->Preferencial);
    EXPECT_FALSE(DMServer->UltimaSenhaChamadaNesteTerminal(3, Hoje()).has_value());
    // Release puts key 11 back to waiting, with both terminal and hour cleared.
    EXPECT_TRUE(DMServer->LiberaSenhaParaNovoAtendimento(11));
    EXPECT_EQ(Linha(11), (QStringList{"A", "null", "null"}));
    EXPECT_TRUE(DMServer->MarcarSenhaComoNaoCompareceu(12, 1)); // its statement has no blank before WHERE
    EXPECT_EQ(Linha(12), (QStringList{"N", "1", "hora"}));
    EXPECT_EQ(DMServer->RetornaStatusSenha(12), "N");
    EXPECT_TRUE(DMServer->ExcluirSenha(12));
    // Once deleted, the key's status reads as an empty text.
    EXPECT_EQ(DMServer->RetornaStatusSenha(12), "");
    EXPECT_EQ(DMServer->RetornaContadorAtendimento_Rozerero(0, "F"), 3); // inactive types do not count
    // An unknown sigla gives 0, and so does one containing a quote.
    EXPECT_EQ(DMServer->RetornaContadorAtendimento_Rozerero(0, "Z"), 0);
    EXPECT_EQ(DMServer->RetornaContadorAtendimento_Rozerero(0, "F'"), 0);
}
