/*
 * Tests how TInfoConexao builds the station's identity and reads or completes the client and
 * server connection files, plus the helper functions for remote sessions, hardware address, OS
 * version, database checks and executable versions. The identity comes from a TFontesIdentidade
 * injected with DefineFontesRede, and Reinicia rebuilds the singleton from whatever sources are
 * current. GetInfoConexao reads its files from the fixture's test folder and asks questions
 * through the fixture's Relator. The fixture's TearDown puts the real sources back, so injected
 * values never reach later tests.
 */
#include "comum/AmbienteDados.h"

#include "data/untLib_Rede.h"
#include "platform/IniFile.h"
#include "update/untVersao.h"

#include <QCoreApplication>

namespace {

// A local console session: a local display and no SSH variables, so identity comes from host name,
// address and hardware address.
TFontesIdentidade Console()
{
    TFontesIdentidade f;
    f.NomeComputador = "recepcao-painel-01";
    f.Display = ":0";
    f.EnderecoIPv4 = "192.0.2.15";
    f.EnderecoHardware = "0a:1b:2c:3d:4e:5f";
    f.OsRelease = "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\nVERSION_ID=\"12\"\n";
    return f;
}

} // namespace

class InfoConexao : public AmbienteDados
{
protected:
    // The real sources are restored before the base TearDown clears the rest of the environment.
    void TearDown() override
    {
        DefineFontesRede(LeFontesIdentidade());
        AmbienteDados::TearDown();
    }
};

// In a local session, name and hardware address are upper-cased and the colons in the hardware
// address become dashes. IdentificacaoEstacao is the hardware address, " : ", then the first 12
// characters of the station name (RECEPCAO-PAI). The OS version is built from OsRelease's ID and
// VERSION_ID, upper-cased and unquoted.
TEST_F(InfoConexao, IdentidadeDeUmaSessaoLocal)
{
    DefineFontesRede(Console());
    TInfoConexao::Reinicia();
    const TInfoConexao& info = TInfoConexao::GetInstance();
    EXPECT_FALSE(info.SessaoRemota);
    EXPECT_EQ(info.NomeEstacao, "RECEPCAO-PAINEL-01");
    EXPECT_EQ(info.IPEstacao, "192.0.2.15");
    EXPECT_EQ(info.MacAddress, "0A-1B-2C-3D-4E-5F");
    EXPECT_EQ(info.IdentificacaoEstacao, "0A-1B-2C-3D-4E-5F : RECEPCAO-PAI");
    EXPECT_EQ(info.VersaoSistema, TAVOR_VERSAO);
    // Written whatever the log switch says.
    EXPECT_TRUE(Log().contains("  Conexão Não Remota\r\n"));
    EXPECT_TRUE(Log().contains("  IP: 192.0.2.15   MacAddress: 0A-1B-2C-3D-4E-5F\r\n"));
    EXPECT_EQ(RetornaVersaoWindows(), "DEBIAN 12");
}

// When SSH variables are set, the session is remote. The SSH client's address, the first field of
// both variables, then stands in for station name, IP and hardware address alike.
TEST_F(InfoConexao, IdentidadeDeUmaSessaoRemota)
{
    TFontesIdentidade f = Console();
    f.SshConnection = "198.51.100.7 51234 192.0.2.15 22";
    f.SshClient = "198.51.100.7 51234 22";
    DefineFontesRede(f);
    TInfoConexao::Reinicia();
    const TInfoConexao& info = TInfoConexao::GetInstance();
    EXPECT_TRUE(info.SessaoRemota);
    EXPECT_EQ(info.NomeEstacao, "198.51.100.7");
    EXPECT_EQ(info.IPEstacao, "198.51.100.7");
    EXPECT_EQ(info.MacAddress, info.IPEstacao);
    EXPECT_EQ(info.IdentificacaoEstacao, "198.51.100.7 : 198.51.100.7");
    EXPECT_TRUE(Log().contains("  Conexão por Sessão Remota\r\n"));
    // Only the client kind can be remote; a display on another host is remote too.
    EXPECT_FALSE(ConexaoRemota("SERVIDOR"));
    f = Console();
    f.Display = "terminal-07:0";
    DefineFontesRede(f);
    EXPECT_TRUE(ConexaoRemota("CLIENTE"));
    // The display's host part, before the colon, is returned as the remote address.
    EXPECT_EQ(RetornaIPSessaoRemota(), "terminal-07");
    // Sources that fail give empty texts.
    DefineFontesRede(TFontesIdentidade{});
    EXPECT_EQ(RetornaMacAddress(), "");
    EXPECT_EQ(RetornaVersaoWindows(), "");
    EXPECT_EQ(RetornaIPEstacao("CLIENTE"), "");
}

