/*
 * Exercises GetClientDataSet and the code around it: ExtraiNomeTabela, the choice of provider on
 * DMServer's LocalConnectionCS, field conversion of fetched rows, reopening, and error messages
 * and logging. It also covers two threads sharing one attachment, Open_Dataset, and queries run on
 * a private attachment from a worker thread. Every test after the first uses the Consulta fixture,
 * which connects before the body runs. Messages are read back through MensagensRecebidas and the
 * log through Log.
 */
#include "comum/AmbienteDados.h"

#include "data/untInfoConexao.h"

#include <QThread>

#include <thread>

// The name is the upper-cased word after the last FROM, in any case. A subquery yields the inner
// table with its closing parenthesis, as in ROZERERO). With no FROM the first word comes back
// (EXECUTE). A newline before FROM is not a separator, so SELECT is returned, and an empty
// statement gives an empty name.
TEST(ExtraiNomeTabela, PrimeiraPalavraDepoisDoUltimoFrom)
{
    struct Caso { const char* sql; const char* tabela; };
    const Caso casos[] = {
        {"SELECT * FROM UC_USUARIOS WHERE ID = 1", "UC_USUARIOS"},
        {"select a from cidade", "CIDADE"},
        {"SELECT X FROM (SELECT Y FROM ROZERERO) T", "ROZERERO)"},
        {"SELECT A FROM T1 WHERE B IN (SELECT C FROM T2)", "T2)"},
        {"EXECUTE PROCEDURE P", "EXECUTE"},
        {"SELECT A\nFROM T1", "SELECT"},
        {"", ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ExtraiNomeTabela(c.sql), c.tabela) << c.sql;
}

// SetUp runs the base fixture first and then connects. The ASSERT_TRUE is a fatal failure inside
// SetUp, so googletest skips the test body when no connection was made.
class Consulta : public AmbienteDados
{
protected:
    void SetUp() override
    {
        AmbienteDados::SetUp();
        Conecta();
        ASSERT_TRUE(Conectado);
    }
};

// With no class name the default provider DSPConsultaPadrao is used, whatever provider is passed.
// With class TDMServer the named provider is kept.
TEST_F(Consulta, EscolheOProvedor)
{
    const QString sql = "SELECT CODROZERERO FROM ROZERERO";
    struct Caso { QString classe, provedor; const char* esperado; };
    const Caso casos[] = {
        {"", "DSPConsulta3", "DSPConsultaPadrao"},
        {"TDMServer", "DSPConsulta3", "DSPConsulta3"},
    };
    for (const Caso& c : casos) {
        auto dados = DMClient->GetClientDataSet(nullptr, sql, c.classe, c.provedor, false, false);
        ASSERT_NE(dados, nullptr) << c.esperado;
        EXPECT_EQ(dados->ProviderName, c.esperado);
        // Each data set is attached to DMServer's LocalConnectionCS, which is left connected after
        // the call.
        EXPECT_EQ(dados->RemoteServer, &DMServer->LocalConnectionCS);
        EXPECT_TRUE(DMServer->LocalConnectionCS.Connected);
    }
    // "DSP_" + table: there is a provider for UC_USUARIOS, none for ROZERERO.
    auto semProvedor = DMClient->GetClientDataSet(nullptr, sql, "TDMServer", "", false, false);
    // The missing provider makes GetClientDataSet return nullptr after exactly one message, which
    // names the provider it looked for.
    EXPECT_EQ(semProvedor, nullptr);
    const auto mensagens = MensagensRecebidas();
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_TRUE(mensagens[0].Texto.contains("DSP_ROZERERO"));
}

// Checks field conversions on one row. Accented text comes back unchanged, and NUMERIC 2.5 reads
// as 2,5 as a string. DATE and TIMESTAMP print as dd/MM/yyyy and dd/MM/yyyy hh:mm:ss. A NULL reads
// as an empty string, 0 and an invalid date. 'ABC' cast to CHAR(5) keeps its two padding spaces,
// and an unknown field name throws EDatabaseError.
TEST_F(Consulta, LinhasNomeadasDeCadaTipo)
{
    BancoTeste::TConexao(Banco).Executa(
        "INSERT INTO ATEND_TERMINAL (CODATEND_TERM, NOME_TERM, ATENDIMENTO, NUMERO_MESA, LOCAL_ATEND) "
        "VALUES (1, 'MESA01', 'PN', '07', 'Guichê Açaí')");
    auto dados = DMClient->GetClientDataSet(
        nullptr,
        "SELECT T.LOCAL_ATEND, T.CODATEND_TERM, CAST(2.5 AS NUMERIC(9,2)) AS VALOR, CAST('2022-01-18' AS DATE) AS DIA, "
        "CAST('2022-01-18 10:04:30' AS TIMESTAMP) AS MOMENTO, CAST(NULL AS VARCHAR(5)) AS NADA, "
        "CAST('ABC' AS CHAR(5)) AS FIXO FROM ATEND_TERMINAL T",
        "", "", false, false);
    ASSERT_NE(dados, nullptr);
    ASSERT_EQ(dados->RecordCount(), 1);
    EXPECT_EQ(dados->FieldByName("LOCAL_ATEND").AsString(), "Guichê Açaí");
    EXPECT_EQ(dados->FieldByName("CODATEND_TERM").AsInteger(), 1);
    EXPECT_EQ(dados->FieldByName("VALOR").AsFloat(), 2.5);
    EXPECT_EQ(dados->FieldByName("VALOR").AsString(), "2,5");
    EXPECT_EQ(dados->FieldByName("DIA").AsString(), "18/01/2022");
    EXPECT_EQ(dados->FieldByName("DIA").AsDateTime(), QDateTime(QDate(2022, 1, 18), QTime(0, 0)));
    EXPECT_EQ(dados->FieldByName("MOMENTO").AsDateTime(), QDateTime(QDate(2022, 1, 18), QTime(10, 4, 30)));
    EXPECT_FALSE(dados->FieldByName("NADA").AsDateTime().isValid());
    EXPECT_EQ(dados->FieldByName("MOMENTO").AsString(), "18/01/2022 10:04:30");
    EXPECT_TRUE(dados->FieldByName("NADA").IsNull());
    EXPECT_EQ(dados->FieldByName("NADA").AsString(), "");
    EXPECT_EQ(dados->FieldByName("NADA").AsInteger(), 0);
    EXPECT_EQ(dados->FieldByName("FIXO").AsString(), "ABC  "); // CHAR values are not trimmed
    EXPECT_THROW(dados->FieldByName("NAO_EXISTE"), EDatabaseError);
    dados->Next();
    EXPECT_TRUE(dados->Eof());
}

// Close leaves the data set at Eof, and Open runs the statement again. A row inserted in between
// therefore shows up: the count goes from 0 to 1.
TEST_F(Consulta, ReabrirVeLinhasNovas)
{
    auto dados = DMClient->GetClientDataSet(nullptr, "SELECT CODATEND_SENHA FROM ATEND_SENHA", "", "", false, false);
    ASSERT_NE(dados, nullptr);
    EXPECT_EQ(dados->RecordCount(), 0);
    BancoTeste::TConexao(Banco).Executa(BancoTeste::InsereSenha(1, "A", 1, 1, "A", "1"));
    dados->Close();
    EXPECT_TRUE(dados->Eof());
    dados->Open();
    EXPECT_EQ(dados->RecordCount(), 1);
    EXPECT_EQ(dados->FieldByName("CODATEND_SENHA").AsInteger(), 1);
}

// On a failed statement, GetClientDataSet returns nullptr and shows one message, number 0 with
// Tipo value 16. Its text starts with "Erro ao abrir consulta:" and carries the database's error,
// which names the bad column.
TEST_F(Consulta, FalhaMostraRegistraENaoDevolveNada)
{
    const QString sql = "SELECT NAO_EXISTE FROM ATEND_SENHA";
    auto dados = DMClient->GetClientDataSet(nullptr, sql, "", "", false, false);
    EXPECT_EQ(dados, nullptr);
    const auto mensagens = MensagensRecebidas();
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0].Numero, 0);
    EXPECT_EQ(mensagens[0].Tipo.Valor(), 16);
    // The database's words on screen; the statement only in the log.
    EXPECT_TRUE(mensagens[0].Texto.startsWith("Erro ao abrir consulta:\r\n")) << mensagens[0].Texto.toStdString();
    EXPECT_TRUE(mensagens[0].Texto.contains("NAO_EXISTE")) << mensagens[0].Texto.toStdString();
    EXPECT_FALSE(mensagens[0].Texto.contains(sql)) << mensagens[0].Texto.toStdString();
    // The error line is written even with the log switch off.
    EXPECT_EQ(TInfoConexao::GetInstance().LogAtivo, "N");
    EXPECT_TRUE(Log().contains("  GetClientDataSet - 3a.ERRO ")) << Log().toStdString();
    EXPECT_TRUE(Log().contains("SQL: " + sql)) << Log().toStdString();
    EXPECT_FALSE(Log().contains("GetClientDataSet - 1.In"));
    // The server-side data set SQLDSConsultaPadrao is left inactive after the failure. The query
    // below then checks that the same provider still opens.
    EXPECT_FALSE(DMServer->DataSet("SQLDSConsultaPadrao").Active);

    // The connection is still good for the next query.
    EXPECT_NE(DMClient->GetClientDataSet(nullptr, "SELECT 1 AS UM FROM RDB$DATABASE", "", "", false, false), nullptr);
}

