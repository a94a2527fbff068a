// The release tool as a separate program: its command line, exit codes and
// what it registers in the database.
#include "ComumAtualizacao.h"
#include "comum/BancoTeste.h"
#include "update/untAssinatura.h"
#include "update/untPacoteAtualizacao.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ComumAtualizacao;

namespace {

// Holds the exit code, standard output and standard error of one run of the tool.
struct TExecucao
{
    int Codigo = -1;
    QString Saida;
    QString Erros;
};

// Each test gets its own folder with a fresh database, its connection settings and the installed
// tool. It also gets a copy of tavor_monitor_senha in "novo" stamped as version 1.0.0.2.
class Publicar : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Banco = BancoTeste::CriaBanco(Pasta.path());
        BancoTeste::EscreveConexao(Pasta.path(), "", Banco);
        Ferramenta = BancoTeste::InstalaPrograma(Pasta.path(), "tavor_publicar");
        Programa = Pasta.filePath("novo/tavor_monitor_senha");
        QDir().mkpath(Pasta.filePath("novo"));
        CopiaComVersao(QCoreApplication::applicationDirPath() + "/tavor_monitor_senha", Programa, "1.0.0.2");
    }

    TExecucao Executa(const QStringList& p_Argumentos)
    {
        QProcess processo;
        // A home of its own: the tool's default key is looked for there.
        QProcessEnvironment ambiente = BancoTeste::AmbientePrograma();
        ambiente.insert("HOME", Pasta.filePath("casa"));
        // Removing XDG_CONFIG_HOME makes the default key resolve to
        // casa/.config/tavor/chave-atualizacao under the HOME set above.
        ambiente.remove("XDG_CONFIG_HOME");
        processo.setProcessEnvironment(ambiente);
        processo.setWorkingDirectory(Pasta.path());
        processo.start(Ferramenta, p_Argumentos);
        // EXPECT rather than ASSERT, so a run that times out still returns whatever output it had
        // produced.
        EXPECT_TRUE(processo.waitForFinished(60000));
        return {processo.exitCode(), QString::fromUtf8(processo.readAllStandardOutput()),
                QString::fromUtf8(processo.readAllStandardError())};
    }

    TResultado Liberacoes()
    {
        // Column 2 holds the published ZIP's bytes, which the signed test extracts.
        return BancoTeste::TConexao(Banco).Consulta(
            "SELECT M.NOMEEXECUTAVEL, V.VERSAO, V.ARQUIVO FROM UC_VERSAO V JOIN UC_MODULOS M ON "
            "(V.UC_IDMODULO = M.UC_IDMODULO)");
    }

    QTemporaryDir Pasta;
    QString Banco;
    QString Ferramenta;
    QString Programa;
};

} // namespace

TEST_F(Publicar, LinhaDeComandoECodigosDeSaida)
{
    GravaArquivo(Pasta.filePath("texto"), "não é um programa");
    struct Caso { QStringList argumentos; int codigo; const char* mensagem; };
    // Exit code 0 means help, 2 means a malformed command line, and 1 means a failure found while
    // doing the work. Version parts above 65535, as in 70000, are rejected like a three-part
    // version.
    const QList<Caso> casos = {
        {{"--help"}, 0, ""},
        {{}, 2, "nothing to do"},
        {{Programa}, 2, "--versao are required"},
        {{Programa, "--versao"}, 2, "--versao needs a value"},
        {{Programa, "--versao", "1.2.3"}, 2, "four numbers"},
        {{Programa, "--versao", "1.2.3.70000"}, 2, "four numbers"},
        {{Programa, "--versao", "1.0.0.2", "--outra"}, 2, "unexpected argument '--outra'"},
        {{Programa, "outro", "--versao", "1.0.0.2"}, 2, "unexpected argument 'outro'"},
        {{"gerar-chave", "a", "b"}, 2, "one file name"},
        {{Programa, "--versao", "1.0.0.2"}, 1, "casa/.config/tavor/chave-atualizacao"},
        {{Pasta.filePath("nao_existe"), "--versao", "1.0.0.2"}, 1, "cannot read"},
        {{Pasta.filePath("texto"), "--versao", "1.0.0.2"}, 1, "is not an executable"},
        {{Programa, "--versao", "1.0.0.3"}, 1, "carries version 1.0.0.2, not 1.0.0.3"},
        {{Programa, "--versao", "1.0.0.2", "--chave", Pasta.filePath("texto")}, 1, "não contém uma chave"},
    };
    for (const Caso& c : casos) {
        const TExecucao execucao = Executa(c.argumentos);
        const std::string linha = c.argumentos.join(' ').toStdString();
        EXPECT_EQ(execucao.Codigo, c.codigo) << linha;
        EXPECT_TRUE(execucao.Erros.contains(c.mensagem)) << linha << ": " << execucao.Erros.toStdString();
        if (c.codigo == 0)
            EXPECT_TRUE(execucao.Saida.contains("Usage: tavor_publicar EXECUTABLE --versao")) << linha;
        else
            EXPECT_TRUE(execucao.Erros.startsWith("tavor_publicar: ")) << linha;
    }
    // Every case either stopped early or failed, so the table must still be empty.
    EXPECT_EQ(Liberacoes().Linhas.size(), 0u) << "nothing registered by a refused command";
}

