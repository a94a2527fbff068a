// cmake --install into a folder of the test's own, and the programs run from
// the installed tree.
#include "Instalado.h"
#include "comum/BancoTeste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace Instalado;

namespace {

// Reads the whole file as UTF-8; a file that cannot be opened reads as an empty string, so a
// comparison against expected text then fails rather than stopping the test.
QString Le(const QString& p_Arquivo)
{
    QFile arquivo(p_Arquivo);
    arquivo.open(QIODevice::ReadOnly);
    return QString::fromUtf8(arquivo.readAll());
}

// Each test gets a fresh temporary folder and installs into it, so no test sees another's tree;
// the members are initialised in declaration order, which is why Pasta must stay above Prefixo and
// Programa.
class Instalacao : public ::testing::Test
{
protected:
    // Installs the build into <temporary>/opt/tavor; p_PastaDados: the data
    // folder named at install time (none when empty).
    void Instala(const QString& p_PastaDados = QString())
    {
        // AmbienteLimpo drops any TAVOR_PASTA_DADOS of ours, so the data folder is named at
        // install time only when the caller passes one.
        QProcessEnvironment ambiente = AmbienteLimpo();
        if (!p_PastaDados.isEmpty())
            ambiente.insert("TAVOR_PASTA_DADOS", p_PastaDados);
        // An ASSERT here only leaves Instala; the calling test goes on with whatever the failed
        // install left.
        const TSaidaProcesso r = Executa(TAVOR_CMAKE, {"--install", TAVOR_DIR_BINARIO, "--prefix", Prefixo}, ambiente);
        ASSERT_EQ(r.Codigo, 0) << r.Saida.toStdString() << r.Erros.toStdString();
    }
    // For example, "bin/tavor_mesa" becomes <temporary>/opt/tavor/bin/tavor_mesa.
    QString Caminho(const QString& p_Relativo) const { return QDir(Prefixo).filePath(p_Relativo); }

    QTemporaryDir Pasta;
    const QString Prefixo = Pasta.filePath("opt/tavor");
    // The installed programs' folder: <temporary>/opt/tavor/lib/tavor.
    const QString Programa = Caminho("lib/tavor");
};

} // namespace