// Values are taken as written: LOG_ATIVO=s stays lower-case and so does not turn the log on. A
// PORTA_DATASNAP that is not a number gives 211, while PORTA_SOCKET 600 is kept. HostName is
// LOCALHOST because the file has no host entry, and NomeExecutavel is a bare file name.
TEST_F(InfoConexao, LeOArquivoDoCliente)
{
    QFile arquivo(Pasta.filePath("TAVOR_CLIENTE.INI"));
    arquivo.open(QIODevice::WriteOnly);
    arquivo.write("[CLIENTE]\r\nSERVIDOR=srv01\r\nBANCO=/dados/ROZERERO.FDB\r\nPORTA_DATASNAP=abc\r\n"
                  "PORTA_SOCKET=600\r\n[GERAL]\r\nLOG_ATIVO=s\r\n");
    arquivo.close();
    TInfoConexao& info = TInfoConexao::GetInstance();
    info.GetInfoConexao("CLIENTE", "CARTÓRIO MONITOR", false, false);
    EXPECT_EQ(info.LogAtivo, "s"); // lower case is not "S": off
    EXPECT_EQ(info.Servidor, "srv01");
    EXPECT_EQ(info.Banco, "/dados/ROZERERO.FDB");
    EXPECT_EQ(info.HostName, "LOCALHOST");
    EXPECT_EQ(info.PortaDataSnap, 211);
    EXPECT_EQ(info.PortaSocket, 600);
    EXPECT_EQ(info.NomeModulo, "CARTÓRIO MONITOR");
    EXPECT_FALSE(info.NomeExecutavel.isEmpty());
    EXPECT_FALSE(info.NomeExecutavel.contains('/'));
    EXPECT_TRUE(MensagensRecebidas().empty());
}

// A missing client file gives one message, number 1, with the full expected path, and then EAbort,
// so no further message follows.
TEST_F(InfoConexao, SemArquivoMensagem1EFimSilencioso)
{
    TInfoConexao& info = TInfoConexao::GetInstance();
    EXPECT_THROW(info.GetInfoConexao("CLIENTE", "CARTÓRIO MONITOR", false, false), EAbort);
    const auto mensagens = MensagensRecebidas();
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0].Numero, 1);
    EXPECT_EQ(mensagens[0].Texto, "O arquivo de configuração de conexão não foi localizado:\r\n"
                                         + Pasta.filePath("TAVOR_CLIENTE.INI"));
}