TEST_F(Publicar, RegistraUmaLiberacaoPorModuloSempreAssinada)
{
    // This machine's own pair, where the build makes it, signs by default.
    const TExecucao propria = Executa({"gerar-chave"});
    ASSERT_EQ(propria.Codigo, 0) << propria.Erros.toStdString();
    const QString padrao = Pasta.filePath("casa/.config/tavor/chave-atualizacao");
    EXPECT_EQ(QFileInfo(padrao).permissions() & 0x0FFF, QFile::ReadUser | QFile::WriteUser);
    // A second gerar-chave with the default path fails with 1 instead of overwriting the key.
    EXPECT_EQ(Executa({"gerar-chave"}).Codigo, 1) << "never over an existing key";
    const TExecucao chave = Executa({"gerar-chave", Pasta.filePath("chave")});
    ASSERT_EQ(chave.Codigo, 0) << chave.Erros.toStdString();
    EXPECT_TRUE(chave.Erros.isEmpty());
    QString erro;
    // Reads the two public halves, written beside each private key with a ".pub" suffix, for the
    // signature checks below.
    const QByteArray publicaPadrao = LeChave(padrao + ".pub", TamanhoChavePublica, erro);
    const QByteArray publica = LeChave(Pasta.filePath("chave.pub"), TamanhoChavePublica, erro);
    ASSERT_FALSE(publica.isEmpty() || publicaPadrao.isEmpty()) << erro.toStdString();

    // Checks that there is exactly one registered row and that its ZIP holds just the program and
    // its ".sig", with the program matching the copy in "novo". Returns whether that signature
    // verifies under p_Publica.
    const auto assinaturaRegistrada = [&](const QByteArray& p_Publica) {
        const TResultado liberacoes = Liberacoes();
        EXPECT_EQ(liberacoes.Linhas.size(), 1u) << "the module's release is replaced, not added";
        QTemporaryDir destino;
        GravaArquivo(destino.filePath("p.zip"), liberacoes.Linhas.back()[2].toByteArray());
        const TExtracao extracao = ExtraiPacote(destino.filePath("p.zip"), destino.path());
        EXPECT_EQ(extracao.Arquivos, (QStringList{"tavor_monitor_senha", "tavor_monitor_senha.sig"}));
        EXPECT_EQ(LeArquivo(destino.filePath("tavor_monitor_senha")), LeArquivo(Programa));
        return AssinaturaConfere(LeArquivo(destino.filePath("tavor_monitor_senha")),
                                 LeArquivo(destino.filePath("tavor_monitor_senha.sig")), p_Publica);
    };

    // Without --chave the default key signs, so the signature must verify under the default public
    // half.
    const TExecucao semOpcao = Executa({Programa, "--versao", "1.0.0.2"});
    EXPECT_EQ(semOpcao.Codigo, 0) << semOpcao.Erros.toStdString();
    EXPECT_TRUE(semOpcao.Saida.startsWith("published TAVOR_MONITOR_SENHA 1.0.0.2 (signed)"));
    EXPECT_TRUE(semOpcao.Erros.isEmpty());
    EXPECT_TRUE(assinaturaRegistrada(publicaPadrao));

    CopiaComVersao(Programa, Programa, "1.0.0.3");
    const TExecucao comChave = Executa({Programa, "--versao", "1.0.0.3", "--chave", Pasta.filePath("chave")});
    EXPECT_EQ(comChave.Codigo, 0) << comChave.Erros.toStdString();
    EXPECT_TRUE(comChave.Saida.contains("replacing 1.0.0.2"));
    EXPECT_TRUE(assinaturaRegistrada(publica));
    EXPECT_EQ(Liberacoes().Linhas[0][0].toString(), "TAVOR_MONITOR_SENHA");
    EXPECT_EQ(Liberacoes().Linhas[0][1].toString(), "1.0.0.3");

    // Going back to an older version is registered, with a warning.
    CopiaComVersao(Programa, Programa, "1.0.0.1");
    // An older version is still registered with exit 0; the warning goes to standard error.
    const TExecucao antiga = Executa({Programa, "--versao", "1.0.0.1"});
    EXPECT_EQ(antiga.Codigo, 0);
    EXPECT_TRUE(antiga.Erros.contains("warning: displays running 1.0.0.3 do not take 1.0.0.1 for a newer version"));
}
