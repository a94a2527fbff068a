/*
 * Checks how TFirebird finds a connection location and opens, reports and closes a Firebird
 * attachment, on the AmbienteDados fixture, which supplies a test folder, a test database and
 * captured messages. The first test maps folder paths to dbxconnections.ini sections. The others
 * call CriaConexao with gv_BancoDados set to "CARREGAR" when the files should be read. A client
 * file TAVOR_CLIENTE.INI takes precedence over dbxconnections.ini, and a location already loaded
 * is reused. Each test checks the Database parameter set on the TSQLConnection and the messages
 * raised along the way.
 */
#include "comum/AmbienteDados.h"

#include "platform/IniFile.h"

#include <QDir>

// The section comes from the path, matched case-insensitively and inside longer names too. A path
// holding both empresa and rozerero gives EMPRESA, and mrv beats both empresa and rozerero.
// Lower-case folders still give upper-case sections, and /opt/tavor/ matches none and gives an
// empty string.
TEST(Firebird, SecaoDoDbxConnectionsPelaPasta)
{
    struct Caso { const char* pasta; const char* secao; };
    const Caso casos[] = {
        {"/opt/tavor/empresa/rozerero/", "EMPRESA"}, {"/opt/Rozerero/mrv/", "MRV"},
        {"/opt/x-mrv-empresa/", "MRV"},             {"/opt/rozerero/", "ROZERERO"},
        {"/opt/lqt/", "LQT"},                       {"/opt/tavor/", ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TFirebird::SecaoDbxConnections(c.pasta), c.secao) << c.pasta;
}

// Conexao adds nothing to the fixture, so each test below calls Conecta itself only when it needs
// a live attachment.
class Conexao : public AmbienteDados {};

// After Conecta, gv_BancoDados holds the test database path, and the server module's connection
// carries this whole parameter list in this exact order. The QStringList comparison depends on
// order, so reordering the parameters written by the connection code fails the test.
TEST_F(Conexao, ArquivoClienteDaOBancoEAListaDeParametros)
{
    Conecta();
    ASSERT_TRUE(Conectado);
    EXPECT_EQ(gv_BancoDados, Banco);
    const QStringList esperado{
        "DriverName=FIREBIRD", "librarynameosx=libsqlfb.dylib", "vendorlibwin64=fbclient.dll",
        "vendorlibosx=/Library/Frameworks/Firebird.framework/Firebird", "blobsize=-1", "commitretain=False",
        "Database=" + Banco, "localecode=0000", "Password=pondlight", "rolename=RoleName", "sqldialect=3",
        "isolationlevel=ReadCommitted", "User_Name=SYSDBA", "waitonlocks=True", "trim char=False",
        "ErrorResourceFile=", "ServerCharSet=ISO8859_1"};
    EXPECT_EQ(DMServer->SQLConnectionServer.Params, esperado);
    // A successful connect raises no message at all.
    EXPECT_TRUE(MensagensRecebidas().empty());
}

TEST_F(Conexao, ServidorEBancoFormamALocalizacaoSemAlteracao)
{
    // Server and path are joined as server:path with the path kept unchanged, drive letter and
    // backslashes included. For example, servidor01 and C:\TAVOR\DADOS\ROZERERO.FDB give
    // servidor01:C:\TAVOR\DADOS\ROZERERO.FDB.
    BancoTeste::EscreveConexao(Pasta.path(), "servidor01", "C:\\TAVOR\\DADOS\\ROZERERO.FDB");
    gv_BancoDados = "CARREGAR";
    TSQLConnection conexao;
    // The host does not exist: the open fails, but the location is what counts.
    EXPECT_FALSE(TFirebird::CriaConexao(conexao, "ISO8859_1", false, QString(), false));
    EXPECT_EQ(conexao.ParamValue("Database"), "servidor01:C:\\TAVOR\\DADOS\\ROZERERO.FDB");
}

// After Conecta, gv_BancoDados already holds the path rather than "CARREGAR". A second CriaConexao
// therefore reaches the same database even after the client file is deleted.
TEST_F(Conexao, LocalizacaoCarregadaNaoLeOArquivoDeNovo)
{
    Conecta();
    ASSERT_TRUE(Conectado);
    QFile::remove(Pasta.filePath("TAVOR_CLIENTE.INI"));
    TSQLConnection outra;
    EXPECT_TRUE(TFirebird::CriaConexao(outra, "ISO8859_1", false, QString(), true));
    EXPECT_EQ(outra.ParamValue("Database"), Banco);
}

// The client file takes precedence as soon as it exists in the folder. Even with only an empty
// [CLIENTE] section it hides the Database entry in dbxconnections.ini, so Database stays empty and
// the open fails.
TEST_F(Conexao, ArquivoClienteTemPrioridadeMesmoSemChaves)
{
    const QString pasta = Pasta.filePath("EMPRESA");
    QDir().mkpath(pasta);
    QFile cliente(pasta + "/TAVOR_CLIENTE.INI");
    cliente.open(QIODevice::WriteOnly);
    cliente.write("[CLIENTE]\r\n");
    cliente.close();
    TIniFile(pasta + "/dbxconnections.ini").WriteString("EMPRESA", "Database", "/nao/deve/ser/lido.fdb");
    gv_BancoDados = "CARREGAR";
    TSQLConnection conexao;
    EXPECT_FALSE(TFirebird::CriaConexao(conexao, "ISO8859_1", false, pasta, false));
    EXPECT_EQ(conexao.ParamValue("Database"), "");
}

// With no client file and gv_BancoDados empty, the location is read from dbxconnections.ini in the
// section SecaoDbxConnections picks. This folder holds both rozerero and empresa, so EMPRESA is
// read and the ROZERERO entry is ignored.
TEST_F(Conexao, DbxConnectionsUsaASecaoDaPasta)
{
    const QString pasta = Pasta.filePath("tavor/rozerero/empresa");
    QDir().mkpath(pasta);
    const QString banco = BancoTeste::CriaBanco(pasta);
    TIniFile dbx(pasta + "/dbxconnections.ini");
    dbx.WriteString("ROZERERO", "Database", "/errado.fdb");
    dbx.WriteString("EMPRESA", "Database", banco);
    gv_BancoDados = "";
    TSQLConnection conexao;
    EXPECT_TRUE(TFirebird::CriaConexao(conexao, "ISO8859_1", false, pasta, true));
    EXPECT_EQ(conexao.ParamValue("Database"), banco);
}

// With neither a client file nor a folder, CriaConexao shows one error message with an OK button
// and throws ESemArquivoConexao instead of returning false. The connection stays closed.
TEST_F(Conexao, SemArquivoDeConexaoAvisaEPara)
{
    gv_BancoDados = "CARREGAR";
    TSQLConnection conexao;
    EXPECT_THROW(TFirebird::CriaConexao(conexao, "ISO8859_1", false, QString(), true), ESemArquivoConexao);
    const auto mensagens = MensagensRecebidas();
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0].Texto, "Arquivo de conexão não localizado.");
    EXPECT_EQ(mensagens[0].Tipo, TIconeMensagem::Erro | TBotoesMensagem::Ok);
    EXPECT_FALSE(conexao.Connected());
}

