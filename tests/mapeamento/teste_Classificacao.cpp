/*
 * Checks how EDBException sorts database errors into the classes PK, FK, UK, CK and NW, and which
 * numbered message TrataErroBanco shows for each. Real Firebird violations, an unreachable server
 * and a database shut down under an open attachment go through TModel's script, while plain texts
 * cover classification by words. The cases that use the script also check that the whole script is
 * undone and left empty.
 */
#include "AmbienteMapeamento.h"

#include "mapping/untEDBException.h"
#include "mapping/untModel.h"

#include <QProcess>
#include <QTcpServer>

namespace {

// Expected answers of EDBException's predicates, in the order isPK, isFK, isUK, isCK, isNW.
struct TClasse
{
    bool PK, FK, UK, CK, NW;
};

void ConfereClasse(const std::exception& p_Erro, TClasse p_Esperada, const char* p_Caso)
{
    EXPECT_EQ(EDBException::isPK(p_Erro), p_Esperada.PK) << p_Caso;
    EXPECT_EQ(EDBException::isFK(p_Erro), p_Esperada.FK) << p_Caso;
    EXPECT_EQ(EDBException::isUK(p_Erro), p_Esperada.UK) << p_Caso;
    EXPECT_EQ(EDBException::isCK(p_Erro), p_Esperada.CK) << p_Caso;
    EXPECT_EQ(EDBException::isNW(p_Erro), p_Esperada.NW) << p_Caso;
}

// The classified message, after the server module's own one.
void ConfereMensagemClassificada(const std::vector<TMensagem>& p_Mensagens, int p_Numero, const QString& p_Titulo,
                                 const char* p_Caso)
{
    // An ASSERT here returns only from this helper, so the indexing below never runs on a shorter
    // list.
    ASSERT_EQ(p_Mensagens.size(), 2u) << p_Caso;
    EXPECT_TRUE(p_Mensagens[0].Texto.startsWith("Erro inesperado ao executar Script no banco.")) << p_Caso;
    EXPECT_EQ(p_Mensagens[1].Numero, p_Numero) << p_Caso;
    EXPECT_TRUE(p_Mensagens[1].Texto.startsWith(p_Titulo)) << p_Caso << " " << p_Mensagens[1].Texto.toStdString();
    EXPECT_EQ(p_Mensagens[1].Tipo, TIconeMensagem::Erro | TBotoesMensagem::Ok);
}

// Each classified message starts with one of these titles; for plain errors the whole text is the
// title followed by the error's own text.
const QString TituloBanco = "Erro de Banco de Dados. Mensagem recebida:\r\n";
const QString TituloConexao = "Erro de conexão com servidor. Mensagem recebida:\r\n";
const QString TituloOutro = "Erro ao realizar esta operacao.\r\nMensagem recebida:\r\n";

} // namespace

class Classificacao : public AmbienteMapeamento
{
protected:
    // A good statement, then p_Comando: nothing of it may stay.
    bool GravaDepoisDeUmBom(const QString& p_Comando)
    {
        TModel::InicializaScript();
        TModel::AdicionaScript("INSERT INTO FERIADO (DATA, DESCRICAO) VALUES ('2030-01-01', 'antes')");
        TModel::AdicionaScript(p_Comando);
        // The FERIADO insert succeeds on its own, so a FERIADO count of zero after a false result
        // shows it was undone too.
        return TModel::GravaScriptNoBanco();
    }
};

TEST_F(Classificacao, ViolacoesReaisDoFirebird)
{
    Conexao->Executa(QStringList{
        "INSERT INTO CIDADE (CODCIDADE, CIDADE, ESTADO, CODIBGE, PAIS) VALUES (1, 'Campo Grande', 'MS', '5002704', "
        "'BRASIL')",
        "INSERT INTO UC_MODULOS (UC_IDMODULO, NOMEEXECUTAVEL) VALUES (1, 'TAVOR_MONITOR_SENHA')",
        BancoTeste::InsereSenha(1, "A", 1, 1, "A", "")});
    // Firebird reports primary-key and unique-constraint violations alike.
    const struct
    {
        const char* Caso;
        QString Comando;
        TClasse Classe;
    } casos[] = {
        {"chave primária",
         "INSERT INTO CIDADE (CODCIDADE, CIDADE, ESTADO, CODIBGE, PAIS) VALUES (1, 'Dourados', 'MS', '5003702', "
         "'BRASIL')",
         {true, false, true, false, false}},
        {"chave estrangeira", "INSERT INTO UC_VERSAO (ID_VERSAO, UC_IDMODULO, VERSAO) VALUES (1, 99, '1.0')",
         {false, true, false, false, false}},
        {"restrição única", "INSERT INTO UC_MODULOS (UC_IDMODULO, NOMEEXECUTAVEL) VALUES (2, 'TAVOR_MONITOR_SENHA')",
         {true, false, true, false, false}},
        {"índice único", BancoTeste::InsereSenha(2, "A", 1, 1, "A", ""), {false, false, true, false, false}},
        {"verificação", BancoTeste::InsereSenha(3, "B", 1, 7, "A", ""), {false, false, false, true, false}},
    };
    // Each statement runs twice: directly, to read the class of the EDatabaseError it raises, then
    // inside a script, to check the rollback and message number 2.
    for (const auto& caso : casos) {
        try {
            Conexao->Executa(caso.Comando);
            ADD_FAILURE() << caso.Caso << ": the statement must fail";
        } catch (const EDatabaseError& e) {
            ConfereClasse(e, caso.Classe, caso.Caso);
        }
        // Clears earlier messages so the two counted next come from the script run alone.
        Relator->Limpa();
        EXPECT_FALSE(GravaDepoisDeUmBom(caso.Comando)) << caso.Caso;
        EXPECT_EQ(Contagem("FERIADO"), 0) << caso.Caso; // the whole script was undone
        // A failed save leaves the script empty, so no statement carries into the next case.
        EXPECT_EQ(TModel::RetornaScript(), "");
        ConfereMensagemClassificada(MensagensRecebidas(), 2, TituloBanco, caso.Caso);
    }
}