// The server kind completes its own file. The first call asks once through the reporter and writes
// the answer as BANCO. It also fills SERVERCHARSET and PORTA_DATASNAP and replaces a PORTA_HTTP of
// 0 with 8080. The second call finds BANCO set and asks nothing, so exactly one question is
// recorded.
TEST_F(InfoConexao, ServidorCompletaSeuArquivo)
{
    const QString arquivo = Pasta.filePath("TAVOR_SERVIDOR.INI");
    TIniFile(arquivo).WriteString("SERVIDOR", "PORTA_HTTP", "0");
    (*Sistema)->Executavel = Pasta.filePath("tavor_servidor");
    // The question goes through the reporter, as messages do.
    Relator->RespostaPergunta = "10.0.0.5:/dados/ROZERERO.FDB";
    TInfoConexao& info = TInfoConexao::GetInstance();
    info.GetInfoConexao("SERVIDOR", "SERVIDOR", false, false);
    info.GetInfoConexao("SERVIDOR", "SERVIDOR", false, false);
    EXPECT_EQ(Relator->Perguntas(),
              QStringList{"Informe a conexão com o banco de dados|Banco:|IP:\\CAMINHO\\BANCO.FDB"});
    const TIniFile ini(arquivo);
    EXPECT_EQ(ini.ReadString("SERVIDOR", "BANCO", ""), "10.0.0.5:/dados/ROZERERO.FDB");
    EXPECT_EQ(ini.ReadString("SERVIDOR", "SERVERCHARSET", ""), "ISO8859_1");
    EXPECT_EQ(ini.ReadString("SERVIDOR", "PORTA_HTTP", ""), "8080");
    EXPECT_EQ(ini.ReadString("SERVIDOR", "PORTA_DATASNAP", ""), "211");
    EXPECT_EQ(info.Banco, "10.0.0.5:/dados/ROZERERO.FDB");
    // The client kind never writes its file.
    BancoTeste::EscreveConexao(Pasta.path(), "", "/x.fdb");
    // A snapshot of the client file before the call, so the comparison below proves the client
    // kind reads the file without writing it.
    const QByteArray antes = [&] { QFile f(Pasta.filePath("TAVOR_CLIENTE.INI")); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    info.GetInfoConexao("CLIENTE", "CARTÓRIO MONITOR", false, false);
    QFile depois(Pasta.filePath("TAVOR_CLIENTE.INI"));
    depois.open(QIODevice::ReadOnly);
    EXPECT_EQ(depois.readAll(), antes);
}

// With no answer prepared on the reporter, the question counts as cancelled. BANCO is written
// empty (present, hence the "?" default check), and the next call asks again, with no message
// either time.
TEST_F(InfoConexao, PerguntaCanceladaDeixaOBancoVazioEPerguntaDeNovo)
{
    (*Sistema)->Executavel = Pasta.filePath("tavor_servidor");
    TInfoConexao& info = TInfoConexao::GetInstance();
    info.GetInfoConexao("SERVIDOR", "SERVIDOR", false, false);
    EXPECT_EQ(TIniFile(Pasta.filePath("TAVOR_SERVIDOR.INI")).ReadString("SERVIDOR", "BANCO", "?"), "");
    info.GetInfoConexao("SERVIDOR", "SERVIDOR", false, false);
    EXPECT_EQ(Relator->Perguntas().size(), 2);
    EXPECT_TRUE(MensagensRecebidas().empty());
}

// Each call stores the system name in NomeSistema. GED accepts any location. Each other system
// needs its own upper-case file name in the location, so TAVOR Empresa rejects ROZERERO.FDB and
// lower-case rozerero.fdb fails for TAVOR Cartório.
TEST_F(InfoConexao, BancoConfereSistema)
{
    TInfoConexao& info = TInfoConexao::GetInstance();
    struct Caso { const char* sistema; const char* banco; bool confere; };
    const Caso casos[] = {
        {"GED", "qualquer", true},
        {"TAVOR Cartório", "srv:/dados/ROZERERO.FDB", true},
        {"TAVOR Empresa", "srv:/dados/ROZERERO.FDB", false},
        {"TAVOR Empresa", "srv:/dados/TAVOR.FDB", true},
        {"MRV", "srv:/dados/TAVORMR2.FDB", true},
        {"LQT", "srv:/dados/LQT.FDB", true},
        {"TAVOR Cartório", "srv:/dados/rozerero.fdb", false},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(info.BancoConfereSistema(c.sistema, c.banco), c.confere) << c.sistema << " " << c.banco;
        EXPECT_EQ(info.NomeSistema, c.sistema);
    }
}

TEST(Versao, MarcadorNoExecutavel)
{
    const QString proprio = QCoreApplication::applicationFilePath();
    EXPECT_EQ(VersaoExecutavel(proprio, "BUILD"), TAVOR_VERSAO);
    EXPECT_EQ(VersaoExecutavel(proprio, "build"), TAVOR_VERSAO);
    EXPECT_EQ(VersaoExecutavel(proprio, ""), QString(TAVOR_VERSAO).section('.', 0, 2));
    EXPECT_EQ(VersaoExecutavel("/bin/sh", "BUILD"), "0.0.0.0");
    EXPECT_EQ(VersaoExecutavel("/nao/existe", ""), "0.0.0");
    EXPECT_NE(QString(MarcadorVersao()).indexOf(TAVOR_VERSAO), -1);
}