TEST_F(Instalacao, ArvoreCompletaSobOPrefixo)
{
    Instala();
    QStringList programas{"tavor_monitor_senha", "tavor_mesa"};
    // The publishing tool is expected only when the build tree made it.
    if (QFile::exists(QString(TAVOR_DIR_BINARIO) + "/bin/tavor_publicar"))
        programas << "tavor_publicar";
    for (const QString& nome : programas) {
        // Each program must be an executable file in lib/tavor, and its bin/ command a link that
        // resolves to that same file.
        const QFileInfo instalado(Programa + "/" + nome);
        EXPECT_TRUE(instalado.isFile() && instalado.isExecutable()) << nome.toStdString();
        const QFileInfo comando(Caminho("bin/" + nome));
        EXPECT_TRUE(comando.isSymLink()) << nome.toStdString();
        EXPECT_EQ(comando.canonicalFilePath(), instalado.canonicalFilePath()) << nome.toStdString();
    }
    // The database set-up is a command too, and every command has its page.
    const QFileInfo criarBanco(Caminho("bin/tavor_criar_banco"));
    EXPECT_TRUE(criarBanco.isSymLink() && criarBanco.isExecutable());
    EXPECT_EQ(criarBanco.canonicalFilePath(), QFileInfo(Programa + "/tavor_criar_banco").canonicalFilePath());
    // Each page is gzip-compressed; a size above 100 bytes rules out an empty or stub page.
    for (const QString& nome : programas + QStringList{"tavor_criar_banco"})
        EXPECT_TRUE(QFileInfo(Caminho("share/man/man1/" + nome + ".1.gz")).size() > 100) << nome.toStdString();
    EXPECT_TRUE(QFileInfo(Programa + "/senha.wav").size() > 1000);
    EXPECT_TRUE(QFileInfo(Programa + "/tavor_painel").isExecutable());
    // With no data folder named at install time, no installation settings file is written.
    EXPECT_FALSE(QFile::exists(Programa + "/TAVOR_INSTALACAO.INI"));

    // The Firebird root: shared mode, character sets as real files.
    EXPECT_TRUE(Le(Programa + "/firebird/firebird.conf").contains("ServerMode = SuperClassic"));
    // The character-set folder and its configuration must be real copies, not links to the
    // system's Firebird.
    EXPECT_FALSE(QFileInfo(Programa + "/firebird/intl").isSymLink());
    EXPECT_TRUE(QFileInfo(Programa + "/firebird/intl/fbintl.conf").isFile());
    EXPECT_FALSE(QFileInfo(Programa + "/firebird/intl/fbintl.conf").isSymLink());
    EXPECT_TRUE(QFileInfo(Programa + "/firebird/plugins").isDir());

    // The installed scripts must match the source tree's db scripts text for text.
    for (const char* script : {"schema.sql", "demo.sql"})
        EXPECT_EQ(Le(Caminho("share/tavor/db/") + script), Le(QString(TAVOR_DIR_FONTE) + "/db/" + script)) << script;
    const QString sessao = Le(Caminho("share/xsessions/tavor_painel.desktop"));
    EXPECT_TRUE(sessao.contains("[Desktop Entry]"));
    // The newlines on both sides make this match a whole Exec line naming the installed prefix,
    // not a longer path that merely contains it.
    EXPECT_TRUE(sessao.contains("\nExec=" + Programa + "/tavor_painel\n")) << sessao.toStdString();
    const QString cage = Le(Caminho("share/wayland-sessions/tavor_painel_cage.desktop"));
    EXPECT_TRUE(cage.contains("\nExec=cage -- " + Programa + "/tavor_painel\n")) << cage.toStdString();
    EXPECT_TRUE(QFile::exists(Caminho("share/doc/tavor-monitor-senha/copyright")));
    EXPECT_TRUE(QFile::exists(Caminho("share/doc/tavor-monitor-senha/changelog.Debian.gz")));
}

TEST_F(Instalacao, ExibicaoEMesaRodamDaArvore)
{
    Instala();
    const QString banco = Pasta.filePath("ROZERERO.FDB");
    // The database lies outside the prefix and is made with the installed scripts through the
    // installed Firebird root.
    ASSERT_TRUE(CriaBancoDemo(banco, Caminho("share/tavor/db"), Programa + "/firebird"));
    // Without a data folder the program's folder holds its files.
    EscreveConexao(Programa, banco);
    ChamaComAExibicaoNoAr(Programa + "/tavor_monitor_senha", Caminho("bin/tavor_mesa"), Programa, banco);
    // The display created its log folder in the program's folder, since no data folder was named.
    EXPECT_TRUE(QFileInfo(Programa + "/LOG").isDir());
}