// True as the last argument adds a second message after the error, announcing that the system will
// end. The call itself still returns nullptr here.
TEST_F(Consulta, FalhaComAbortarAnunciaOFim)
{
    EXPECT_EQ(DMClient->GetClientDataSet(nullptr, "SELECT X FROM NAO_EXISTE", "", "", false, true), nullptr);
    const auto mensagens = MensagensRecebidas();
    ASSERT_EQ(mensagens.size(), 2u);
    EXPECT_EQ(mensagens[1].Texto, "O Sistema será finalizado.");
    EXPECT_EQ(mensagens[1].Tipo.Valor(), 16);
}

// Each thread reopens its own TClientDataSet 200 times through the same provider on
// LocalConnectionCS. Any exception or wrong value is counted, so the test passes only if
// concurrent reopening through the shared attachment never throws and never returns a wrong row.
TEST_F(Consulta, DuasThreadsNaMesmaConexao)
{
    // The poller and the window thread share the module's one attachment.
    BancoTeste::TConexao(Banco).Executa(BancoTeste::InsereSenha(1, "A", 1, 1, "A", "1"));
    // Atomic because both threads increment it.
    std::atomic<int> falhas{0};
    auto trabalho = [&] {
        TClientDataSet dados;
        dados.RemoteServer = &DMServer->LocalConnectionCS;
        dados.ProviderName = "DSPConsultaPadrao";
        dados.CommandText = "SELECT SIGLA_SENHA FROM ATEND_SENHA";
        for (int i = 0; i < 200; ++i) {
            try {
                dados.Close();
                dados.Open();
                if (dados.FieldByName("SIGLA_SENHA").AsString() != "A")
                    ++falhas;
            } catch (...) {
                ++falhas;
            }
        }
    };
    // The same lambda runs on a second QThread and on the calling thread at once. wait must finish
    // before delete, because destroying a QThread that is still running is an error in Qt.
    QThread* outra = QThread::create(trabalho);
    outra->start();
    trabalho();
    outra->wait();
    delete outra;
    EXPECT_EQ(falhas, 0);
}