// A location pointing to a missing database makes CriaConexao return false rather than throw. It
// raises one message, number 2, with wait time 8000, whose text gives the location and then the
// driver's error text.
TEST_F(Conexao, BancoInexistenteMostraMensagem2ESegue)
{
    BancoTeste::EscreveConexao(Pasta.path(), "", Pasta.filePath("NAO_EXISTE.FDB"));
    gv_BancoDados = "CARREGAR";
    TSQLConnection conexao;
    EXPECT_FALSE(TFirebird::CriaConexao(conexao, "ISO8859_1", false, QString(), true));
    const auto mensagens = MensagensRecebidas();
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0].Numero, 2);
    EXPECT_EQ(mensagens[0].Tipo.Valor(), 16);
    EXPECT_EQ(mensagens[0].TempoEspera, 8000);
    EXPECT_TRUE(mensagens[0].Texto.startsWith(
        "Não foi possível criar uma conexão com o Firebird para o banco de dados em:\r\n"
        + Pasta.filePath("NAO_EXISTE.FDB") + "\r\nErro ocorrido:\r\n"))
        << mensagens[0].Texto.toStdString();
    EXPECT_TRUE(mensagens[0].Texto.contains("NAO_EXISTE.FDB"));

    // Without notification nothing is shown.
    EXPECT_FALSE(TFirebird::ConectaBanco(conexao, false));
    // The count is still the single message raised by CriaConexao above.
    EXPECT_EQ(MensagensRecebidas().size(), 1u);
}

// DesconectaBanco closes the server module's connection and returns true. GetClientDataSet then
// reopens it, so callers need not reconnect before the next query.
TEST_F(Conexao, DesconectaBanco)
{
    Conecta();
    ASSERT_TRUE(Conectado);
    EXPECT_TRUE(TFirebird::DesconectaBanco(DMServer->SQLConnectionServer));
    EXPECT_FALSE(DMServer->SQLConnectionServer.Connected());
    // A later query attaches again by itself.
    EXPECT_NE(DMClient->GetClientDataSet(nullptr, "SELECT 1 AS UM FROM RDB$DATABASE", "", "", false, false), nullptr);
    EXPECT_TRUE(DMServer->SQLConnectionServer.Connected());
}
