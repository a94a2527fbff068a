/*
 * Exercises the SQL statement factory and the model layer that drives it. The Factory fixture
 * checks, without a database, the exact text of generated INSERT, UPDATE, DELETE and SELECT
 * statements, literal formatting, required-field checks, copying and comparison. FactoryNoBanco
 * runs round trips, generators and name look-ups against a real database. Generated statements
 * collect in one pending script held by the factory, each followed by the separator Sep, and tests
 * read it through RetornaScript or the out parameter. Messages the code would display are captured
 * by TRelatorTeste and asserted by number, text, type and wait time.
 */
#include "AmbienteMapeamento.h"
#include "EntidadeTeste.h"

#include "diagnostics/untLog.h"
#include "mapping/untCidadeCTR.h"
#include "mapping/untFactorySQL.h"
#include "mapping/untRozereroCTR.h"
#include "mapping/untUC_VersaoCTR.h"

#include <functional>

namespace {

// Text expected after every generated statement; tests compare whole scripts against it and count
// how often it occurs, so its exact characters matter.
const QString Sep = " |#|@|*|";

// Statement factory tests without a database: the pending script only.
class Factory : public ::testing::Test
{
protected:
    // The pending script belongs to the factory, not to the fixture, so it is reset before and
    // after each test to keep statements from leaking between tests.
    void SetUp() override { TFactorySQL::InicializaScript(); }
    void TearDown() override { TFactorySQL::InicializaScript(); }
    // Captures every message instead of showing it, so a test can assert its count, number, text,
    // type and wait time.
    TRelatorTeste Relator;
};

} // namespace

TEST_F(Factory, InsertDoExemplo)
{
    // The arguments follow the column order of the expected INSERT: code, name, state, IBGE code,
    // country and SIAFI code.
    TCidadeCTR cidade = Cidade(6, "CIDADE B", "**", "989999999", "ARGENTINA", "0001");
    QString script;
    ASSERT_TRUE(TFactorySQL::GeraScriptInsert(cidade, &script));
    // Every value is quoted, even the numeric key, and the statement ends with a semicolon, a
    // space and the separator.
    EXPECT_EQ(script, "INSERT INTO CIDADE(CODCIDADE,CIDADE,ESTADO,CODIBGE,PAIS,CODIGOSIAFI) VALUES "
                      "('6','CIDADE B','**','989999999','ARGENTINA','0001');  |#|@|*|");
    // A second statement goes after the first; the out text is the whole script.
    TCidadeCTR outra = Cidade(7, "DOURADOS", "MS", "5003702", "BRASIL", "");
    outra.LISTA_NULOS << "codigosiafi"; // list membership ignores letter case
    // The out parameter receives the whole pending script, so it now holds both INSERTs.
    ASSERT_TRUE(TFactorySQL::GeraScriptInsert(outra, &script));
    // The empty SIAFI value named in the null list is written as an unquoted NULL rather than an
    // empty string.
    EXPECT_TRUE(script.endsWith("VALUES ('7','DOURADOS','MS','5003702','BRASIL',NULL);  |#|@|*|"));
    // The script ends with the separator, yet two statements give exactly two parts, so no empty
    // trailing part is counted.
    EXPECT_EQ(SeparaTexto(script).size(), 2);
    EXPECT_EQ(TFactorySQL::RetornaScript(), script);
}