// SetRemoteServer with ps_DSP1 sets provider DSPConsulta1, and Open_Dataset returns true on
// success. On failure it returns false with one message starting "Erro ocorrido:" that names the
// missing table. The SQL is kept off the screen and written to the log.
TEST_F(Consulta, OpenDataset)
{
    TClientDataSet dados;
    DMClient->SetRemoteServer(dados, TProviderServer::ps_DSP1);
    EXPECT_EQ(dados.ProviderName, "DSPConsulta1");
    dados.CommandText = "SELECT COUNT(*) AS N FROM ATEND_TIPO";
    EXPECT_TRUE(DMServer->Open_Dataset(dados));
    EXPECT_EQ(dados.FieldByName("N").AsInteger(), 0);
    dados.CommandText = "SELECT COUNT(*) FROM TABELA_AUSENTE";
    EXPECT_FALSE(DMServer->Open_Dataset(dados));
    const auto mensagens = MensagensRecebidas();
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_TRUE(mensagens[0].Texto.startsWith("Erro ocorrido:\r\n"));
    EXPECT_TRUE(mensagens[0].Texto.contains("TABELA_AUSENTE")) << mensagens[0].Texto.toStdString();
    EXPECT_FALSE(mensagens[0].Texto.contains(dados.CommandText)) << "no SQL on the screen";
    EXPECT_TRUE(Log().contains("SQL: " + dados.CommandText)) << Log().toStdString();
}

// From a worker thread: an attachment of its own (not the program's, which
// stays free for the window thread), let go after the call; the rows stay;
// a failed statement is told as any query's.
TEST_F(Consulta, ConexaoPropriaNumaThread)
{
    // CURRENT_CONNECTION is the attachment id. A worker id that differs from the program's shows
    // that the worker used a different attachment.
    const QString sql = "SELECT CURRENT_CONNECTION AS ID FROM RDB$DATABASE";
    auto programa = DMClient->GetClientDataSet(nullptr, sql, "", "", false, false);
    ASSERT_NE(programa, nullptr);
    const qint64 idPrograma = programa->FieldByName("ID").AsInteger();
    std::unique_ptr<TClientDataSet> propria;
    std::unique_ptr<TClientDataSet> falha;
    // propria and falha are written only in the worker and read only after join, and join orders
    // those accesses.
    std::thread([&] {
        propria = TDMClient::ConsultaEmConexaoPropria(sql);
        falha = TDMClient::ConsultaEmConexaoPropria("SELECT NAO_EXISTE FROM ATEND_SENHA");
    }).join();
    ASSERT_NE(propria, nullptr);
    EXPECT_NE(propria->FieldByName("ID").AsInteger(), idPrograma);
    EXPECT_EQ(falha, nullptr);
    const auto mensagens = MensagensRecebidas();
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_TRUE(mensagens[0].Texto.startsWith("Erro ao abrir consulta:\r\n")) << mensagens[0].Texto.toStdString();
    // Only the program's attachment is left.
    auto anexos = DMClient->GetClientDataSet(
        nullptr, "SELECT COUNT(*) AS N FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                 "AND MON$REMOTE_PROTOCOL IS NULL AND MON$SYSTEM_FLAG = 0", "", "", false, false);
    // The query counts local, non-system attachments other than the current one. Zero means both
    // worker attachments were released, the failing one included.
    ASSERT_NE(anexos, nullptr);
    EXPECT_EQ(anexos->FieldByName("N").AsInteger(), 0);
}