TEST_F(Instalacao, PastaDeDadosEscolhidaNaInstalacao)
{
    const QString dados = Pasta.filePath("var/lib/tavor");
    Instala(dados);
    // The settings file is compared byte for byte, CRLF line ends included.
    EXPECT_EQ(Le(Programa + "/TAVOR_INSTALACAO.INI"), "[INSTALACAO]\r\nPASTA_DADOS=" + dados + "\r\n");
    const QString banco = Pasta.filePath("ROZERERO.FDB");
    ASSERT_TRUE(CriaBancoDemo(banco, Caminho("share/tavor/db"), Programa + "/firebird"));
    // The desk tool looks for its connection file there, and says so when it is missing.
    const TSaidaProcesso semConexao = Executa(Caminho("bin/tavor_mesa"), {"listar", "MESA01"}, AmbienteLimpo());
    EXPECT_EQ(semConexao.Codigo, 1);
    EXPECT_TRUE(semConexao.Erros.contains("tavor_mesa: Arquivo de conexão não localizado.")) << semConexao.Erros.toStdString();
    QDir().mkpath(dados);
    EscreveConexao(dados, banco);
    // A user outside the data folder's group is told that, not that the file
    // is missing. Root reads everything: the tool then runs as nobody.
    const auto pastaDoGrupo = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                              | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup;
    QString programa = Caminho("bin/tavor_mesa");
    QStringList argumentos{"listar", "MESA01"};
    // Root would read the file anyway, so the folder is limited to owner and group and the
    // temporary folder is opened to others just enough to reach it, leaving the unprivileged user
    // outside the group.
    if (::geteuid() == 0) {
        ASSERT_TRUE(QFile::setPermissions(dados, pastaDoGrupo));
        QFile::setPermissions(Pasta.path(), pastaDoGrupo | QFileDevice::ReadOther | QFileDevice::ExeOther);
        argumentos = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", programa} + argumentos;
        programa = "setpriv";
    } else {
        // As a normal user, taking every permission off the folder is enough to make the file
        // unreadable.
        ASSERT_TRUE(QFile::setPermissions(dados, QFileDevice::Permissions()));
    }
    const TSaidaProcesso semPermissao = Executa(programa, argumentos, AmbienteLimpo());
    // Permissions go back before the checks so that the display run below can use the data folder
    // and the temporary folder can be removed afterwards.
    QFile::setPermissions(dados, pastaDoGrupo);
    QFile::setPermissions(Pasta.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(semPermissao.Codigo, 1) << semPermissao.Erros.toStdString();
    EXPECT_TRUE(semPermissao.Erros.contains("tavor_mesa: sem permissão para ler " + dados
                                            + "/TAVOR_CLIENTE.INI: o usuário precisa estar no grupo tavor"))
        << semPermissao.Erros.toStdString();
    // Ensures that the unreadable file is reported as a permission problem rather than as a
    // missing file.
    EXPECT_FALSE(semPermissao.Erros.contains("não localizado")) << semPermissao.Erros.toStdString();
    ChamaComAExibicaoNoAr(Programa + "/tavor_monitor_senha", Caminho("bin/tavor_mesa"), dados, banco);
    // Settings, log and chime live in the data folder; the program's folder stays as installed.
    EXPECT_EQ(QFileInfo(dados + "/senha.wav").size(), QFileInfo(Programa + "/senha.wav").size());
    EXPECT_FALSE(QFile::exists(Programa + "/LOG"));

    // Installing again without a data folder takes the name back.
    Instala();
    // Reinstalling without a data folder removes the settings file written by the previous
    // install.
    EXPECT_FALSE(QFile::exists(Programa + "/TAVOR_INSTALACAO.INI"));
}

TEST_F(Instalacao, SemRaizFirebirdDizOnde)
{
    // The bare executable, copied without its Firebird root.
    const QString programa = Pasta.filePath("tavor_monitor_senha");
    // The executable straight from the build tree, with no Firebird root beside it.
    ASSERT_TRUE(QFile::copy(QString(TAVOR_DIR_BINARIO) + "/bin/tavor_monitor_senha", programa));
    QFile::setPermissions(programa, QFileDevice::Permissions(0x7700));
    EscreveConexao(Pasta.path(), BancoTeste::CriaBanco(Pasta.path()));
    TExibicao exibicao(programa);
    ASSERT_TRUE(exibicao.Iniciada());
    // The log is polled for up to 20 s, since the display writes the error only once it tries to
    // connect.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Log(Pasta.path()).contains("Configuração do Firebird não encontrada"); }, 20000))
        << Log(Pasta.path()).toStdString();
    // The log names the folder where the root was looked for: firebird beside the executable.
    EXPECT_TRUE(Log(Pasta.path()).contains(Pasta.filePath("firebird")));
    // The same message must also reach standard error, which Encerra returns after stopping the
    // process.
    const QString erros = exibicao.Encerra();
    EXPECT_TRUE(erros.contains("tavor_monitor_senha: Configuração do Firebird não encontrada em " + Pasta.filePath("firebird")))
        << erros.toStdString();
}