TEST_F(Factory, FormatosDeDataEHora)
{
    // Each case pairs a TDateTime with its expected text: month/day/year with 24-hour time, the
    // date alone when there is no time, and the time alone when there is no date. Zero counts as a
    // time and gives 00:00:00.
    const struct
    {
        TDateTime Valor;
        const char* Texto;
    } casos[] = {
        {DataHoraParaTDateTime(QDateTime(QDate(2020, 3, 25), QTime(14, 5))), "03/25/2020 14:05:00"},
        {DataParaTDateTime(QDate(2020, 3, 25)), "03/25/2020"},
        {HoraParaTDateTime(QTime(8, 30)), "08:30:00"},
        {0, "00:00:00"},
        {DataHoraParaTDateTime(QDateTime(QDate(1999, 12, 1), QTime(0, 0, 1))), "12/01/1999 00:00:01"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(TFactorySQL::TextoDataHora(caso.Valor), caso.Texto);
}

TEST_F(Factory, LiteraisPorTipoDeColuna)
{
    TEntidadeTeste e;
    e.OBS = "linha";
    e.CODIGO = 5;
    e.NOME = "O'Brien da Silva"; // 16 characters for a column of 10
    e.VALOR = 1234.5;
    e.MOMENTO = QDateTime(QDate(2020, 3, 25), QTime(14, 5));
    e.HORA = QTime(8, 30);
    e.SITUACAO = "A";
    e.QUANTIDADE = 3;
    e.APELIDO = "calculado";
    QString script;
    ASSERT_TRUE(TFactorySQL::GeraScriptInsert(e, &script));
    // The name is cut to the column's 10 characters before its quote is doubled: "O'Brien da" has
    // 10 characters and becomes 'O''Brien da'. APELIDO is not written, and the money value keeps
    // its decimal point.
    EXPECT_EQ(script, "INSERT INTO TESTE_TIPOS(OBS,CODIGO,NOME,VALOR,MOMENTO,HORA,SITUACAO,QUANTIDADE) VALUES "
                      "('linha','5','O''Brien da','1234.5','03/25/2020 14:05:00','08:30:00','A','3'); "
                          + Sep);

    // Columns in the null list: NULL, but 0 for money in an INSERT.
    TFactorySQL::InicializaScript();
    // These values are set, yet the listed columns are written as null anyway.
    e.LISTA_NULOS = {"VALOR", "QUANTIDADE", "OBS"};
    ASSERT_TRUE(TFactorySQL::GeraScriptInsert(e, &script));
    EXPECT_TRUE(script.contains("VALUES (NULL,'5','O''Brien da',0,'03/25/2020 14:05:00','08:30:00','A',NULL)"))
        << script.toStdString();
    TFactorySQL::InicializaScript();
    // In the UPDATE, VALOR becomes NULL as well, the key CODIGO appears only in WHERE, and OBS
    // moves to the end, although it comes first in the INSERT.
    ASSERT_TRUE(TFactorySQL::GeraScriptAtualizar(e, &script));
    EXPECT_EQ(script, "UPDATE TESTE_TIPOS SET NOME = 'O''Brien da',VALOR = NULL,MOMENTO = '03/25/2020 14:05:00',"
                      "HORA = '08:30:00',SITUACAO = 'A',QUANTIDADE = NULL,OBS = NULL WHERE CODIGO = '5'; "
                          + Sep);
}

TEST_F(Factory, SeparadorDentroDeUmValorNaoDivideOScript)
{
    // The separator is placed inside values, one copy between quote characters, so the test can
    // check that only the separators ending statements split the script.
    TCidadeCTR cidade = Cidade(1, "A" + Sep + "B", "'" + Sep + "'", "1", "X", "");
    cidade.CODIGOSIAFI = Sep + Sep;
    QString script;
    ASSERT_TRUE(TFactorySQL::GeraScriptInsert(cidade, &script));
    ASSERT_TRUE(TFactorySQL::GeraScriptExcluir(cidade, &script));
    // Two statements, each ended by the one separator after it.
    const QStringList comandos = SeparaTexto(script);
    ASSERT_EQ(comandos.size(), 2) << script.toStdString();
    EXPECT_TRUE(comandos[0].startsWith("INSERT INTO CIDADE"));
    EXPECT_TRUE(comandos[1].startsWith("DELETE FROM CIDADE WHERE CODCIDADE = '1'"));
    // The four copies put into values do not appear verbatim in the script; only the two
    // terminators remain.
    EXPECT_EQ(script.count(Sep), 2);
}

TEST_F(Factory, AtualizacaoComCopia)
{
    TCidadeCTR original = Cidade(7, "DORADOS", "SP", "5003702", "BRASIL", "9123");
    // The copy supplies the old values, and only columns that differ from it enter the SET list.
    TCidadeCTR cidade = original;
    QString script;
    // Nothing changed: nothing appended, still true.
    ASSERT_TRUE(TFactorySQL::GeraScriptAtualizar(cidade, &script, &original));
    EXPECT_EQ(script, "");
    cidade.CIDADE = "DOURADOS";
    cidade.ESTADO = "MS";
    ASSERT_TRUE(TFactorySQL::GeraScriptAtualizar(cidade, &script, &original));
    // PAIS, CODIBGE and CODIGOSIAFI are unchanged and left out.
    EXPECT_EQ(script, "UPDATE CIDADE SET CIDADE = 'DOURADOS',ESTADO = 'MS' WHERE CODCIDADE = '7'; " + Sep);

    // A changed key is only the condition; a column in the do-not-update
    // list is left alone; a memo goes last; a time column is always written.
    TFactorySQL::InicializaScript();
    TEntidadeTeste antes;
    antes.CODIGO = 1;
    antes.HORA = QTime(9, 0);
    TEntidadeTeste depois = antes;
    depois.CODIGO = 2;
    depois.OBS = "nota";
    depois.NOME = "novo";
    depois.SITUACAO = "I";
    depois.LISTA_NAO_ATUALIZAR = {"situacao"};
    ASSERT_TRUE(TFactorySQL::GeraScriptAtualizar(depois, &script, &antes));
    // CODIGO went from 1 to 2, and WHERE uses the new value 2. HORA is equal in both objects but
    // is still written, while SITUACAO changed and is omitted.
    EXPECT_EQ(script, "UPDATE TESTE_TIPOS SET NOME = 'novo',HORA = '09:00:00',OBS = 'nota' WHERE CODIGO = '2'; " + Sep);
}

TEST_F(Factory, ExclusaoPorChaveOuFiltro)
{
    TCidadeCTR cidade = Cidade(3, "X", "MS", "", "BRASIL", "");
    QString script;
    // A filter passed as the third argument replaces the key condition and is copied as given,
    // without quoting.
    ASSERT_TRUE(TFactorySQL::GeraScriptExcluir(cidade, &script, "CODCIDADE > 10"));
    EXPECT_EQ(script, "DELETE FROM CIDADE WHERE CODCIDADE > 10; " + Sep);
    TFactorySQL::InicializaScript();
    TUC_VersaoCTR versao;
    versao.ID_VERSAO = 4;
    versao.VERSAO = "1.0'2";
    ASSERT_TRUE(TFactorySQL::GeraScriptExcluir(versao, &script));
    // A composite key gives one equality per key column joined by AND, each value quoted with its
    // inner quote doubled.
    EXPECT_EQ(script, "DELETE FROM UC_VERSAO WHERE ID_VERSAO = '4' AND VERSAO = '1.0''2'; " + Sep);
}

TEST_F(Factory, SemChaveNaoAlteraNemExcluiATabelaToda)
{
    TEntidadeSemChave entidade;
    entidade.NOME = "x";
    const TEntidadeSemChave copia;
    const struct
    {
        const char* Caso;
        // Wrapping each entry point in a callable lets the same three checks run on all four.
        std::function<bool()> Gera;
    } casos[] = {
        {"alteração", [&] { return TFactorySQL::GeraScriptAtualizar(entidade); }},
        {"alteração com cópia", [&] { return TFactorySQL::GeraScriptAtualizar(entidade, nullptr, &copia); }},
        {"exclusão", [&] { return TFactorySQL::GeraScriptExcluir(entidade); }},
        {"exclusão pelo modelo", [&] { return TModel::Excluir(entidade, false, QString()); }},
    };
    for (const auto& caso : casos) {
        // Clearing per case makes the expected count of one message refer to that case alone.
        Relator.Limpa();
        // With no key, every path refuses, appends nothing and reports one message naming the
        // table, instead of producing a statement without WHERE.
        EXPECT_FALSE(caso.Gera()) << caso.Caso;
        EXPECT_EQ(TFactorySQL::RetornaScript(), "") << caso.Caso;
        ASSERT_EQ(Relator.Mensagens().size(), 1u) << caso.Caso;
        EXPECT_TRUE(Relator.Mensagens()[0].Texto.contains("TESTE_SEM_CHAVE")) << caso.Caso;
    }
    // A condition the program writes still deletes by it.
    EXPECT_TRUE(TFactorySQL::GeraScriptExcluir(entidade, nullptr, "NOME = 'x'"));
    EXPECT_EQ(TFactorySQL::RetornaScript(), "DELETE FROM TESTE_SEM_CHAVE WHERE NOME = 'x'; " + Sep);
}

TEST_F(Factory, CamposObrigatorios)
{
    TCidadeCTR cidade = Cidade(1, "", "", "1", "BRASIL", "");
    cidade.LISTA_NAO_NULOS = {"CIDADE", "ESTADO", "CODIGOSIAFI"};
    EXPECT_FALSE(TFactorySQL::ValidaCamposObrigatorios(cidade));
    // Starting with "x" shows that a refused insert empties the out parameter.
    QString script = "x";
    EXPECT_FALSE(TFactorySQL::GeraScriptInsert(cidade, &script));
    EXPECT_EQ(script, "");
    EXPECT_FALSE(TFactorySQL::GeraScriptAtualizar(cidade, &script));
    EXPECT_EQ(TFactorySQL::RetornaScript(), "");
    const auto mensagens = Relator.Mensagens();
    // One message comes from the direct validation and one from each refused statement. Number 16
    // names the first missing column in parentheses, while number 11 omits it.
    ASSERT_EQ(mensagens.size(), 3u);
    EXPECT_EQ(mensagens[0].Numero, 16);
    EXPECT_EQ(mensagens[0].Texto, QString("Campo(s) de preenchimento obrigatório: (CIDADE)\r\nCidade, Estado, Cód. SIAFI"));
    // The message type combines an icon and a button set with |.
    EXPECT_EQ(mensagens[0].Tipo, TIconeMensagem::Informacao | TBotoesMensagem::Ok);
    EXPECT_EQ(mensagens[1].Numero, 11);
    EXPECT_EQ(mensagens[1].Texto, QString("Campo(s) de preenchimento obrigatório:\r\nCidade, Estado, Cód. SIAFI"));
    EXPECT_EQ(mensagens[2].Numero, 11);
    // A calculated column is never required.
    TRozereroCTR rozerero;
    rozerero.LISTA_NAO_NULOS = {"CIDADE", "ESTADO"};
    EXPECT_TRUE(TFactorySQL::ValidaCamposObrigatorios(rozerero));
}

TEST_F(Factory, PassosDoModelo)
{
    TEntidadeTeste e;
    e.CODIGO = 1;
    e.NOME = "n";
    // With p_UsaJSON an insert only validates.
    EXPECT_TRUE(TModel::Inserir(e, true));
    EXPECT_EQ(TModel::RetornaScript(), "");
    // Counters on the test entity record how often the model ran the security step and the
    // generator step.
    EXPECT_EQ(e.VezesSeguranca, 0);
    EXPECT_EQ(e.VezesGenerator, 0);
    // An update skips only the security rules.
    EXPECT_TRUE(TModel::Atualizar(e, nullptr, true));
    EXPECT_TRUE(TModel::RetornaScript().startsWith("UPDATE TESTE_TIPOS"));
    EXPECT_EQ(e.VezesSeguranca, 0);
    // A delete returns the entity's answer and appends nothing.
    TModel::InicializaScript();
    e.Pode = false;
    // Excluir gives back the entity's Pode flag as its result.
    EXPECT_FALSE(TModel::Excluir(e, false, QString()));
    e.Pode = true;
    EXPECT_TRUE(TModel::Excluir(e, true, QString()));
    EXPECT_EQ(TModel::RetornaScript(), "");
    // A plain insert runs the security step and the generator once each.
    EXPECT_TRUE(TModel::Inserir(e, false));
    EXPECT_EQ(e.VezesSeguranca, 1);
    EXPECT_EQ(e.VezesGenerator, 1);
    e.Seguro = false;
    // With Seguro false the update fails and appends nothing, so the only statement left is the
    // INSERT just made.
    EXPECT_FALSE(TModel::Atualizar(e, nullptr, false));
    EXPECT_EQ(SeparaTexto(TModel::RetornaScript()).size(), 1);
    // AdicionaScript takes raw text and appends the separator itself.
    TModel::AdicionaScript("DELETE FROM TESTE_TIPOS");
    EXPECT_TRUE(TModel::RetornaScript().endsWith("DELETE FROM TESTE_TIPOS" + Sep));
}

TEST_F(Factory, ConsultaPorChave)
{
    TCidadeCTR cidade;
    EXPECT_EQ(TFactorySQL::MontaSelectConsulta(cidade, "5", "", "", "", ""),
              "SELECT CODCIDADE,CIDADE,ESTADO,CODIBGE,PAIS,CODIGOSIAFI FROM CIDADE WHERE CODCIDADE = '5'");
    // An empty code still filters by the key, with the value '0'.
    EXPECT_EQ(TFactorySQL::MontaSelectConsulta(cidade, "", "", "", "", ""),
              "SELECT CODCIDADE,CIDADE,ESTADO,CODIBGE,PAIS,CODIGOSIAFI FROM CIDADE WHERE CODCIDADE = '0'");
    // A caller's condition replaces the key filter, and the field list narrows the selected
    // columns.
    EXPECT_EQ(TFactorySQL::MontaSelectConsulta(cidade, "5", "", "CIDADE,ESTADO", "ESTADO = 'MS'", ""),
              "SELECT CIDADE,ESTADO FROM CIDADE WHERE ESTADO = 'MS'");
    TRozereroCTR rozerero;
    EXPECT_EQ(TFactorySQL::MontaSelectConsulta(rozerero, "1", "", "", "", ""),
              "SELECT CODROZERERO,CODIGO,NOME,CNPJ,GERENCIAEXECUTIVA,ENDERECO,NUMEROPREDIO,BAIRRO,CEP,DDD,TELEFONE,FAX,"
              "EMAIL,CPFTITULAR,TITULAR,CARGOTITULAR,SUBSTITUTO,CARGOSUBSTITUTO,OFICIALEMEXERCICIO,BANCO,AGENCIA,"
              "CONTACORRENTE,OFICIONOTAS,REGISTROIMOVEIS,REGISTROTITULOS,REGISTROCIVIL,PROTESTO,CODCIDADE,"
              "CODSERVENTIA,LOGOTIPO,LOGOREL,SALDO_LIVRO_DIARIO,SALDO_DEP_PREVIO FROM ROZERERO WHERE CODROZERERO = '1'");
    // Selection by substring: CODIGOSIAFI also asks for CODIGO.
    EXPECT_EQ(TFactorySQL::MontaSelectConsulta(rozerero, "1", "", "CODIGOSIAFI", "", ""),
              "SELECT CODIGO FROM ROZERERO WHERE CODROZERERO = '1'");
    // With a join the selection looks for the table's initial as alias prefix.
    EXPECT_EQ(TFactorySQL::MontaSelectConsulta(rozerero, "1", "", "R.NOME,X.CNPJ", "",
                                               " R JOIN CIDADE CID ON (R.CODCIDADE = CID.CODCIDADE)"),
              "SELECT NOME FROM ROZERERO R JOIN CIDADE CID ON (R.CODCIDADE = CID.CODCIDADE) WHERE CODROZERERO = '1'");
    TUC_VersaoCTR versao;
    // With a two-column key, the single code is compared with both key columns.
    EXPECT_EQ(TFactorySQL::MontaSelectConsulta(versao, "7", "", "", "", ""),
              "SELECT ID_VERSAO,UC_IDMODULO,VERSAO,ARQUIVO FROM UC_VERSAO WHERE ID_VERSAO = '7' AND VERSAO = '7'");
    TEntidadeTeste e;
    // The status argument adds SITUACAO = 'A', and the quote in the code is doubled.
    EXPECT_EQ(TFactorySQL::MontaSelectConsulta(e, "2'", "A", "NOME", "", ""),
              "SELECT NOME FROM TESTE_TIPOS WHERE CODIGO = '2''' AND SITUACAO = 'A'");
}

TEST_F(Factory, PerguntasSobreColunas)
{
    TEntidadeTeste e;
    EXPECT_TRUE(TFactorySQL::EhCampoTipoNumerico(e, "VALOR"));
    EXPECT_TRUE(TFactorySQL::EhCampoTipoNumerico(e, "CODIGO"));
    EXPECT_FALSE(TFactorySQL::EhCampoTipoNumerico(e, "NOME"));
    EXPECT_FALSE(TFactorySQL::EhCampoTipoNumerico(e, "NAO_EXISTE"));
    // An alias prefix before the column name is ignored when asking about the column's type.
    EXPECT_TRUE(TFactorySQL::EhCampoTipoData(e, "C.MOMENTO"));
    EXPECT_TRUE(TFactorySQL::EhCampoTipoData(e, "MOMENTO"));
    EXPECT_FALSE(TFactorySQL::EhCampoTipoData(e, "HORA"));
    EXPECT_TRUE(TFactorySQL::TemCampoFoneticoAssociado(e, "NOME"));
    EXPECT_FALSE(TFactorySQL::TemCampoFoneticoAssociado(e, "OBS"));
    // NOME holds 10 characters, so ten filled characters count as complete and nine do not.
    // NOME_BUSCA answers the same as NOME for ten characters.
    EXPECT_TRUE(TFactorySQL::PreencheuCampoCompleto(e, "NOME_BUSCA", "1234567890"));
    EXPECT_TRUE(TFactorySQL::PreencheuCampoCompleto(e, "NOME", "1234567890"));
    EXPECT_FALSE(TFactorySQL::PreencheuCampoCompleto(e, "NOME", "123456789"));
    EXPECT_FALSE(TFactorySQL::PreencheuCampoCompleto(e, "CODIGO", ""));
    // A composite key comes back as its column names joined by commas, in key order.
    EXPECT_EQ(TFactorySQL::RetornaChaveTabelaObjeto(TUC_VersaoCTR()), "ID_VERSAO,VERSAO");
    EXPECT_EQ(TFactorySQL::RetornaNomeTabelaObjeto(TRozereroCTR()), "ROZERERO");
    // The value is returned only when it equals one of the options separated by |, with spaces
    // around options ignored and letter case respected. An empty value gives an empty result.
    EXPECT_EQ(TModel::ValidaFaixaTexto("B", "A| B|C"), "B");
    EXPECT_EQ(TModel::ValidaFaixaTexto("b", "A|B"), "");
    EXPECT_EQ(TModel::ValidaFaixaTexto("", "A|B"), "");
}

TEST_F(Factory, CopiaEComparacao)
{
    TRozereroCTR rozerero;
    rozerero.CODROZERERO = 1;
    rozerero.NOME = "Cartório";
    rozerero.SALDO_DEP_PREVIO = 2.5;
    rozerero.LOGOTIPO = QImage(4, 4, QImage::Format_RGB32);
    rozerero.CIDADE = "calculada";
    // CopyObject also records the copy as TRozereroCTR's old value, so both hold the same shared
    // pointer.
    const std::shared_ptr<TModel> copia = TModel::CopyObject(rozerero);
    EXPECT_EQ(TRozereroCTR::OldValue(), copia);
    const auto& c = static_cast<const TRozereroCTR&>(*copia);
    EXPECT_EQ(c.NOME, QString("Cartório"));
    EXPECT_DOUBLE_EQ(c.SALDO_DEP_PREVIO, 2.5);
    EXPECT_TRUE(c.LOGOTIPO.isNull()); // pictures are not copied
    EXPECT_EQ(c.CIDADE, "");          // nor calculated columns
    // The original's picture differs from the copy's null picture, so the objects stay unequal
    // until the picture is cleared.
    EXPECT_FALSE(TModel::ObjetosIguais(rozerero, c));
    rozerero.LOGOTIPO = QImage();
    EXPECT_TRUE(TModel::ObjetosIguais(rozerero, c)); // calculated columns are not compared
    rozerero.CEP = "79800000";
    EXPECT_FALSE(TModel::ObjetosIguais(rozerero, c));
}

TEST_F(Factory, ScriptVazioNaoVaiAoServidor)
{
    TLocalConnection* anterior = gv_LocalConnection;
    gv_LocalConnection = nullptr; // no server at all: an empty script must not need one
    // An empty script succeeds without touching the connection.
    EXPECT_TRUE(TModel::GravaScriptNoBanco());
    EXPECT_EQ(TModel::RetornaScript(), "");
    // A script with a statement does need it: the failure is shown and the script emptied.
    TModel::AdicionaScript("DELETE FROM CIDADE");
    EXPECT_FALSE(TModel::GravaScriptNoBanco());
    EXPECT_EQ(TModel::RetornaScript(), "");
    // The global is restored before any ASSERT, which can return early, so later tests never
    // inherit a null connection.
    gv_LocalConnection = anterior;
    const auto mensagens = Relator.Mensagens();
    ASSERT_EQ(mensagens.size(), 1u);
    // The failed write reports a single message, number 10.
    EXPECT_EQ(mensagens[0].Numero, 10);
}

TEST_F(Factory, ConsultaQueFalhaAntesDeAbrirRepeteUmaVez)
{
    TLocalConnection* anterior = gv_LocalConnection;
    gv_LocalConnection = nullptr;
    TCidadeCTR cidade;
    // When the look-up fails, the result is null instead of the instance's address.
    EXPECT_EQ(TModel::Consultar(cidade, "1"), nullptr);
    EXPECT_EQ(TCidadeCTR::CarregaObjeto("1"), nullptr);
    // Without a code made of digits there is no look-up at all.
    EXPECT_NE(TCidadeCTR::CarregaObjeto("12a"), nullptr);
    EXPECT_NE(TCidadeCTR::CarregaObjeto(""), nullptr);
    gv_LocalConnection = anterior;
    const auto mensagens = Relator.Mensagens();
    ASSERT_EQ(mensagens.size(), 4u); // two attempts for each of the two look-ups
    for (const TMensagem& mensagem : mensagens) {
        EXPECT_EQ(mensagem.Numero, 3);
        EXPECT_TRUE(mensagem.Texto.startsWith("Erro de conexão com servidor. Mensagem recebida:\r\n"));
        EXPECT_GT(mensagem.TempoEspera, 0); // the display is unattended
    }
}

// The factory against a real database.
class FactoryNoBanco : public AmbienteMapeamento
{
};

TEST_F(FactoryNoBanco, IdaEVoltaDeCadaTipo)
{
    // The test table is created before the insert, from the statement text held by TEntidadeTeste.
    Conexao->Executa(TEntidadeTeste::CriaTabela);
    TEntidadeTeste e;
    e.CODIGO = 9;
    // The memo holds a quote, the separator and a line break, to prove they are stored and read
    // back unchanged.
    e.OBS = QString("Observação com ' e ") + Sep + " no meio\r\nsegunda linha";
    e.NOME = "Ação'";
    e.VALOR = 1234.5;
    e.MOMENTO = QDateTime(QDate(2020, 3, 25), QTime(14, 5, 7));
    e.HORA = QTime(8, 30);
    e.SITUACAO = "A";
    e.QUANTIDADE = 42;
    // InsertDireto executes at once instead of appending, so the pending script stays empty.
    ASSERT_TRUE(TModel::InsertDireto(e, true, true));
    EXPECT_EQ(TModel::RetornaScript(), "");

    TEntidadeTeste lido;
    // On success Consultar returns the address of the instance it filled.
    ASSERT_EQ(TModel::Consultar(lido, "9"), &lido);
    EXPECT_TRUE(TModel::ObjetosIguais(e, lido));
    EXPECT_EQ(lido.OBS, e.OBS);
    EXPECT_EQ(lido.MOMENTO, e.MOMENTO);
    EXPECT_FALSE(lido.HORA_IS_NULL);

    // With a status the look-up also compares the status column.
    TEntidadeTeste outro;
    // A status that does not match loads nothing, so CODIGO keeps its default of 0.
    TModel::Consultar(outro, "9", "I");
    EXPECT_EQ(outro.CODIGO, 0);
    TModel::Consultar(outro, "9", "A");
    EXPECT_EQ(outro.CODIGO, 9);

    // An empty time comes back marked as null.
    Conexao->Executa("UPDATE TESTE_TIPOS SET HORA = NULL");
    TEntidadeTeste semHora;
    // The fourth argument lists the only columns to load.
    TModel::Consultar(semHora, "9", "", "HORA");
    EXPECT_TRUE(semHora.HORA_IS_NULL);
    EXPECT_EQ(semHora.CODIGO, 0); // only the listed columns were loaded

    ASSERT_TRUE(TModel::Excluir(lido, false, QString()));
    // Excluir only appends the DELETE, and GravaScriptNoBanco runs it, after which the table is
    // empty.
    ASSERT_TRUE(TModel::GravaScriptNoBanco());
    EXPECT_EQ(Contagem("TESTE_TIPOS"), 0);
    EXPECT_TRUE(MensagensRecebidas().empty());
}

TEST_F(FactoryNoBanco, ConsultaSemLinhaDeixaAInstancia)
{
    TCidadeCTR cidade = Cidade(3, "Mantida", "MS", "", "BRASIL", "");
    // When no row matches, the fields keep their earlier values and the instance's address is
    // still returned.
    EXPECT_EQ(TModel::Consultar(cidade, "3"), &cidade);
    EXPECT_EQ(cidade.CIDADE, "Mantida");
    EXPECT_TRUE(MensagensRecebidas().empty());
}

TEST_F(FactoryNoBanco, GeneratorDaEmpresa)
{
    TCidadeCTR cidade;
    EXPECT_EQ(TModel::RetornaGenerator(cidade, 0), 0);
    EXPECT_EQ(TModel::RetornaGenerator(cidade, 1), 1);
    // The company codes 1, 99 and a non-numeric code all give the same result, with no message.
    EXPECT_EQ(TModel::RetornaGenerator(cidade, 0, "1"), 1);
    EXPECT_EQ(TModel::RetornaGenerator(cidade, 0, "99"), 1);
    EXPECT_EQ(TModel::RetornaGenerator(cidade, 0, "x"), 1);
    EXPECT_TRUE(MensagensRecebidas().empty());
    // Companies 2 to 98 have generators of their own (absent here: the name shows).
    EXPECT_EQ(TModel::RetornaGenerator(cidade, 0, "5"), 0);
    TEntidadeTeste pedido; // its generator is CODPEDIDO_GEN
    EXPECT_EQ(TModel::RetornaGenerator(pedido, 0, "5"), 0);
    EXPECT_EQ(TModel::RetornaGenerator(pedido, 0, "98"), 0);
    QStringList avisos;
    for (const TMensagem& mensagem : MensagensRecebidas()) {
        EXPECT_EQ(mensagem.Tipo.Icone, TIconeMensagem::Erro);
        avisos << mensagem.Texto;
    }
    // Company 5 appears as the two digits 05 inside each generator name, and 98 as 98. Each
    // missing generator gives one error message naming it.
    EXPECT_EQ(avisos, (QStringList{"Generator não existe no banco de dados: CODCIDADE_GEN05_GEN",
                                   "Generator não existe no banco de dados: CODPEDIDO05_GEN",
                                   "Generator não existe no banco de dados: CODPEDIDO98_GEN"}));
}

TEST_F(FactoryNoBanco, RetornaNomeSoComIdentificadores)
{
    Conexao->Executa("INSERT INTO CIDADE (CODCIDADE, CIDADE, ESTADO, CODIBGE, PAIS) VALUES (4, 'D''Oeste', 'MT', "
                     "'5100000', 'BRASIL')");
    // Values are passed as data: the caller gives D'Oeste with a single quote, both as a key and
    // in the result.
    EXPECT_EQ(TModel::RetornaNome("CIDADE", "CODCIDADE", "4", "CIDADE"), "D'Oeste");
    EXPECT_EQ(TModel::RetornaNome("CIDADE", "CIDADE", "D'Oeste", "ESTADO"), "MT");
    // A table or column argument that is not a plain identifier makes the call throw
    // EDatabaseError. The final count of 1 shows the DELETE after it never ran.
    EXPECT_THROW(TModel::RetornaNome("CIDADE; DELETE FROM CIDADE", "CODCIDADE", "4", "CIDADE"), EDatabaseError);
    EXPECT_THROW(TModel::RetornaNome("CIDADE", "CODCIDADE", "4", "CIDADE FROM CIDADE --"), EDatabaseError);
    EXPECT_EQ(Contagem("CIDADE"), 1);
}