TEST_F(Classificacao, ServidorInalcancavel)
{
    // A port nobody listens on: bound for a moment to find it free, then released.
    QTcpServer livre;
    // Listening without a port takes a free one; closing releases it, so nothing answers there.
    ASSERT_TRUE(livre.listen(QHostAddress::LocalHost));
    const quint16 porta = livre.serverPort();
    livre.close();
    DMServer.reset();
    DMClient.reset();
    Conecta("127.0.0.1/" + QString::number(porta), Pasta.filePath("NENHUM.FDB"));
    ASSERT_FALSE(Conectado);
    Relator->Limpa();
    TModel::AdicionaScript("INSERT INTO FERIADO (DATA) VALUES ('2030-01-01')");
    // Classified as a connection error, number 3, with the server's own text kept at the end of
    // the message.
    EXPECT_FALSE(TModel::GravaScriptNoBanco());
    ConfereMensagemClassificada(MensagensRecebidas(), 3, TituloConexao, "rede");
    EXPECT_TRUE(MensagensRecebidas().back().Texto.contains("Unable to complete network request"));
}

TEST_F(Classificacao, ConexaoDerrubadaNoMeio)
{
    // The database is shut down under an open attachment: Firebird's words
    // ("connection shutdown") do not say "network", its code does.
    ASSERT_EQ(DMServer->SQLConnectionServer.Consulta("SELECT 1 FROM RDB$DATABASE").Linhas.size(), 1u);
    // Runs gfix as SYSDBA on the test database; true only when it ends within 60 s with exit code
    // 0.
    const auto gfix = [&](const QStringList& p_Argumentos) {
        QProcess processo;
        processo.start("gfix", QStringList{"-user", "SYSDBA"} + p_Argumentos + QStringList{Banco});
        return processo.waitForFinished(60000) && processo.exitCode() == 0;
    };
    // Shuts the database down at once, forcing off open attachments.
    ASSERT_TRUE(gfix({"-shut", "full", "-force", "0"}));
    TModel::AdicionaScript("INSERT INTO FERIADO (DATA) VALUES ('2030-01-01')");
    EXPECT_FALSE(TModel::GravaScriptNoBanco());
    EXPECT_TRUE(gfix({"-online"}));
    ConfereMensagemClassificada(MensagensRecebidas(), 3, TituloConexao, "queda");
    // The text holds no network word in any case, so the number 3 cannot have come from matching
    // the text.
    EXPECT_FALSE(MensagensRecebidas().back().Texto.toUpper().contains("NETWORK"));
}

// Plain texts are classified by their words in any case. Traced from the cases: "network error
// near a UNIQUE index" is both UK and NW yet gets 2, while "the Network went down", NW only, gets
// 3. "primary key violation" is PK without UK, and a text that matches nothing gets 10.
TEST(ClassificacaoPorTexto, FrasesEmQualquerCaixa)
{
    const struct
    {
        const char* Texto;
        TClasse Classe;
        int Numero;
    } casos[] = {
        {"violation of Foreign Key constraint", {false, true, false, false, false}, 2},
        {"primary key violation", {true, false, false, false, false}, 2},
        {"network error near a UNIQUE index", {false, false, true, false, true}, 2},
        {"bad checksum on page", {false, false, false, true, false}, 2},
        {"the Network went down", {false, false, false, false, true}, 3},
        {"arithmetic overflow", {false, false, false, false, false}, 10},
        {"", {false, false, false, false, false}, 10},
    };
    for (const auto& caso : casos) {
        TRelatorTeste relator;
        const Exception erro(caso.Texto);
        ConfereClasse(erro, caso.Classe, caso.Texto);
        EDBException::TrataErroBanco(erro);
        const auto mensagens = relator.Mensagens();
        ASSERT_EQ(mensagens.size(), 1u);
        EXPECT_EQ(mensagens[0].Numero, caso.Numero) << caso.Texto;
        EXPECT_TRUE(mensagens[0].Texto.endsWith(caso.Texto)) << caso.Texto;
        EXPECT_TRUE(mensagens[0].ManterSeta);
    }
    // Errors from outside the program's hierarchy are read by their text.
    TRelatorTeste relator;
    // Read by its text alone: NETWORK picks the connection title, and "x", matching nothing, gets
    // the generic one.
    EDBException::TrataErroBanco(std::runtime_error("NETWORK down"));
    ASSERT_EQ(relator.Mensagens().size(), 1u);
    EXPECT_EQ(relator.Mensagens()[0].Texto, TituloConexao + "NETWORK down");
    relator.Limpa();
    EDBException::TrataErroBanco(std::runtime_error("x"));
    EXPECT_EQ(relator.Mensagens()[0].Texto, TituloOutro + "x");
}
