// The Debian package made by CPack from the build: its fields, its files, its
// maintainer scripts, lintian's verdict, and the programs run from the
// unpacked tree. Nothing is installed into this machine.
#include "Instalado.h"
#include "comum/BancoTeste.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

#include <unistd.h>

using namespace Instalado;

namespace {

// All tests share one package made in SetUpTestSuite; each test unpacks what it needs into its own
// subfolder of the shared temporary folder.
class Pacote : public ::testing::Test
{
protected:
    // One package for the whole suite: making it is the slow part.
    static void SetUpTestSuite()
    {
        // Created here rather than at static initialisation, so the folder exists only while the
        // suite runs and TearDownTestSuite removes it.
        Pasta = std::make_unique<QTemporaryDir>();
        // Up to ten minutes (600000 ms) are allowed for building the package.
        const TSaidaProcesso r = Executa(TAVOR_CPACK,
                                     {"--config", QString(TAVOR_DIR_BINARIO) + "/CPackConfig.cmake", "-G", "DEB",
                                      "-B", Pasta->filePath("pacote")},
                                     AmbienteLimpo(), 600000);
        // Kept so that SetUp can show CPack's output when no package came out.
        Relato = r.Saida + r.Erros;
        const QStringList debs = QDir(Pasta->filePath("pacote")).entryList({"*.deb"}, QDir::Files);
        // Deb is set only when CPack succeeded and left exactly one .deb; otherwise it stays empty
        // and every test stops in SetUp.
        if (r.Codigo == 0 && debs.size() == 1)
            Deb = Pasta->filePath("pacote/" + debs.front());
    }
    static void TearDownTestSuite() { Pasta.reset(); }

    // A fatal failure in SetUp keeps googletest from running the test body, so no test touches an
    // empty Deb.
    void SetUp() override { ASSERT_FALSE(Deb.isEmpty()) << "no package was made:\n" << Relato.toStdString(); }

    static QString Campo(const QString& p_Campo)
    {
        // dpkg-deb -f prints the field's value; trimming drops the trailing newline.
        return Executa("dpkg-deb", {"-f", Deb, p_Campo}).Saida.trimmed();
    }

    static std::unique_ptr<QTemporaryDir> Pasta;
    static QString Deb;
    static QString Relato;
};

std::unique_ptr<QTemporaryDir> Pacote::Pasta;
QString Pacote::Deb;
QString Pacote::Relato;

} // namespace

TEST_F(Pacote, CamposEDependenciasDosBinarios)
{
    // The name follows package_version-1_architecture, with TAVOR_VERSAO joined to the literals at
    // compile time.
    EXPECT_EQ(QFileInfo(Deb).fileName(), "tavor-monitor-senha_" TAVOR_VERSAO "-1_amd64.deb");
    EXPECT_EQ(Campo("Package"), "tavor-monitor-senha");
    EXPECT_EQ(Campo("Version"), TAVOR_VERSAO "-1");
    EXPECT_EQ(Campo("Architecture"), "amd64");
    // A substring such as "libc6 (>=" checks that the dependency carries a version, as
    // dpkg-shlibdeps writes it.
    const QString depende = Campo("Depends");
    // From the binaries (dpkg-shlibdeps), with versions...
    for (const char* biblioteca : {"libc6 (>=", "libstdc++6 (>=", "libqt6core6", "libqt6widgets6", "libqt6multimedia6",
                                   "libfbclient2 (>="})
        EXPECT_TRUE(depende.contains(biblioteca)) << biblioteca << " in " << depende.toStdString();
    // ... and what is loaded or run at run time (the kiosk session ends at
    // once without xset; tavor_criar_banco runs isql-fb).
    for (const char* pacote : {"adduser", "firebird3.0-server-core", "firebird3.0-utils", "x11-xserver-utils", "procps"})
        EXPECT_TRUE(depende.contains(pacote)) << pacote << " in " << depende.toStdString();
    const QString recomenda = Campo("Recommends");
    for (const char* pacote : {"unclutter", "xinit", "fonts-liberation"})
        EXPECT_TRUE(recomenda.contains(pacote)) << pacote << " in " << recomenda.toStdString();
    // The Wayland kiosk session's compositor is offered, never required.
    EXPECT_EQ(Campo("Suggests"), "cage");
    // cage must appear only as a suggestion.
    EXPECT_FALSE(depende.contains("cage")) << depende.toStdString();
}

TEST_F(Pacote, ArquivosSobUsr)
{
    // dpkg-deb -c lists the data archive as tar does, one entry per line.
    const QString lista = Executa("dpkg-deb", {"-c", Deb}).Saida;
    QStringList caminhos;
    for (const QString& linha : lista.split('\n', Qt::SkipEmptyParts)) {
        // Mode, owner, size, date, time, path (and " -> target" for links).
        const QStringList partes = linha.split(QRegularExpression("\\s+"));
        // Fewer than six fields means a line the parsing below cannot read.
        ASSERT_GE(partes.size(), 6) << linha.toStdString();
        EXPECT_EQ(partes[1], "root/root") << linha.toStdString();
        // The sixth field is the path; for a link, the " -> target" part comes in later fields and
        // is left out.
        caminhos << partes[5];
        // Nothing may lie outside /usr apart from the archive's root entry.
        EXPECT_TRUE(partes[5] == "./" || partes[5].startsWith("./usr/")) << linha.toStdString();
    }
    for (const char* esperado :
         {"./usr/lib/tavor/tavor_monitor_senha", "./usr/lib/tavor/tavor_mesa", "./usr/lib/tavor/senha.wav",
          "./usr/lib/tavor/tavor_painel", "./usr/lib/tavor/TAVOR_INSTALACAO.INI", "./usr/lib/tavor/firebird/firebird.conf",
          "./usr/lib/tavor/firebird/intl/fbintl.conf", "./usr/lib/tavor/firebird/plugins", "./usr/bin/tavor_mesa",
          "./usr/bin/tavor_monitor_senha", "./usr/share/tavor/db/schema.sql", "./usr/share/tavor/db/demo.sql",
          "./usr/share/xsessions/tavor_painel.desktop", "./usr/share/wayland-sessions/tavor_painel_cage.desktop",
          "./usr/share/doc/tavor-monitor-senha/copyright",
          "./usr/share/doc/tavor-monitor-senha/changelog.Debian.gz", "./usr/lib/tavor/tavor_criar_banco",
          "./usr/bin/tavor_criar_banco", "./usr/share/tavor/db/eventos.sql", "./usr/share/tavor/db/paineis.sql"})
        EXPECT_TRUE(caminhos.contains(esperado)) << esperado;
    // Every command has its manual page.
    for (const QString& caminho : caminhos)
        if (caminho.startsWith("./usr/bin/") && !caminho.endsWith('/'))
            EXPECT_TRUE(caminhos.contains("./usr/share/man/man1/" + caminho.mid(10) + ".1.gz")) << caminho.toStdString();
}

namespace {

// The installed paths of the packages a package depends on (every
// alternative), as this machine has them: dpkg -L of each one installed.
QSet<QString> ArquivosDasDependencias(const QString& p_Depende)
{
    QSet<QString> arquivos;
    // Commas and bars both split, so each alternative of "a | b" is looked up on its own.
    for (const QString& item : p_Depende.split(QRegularExpression("[,|]"), Qt::SkipEmptyParts)) {
        // The name is the text before the first space, parenthesis or colon, e.g. "libc6 (>=
        // 2.34)" gives libc6 and "foo:any" gives foo.
        const QString nome = item.trimmed().section(QRegularExpression("[\\s(:]"), 0, 0);
        const TSaidaProcesso lista = Executa("dpkg", {"-L", nome});
        // A package not installed here makes dpkg -L fail and adds no paths.
        if (lista.Codigo != 0)
            continue;
        for (const QString& linha : lista.Saida.split('\n', Qt::SkipEmptyParts))
            arquivos.insert(linha.trimmed());
    }
    return arquivos;
}

} // namespace

TEST_F(Pacote, LigacoesRelativasParaOPacoteOuSuasDependencias)
{
    const QString raiz = Pasta->filePath("ligacoes");
    // The package is unpacked only into the test's folder, never onto the machine.
    ASSERT_EQ(Executa("dpkg-deb", {"-x", Deb, raiz}).Codigo, 0);
    const QSet<QString> dasDependencias = ArquivosDasDependencias(Campo("Depends"));
    // Without the declared Firebird installed, links into it could not be checked, so the test
    // stops here.
    ASSERT_TRUE(dasDependencias.contains("/usr/lib/x86_64-linux-gnu/firebird/3.0/plugins"))
        << "the declared Firebird engine is not installed on this machine";
    int ligacoes = 0;
    // QDir::System also lists links whose targets do not resolve, so broken links are checked too.
    QDirIterator arvore(raiz, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
    while (arvore.hasNext()) {
        const QFileInfo entrada(arvore.next());
        if (!entrada.isSymLink())
            continue;
        ++ligacoes;
        // Where it lies once installed, and what it names.
        const QString caminho = entrada.filePath().mid(raiz.size());
        // As written in the link, not as this machine resolves it.
        const QByteArray lido = [&] {
            QByteArray texto(4096, '\0');
            // readlink does not add a terminating zero, so only the n bytes it returns are kept; a
            // failed read gives an empty target.
            const ssize_t n = ::readlink(QFile::encodeName(entrada.filePath()).constData(), texto.data(),
                                         size_t(texto.size()));
            return n < 0 ? QByteArray() : texto.left(n);
        }();
        const QString destino = QString::fromLocal8Bit(lido);
        SCOPED_TRACE(caminho.toStdString() + " -> " + destino.toStdString());
        // Absolute targets would point at the machine's own files instead of the installed
        // package's.
        EXPECT_FALSE(destino.startsWith('/'));
        // A relative target resolves against the link's folder, e.g. ../lib/x in /usr/bin gives
        // /usr/lib/x.
        const QString resolvido =
            QDir::cleanPath(destino.startsWith('/') ? destino : QFileInfo(caminho).path() + "/" + destino);
        // A target that climbs above the root would leave the installed tree.
        EXPECT_TRUE(resolvido.startsWith('/') && !resolvido.startsWith("/.."));
        // exists() follows links, so isSymLink() also counts a target that is itself a link in the
        // package.
        const bool noPacote = QFileInfo::exists(raiz + resolvido) || QFileInfo(raiz + resolvido).isSymLink();
        EXPECT_TRUE(noPacote || dasDependencias.contains(resolvido))
            << "neither in the package nor in a package it depends on";
    }
    // At least three links must have been seen, so an empty tree cannot pass.
    EXPECT_GE(ligacoes, 3); // the commands in /usr/bin, the engine's plugins and messages
}

TEST_F(Pacote, ScriptsDoMantenedor)
{
    const QString controle = Pasta->filePath("controle");
    // dpkg-deb -e extracts the control files, maintainer scripts and triggers file among them.
    ASSERT_EQ(Executa("dpkg-deb", {"-e", Deb, controle}).Codigo, 0);
    for (const char* script : {"postinst", "prerm", "postrm"}) {
        const QFileInfo arquivo(controle + "/" + script);
        EXPECT_TRUE(arquivo.isExecutable()) << script;
        // sh -n parses each script without running it.
        const TSaidaProcesso sintaxe = Executa("sh", {"-n", arquivo.filePath()});
        EXPECT_EQ(sintaxe.Codigo, 0) << script << sintaxe.Erros.toStdString();
    }
    QFile postinst(controle + "/postinst");
    postinst.open(QIODevice::ReadOnly);
    const QString instalacao = QString::fromUtf8(postinst.readAll());
    EXPECT_TRUE(instalacao.contains("addgroup --system tavor"));
    EXPECT_TRUE(instalacao.contains("dados=\"/var/lib/tavor\""));
    EXPECT_TRUE(instalacao.contains("chown root:tavor"));
    EXPECT_TRUE(instalacao.contains("chmod 2770"));
    QFile postrm(controle + "/postrm");
    postrm.open(QIODevice::ReadOnly);
    const QString remocao = QString::fromUtf8(postrm.readAll());
    // Only a purge deletes the office's data.
    EXPECT_TRUE(remocao.contains("if [ \"$1\" = \"purge\" ]; then\n    rm -rf \"$dados\""));
    // The purge branch must hold the script's only removal.
    EXPECT_EQ(remocao.count("rm "), 1);
    // The character-set module is copied again whenever Firebird's changes.
    QFile gatilhos(controle + "/triggers");
    ASSERT_TRUE(gatilhos.open(QIODevice::ReadOnly));
    // interest-noawait makes dpkg run postinst with "triggered" when that folder changes, without
    // making the triggering package wait.
    EXPECT_EQ(gatilhos.readAll(), "interest-noawait /usr/lib/x86_64-linux-gnu/firebird/3.0/intl\n");
}

TEST_F(Pacote, LintianSemErrosNemAvisos)
{
    // Up to ten minutes (600000 ms) are allowed for lintian.
    const TSaidaProcesso r = Executa("lintian", {"--no-tag-display-limit", Deb}, AmbienteLimpo(), 600000);
    // -1 is TSaidaProcesso's initial code, so this only requires that lintian ran and reported a
    // status; its verdict is read from the tags below.
    ASSERT_NE(r.Codigo, -1) << r.Erros.toStdString();
    QStringList achados;
    // Errors and warnings are lines starting "E:" or "W:", which can come on either output stream.
    for (const QString& linha : (r.Saida + r.Erros).split('\n'))
        if (linha.startsWith("E:") || linha.startsWith("W:"))
            achados << linha;
    EXPECT_TRUE(achados.isEmpty()) << achados.join('\n').toStdString();
    // Built with the distribution's hardening flags (informational tags).
    EXPECT_FALSE(r.Saida.contains("hardening-no-")) << r.Saida.toStdString();
}

TEST_F(Pacote, PaginasDeManualSeFormatam)
{
    const QString raiz = Pasta->filePath("manuais");
    ASSERT_EQ(Executa("dpkg-deb", {"-x", Deb, raiz}).Codigo, 0);
    const QStringList paginas = QDir(raiz + "/usr/share/man/man1").entryList({"*.1.gz"}, QDir::Files);
    // One page per entry of /usr/bin; QDir::System also counts links whose targets do not resolve
    // in the unpacked tree.
    EXPECT_EQ(paginas.size(), QDir(raiz + "/usr/bin").entryList(QDir::System | QDir::Files).size());
    QProcessEnvironment ambiente = AmbienteLimpo();
    // A fixed locale and width keep man's output the same from machine to machine.
    ambiente.insert("LC_ALL", "C.UTF-8");
    ambiente.insert("MANWIDTH", "80");
    for (const QString& pagina : paginas) {
        SCOPED_TRACE(pagina.toStdString());
        // The command is the text before the first dot, e.g. tavor_mesa.1.gz gives tavor_mesa.
        const QString comando = pagina.section('.', 0, 0);
        const TSaidaProcesso r =
            Executa("man", {"--warnings", "-E", "UTF-8", "-l", raiz + "/usr/share/man/man1/" + pagina}, ambiente);
        EXPECT_EQ(r.Codigo, 0);
        EXPECT_EQ(r.Erros, "");
        // Its name and one line on what it does, then its synopsis.
        EXPECT_TRUE(QRegularExpression("\\n\\s+" + comando + "\\s+-\\s+\\S").match(r.Saida).hasMatch()) << r.Saida.toStdString();
        EXPECT_TRUE(r.Saida.contains("SINOPSE")) << r.Saida.toStdString();
    }
}

TEST_F(Pacote, CriarBancoDoPacoteNoServidorEDeNovoNadaMuda)
{
    // The test needs the private Firebird server that the test script starts.
    if (!BancoTeste::ServidorDisponivel())
        GTEST_SKIP() << "The private Firebird server was not started (run the test script).";
    const QString raiz = Pasta->filePath("criar_banco");
    ASSERT_EQ(Executa("dpkg-deb", {"-x", Deb, raiz}).Codigo, 0);
    const QString comando = raiz + "/usr/bin/tavor_criar_banco";
    // The process id in the file name keeps concurrent runs from sharing one database.
    const QString caminho = QString("%1/bancos/%2-PACOTE.FDB")
                                .arg(qEnvironmentVariable("TAVOR_TESTE_PASTA_SERVIDOR"))
                                .arg(QCoreApplication::applicationPid());
    // A database left by an earlier run with the same process id would otherwise make the first
    // creation find it existing.
    QFile::remove(caminho);
    const QString local = BancoTeste::Servidor() + ":" + caminho;
    // The password in the environment, as the manual page says; none on the
    // command line.
    QProcessEnvironment ambiente = AmbienteLimpo();
    ambiente.insert("FIREBIRD", TAVOR_RAIZ_FIREBIRD_TESTE);
    ambiente.insert("ISC_USER", "SYSDBA");
    ambiente.insert("ISC_PASSWORD", BancoTeste::SenhaServidor());
    // isql -x extracts the database's metadata as DDL, compared before and after the second run.
    const auto metadados = [&] { return Executa("isql-fb", {"-x", "-ch", "UTF8", local}, ambiente).Saida; };
    const auto senhas = [&] {
        return BancoTeste::Isql(local, "SELECT 'senhas=' || COUNT(*) FROM ATEND_SENHA;", BancoTeste::SenhaServidor());
    };

    // The first run creates the database and, with --demo, fills it with demo tickets.
    const TSaidaProcesso criacao = Executa(comando, {local, "--demo"}, ambiente);
    ASSERT_EQ(criacao.Codigo, 0) << criacao.Saida.toStdString() << criacao.Erros.toStdString();
    EXPECT_EQ(criacao.Saida, "Banco " + local + " criado.\n");
    const QString antes = metadados();
    for (const char* esperado : {"CREATE TABLE ATEND_SENHA", "TRG_ATEND_SENHA_CHAMADA", "CREATE TABLE ATEND_PAINEL"})
        EXPECT_TRUE(antes.contains(esperado)) << esperado;
    const QString senhasAntes = senhas();
    EXPECT_TRUE(senhasAntes.contains(QRegularExpression("senhas=[1-9]"))) << senhasAntes.toStdString();

    // Run again without --demo, it must report the database up to date and leave both metadata and
    // tickets unchanged.
    const TSaidaProcesso deNovo = Executa(comando, {local}, ambiente);
    EXPECT_EQ(deNovo.Codigo, 0) << deNovo.Erros.toStdString();
    EXPECT_EQ(deNovo.Saida, "Banco " + local + " em dia.\n");
    EXPECT_EQ(deNovo.Erros, "");
    EXPECT_EQ(metadados(), antes);
    EXPECT_EQ(senhas(), senhasAntes);

    // Its usage, in Portuguese; a wrong one ends with status 2.
    const TSaidaProcesso ajuda = Executa(comando, {"--help"}, ambiente);
    EXPECT_EQ(ajuda.Codigo, 0);
    EXPECT_TRUE(ajuda.Saida.startsWith("Uso: tavor_criar_banco SERVIDOR[/PORTA]:CAMINHO [--demo]\n")) << ajuda.Saida.toStdString();
    // An unknown option gives status 2, apart from the 0 of --help.
    EXPECT_EQ(Executa(comando, {local, "--outra"}, ambiente).Codigo, 2);
}

TEST_F(Pacote, ProgramasRodamDaArvoreDesempacotada)
{
    const QString raiz = Pasta->filePath("raiz");
    ASSERT_EQ(Executa("dpkg-deb", {"-x", Deb, raiz}).Codigo, 0);
    const QString programa = raiz + "/usr/lib/tavor";
    QFile sessao(raiz + "/usr/share/xsessions/tavor_painel.desktop");
    ASSERT_TRUE(sessao.open(QIODevice::ReadOnly));
    // In the package the session names /usr/lib/tavor, not the unpacked folder.
    EXPECT_TRUE(sessao.readAll().contains("\nExec=/usr/lib/tavor/tavor_painel\n"));
    QFile instalacao(programa + "/TAVOR_INSTALACAO.INI");
    ASSERT_TRUE(instalacao.open(QIODevice::ReadOnly));
    // The packaged settings file names /var/lib/tavor; it is rewritten below to point into the
    // unpacked tree.
    EXPECT_EQ(instalacao.readAll(), "[INSTALACAO]\r\nPASTA_DADOS=/var/lib/tavor\r\n");
    instalacao.close();
    // The unpacked tree gets a data folder of its own, where /var/lib/tavor would be.
    const QString dados = raiz + "/var/lib/tavor";
    ASSERT_TRUE(instalacao.open(QIODevice::WriteOnly | QIODevice::Truncate));
    instalacao.write(("[INSTALACAO]\r\nPASTA_DADOS=" + dados + "\r\n").toUtf8());
    instalacao.close();
    QDir().mkpath(dados);

    // The Firebird the package depends on, where it is installed (the links
    // are relative: they name it inside the unpacked tree), and what the
    // postinst does when the package is configured or that Firebird changes.
    const QString firebird = "/usr/lib/x86_64-linux-gnu/firebird";
    ASSERT_TRUE(QDir().mkpath(raiz + "/usr/lib/x86_64-linux-gnu"));
    // The package's relative links to Firebird then resolve inside the unpacked tree to the
    // machine's real Firebird.
    ASSERT_TRUE(QFile::link(firebird, raiz + firebird));
    const QString intl = programa + "/firebird/intl/libfbintl.so";
    // Before the trigger runs, the module must be absent: the package does not ship it.
    EXPECT_FALSE(QFileInfo(intl).exists() || QFileInfo(intl).isSymLink()) << "the package carries the module";
    ASSERT_EQ(Executa("dpkg-deb", {"-e", Deb, Pasta->filePath("scripts")}).Codigo, 0);
    QProcessEnvironment ambiente = AmbienteLimpo();
    // DPKG_ROOT makes the maintainer scripts act on the unpacked tree instead of the machine.
    ambiente.insert("DPKG_ROOT", raiz);
    const TSaidaProcesso gatilho =
        Executa(Pasta->filePath("scripts/postinst"), {"triggered", firebird + "/3.0/intl"}, ambiente);
    ASSERT_EQ(gatilho.Codigo, 0) << gatilho.Erros.toStdString();
    EXPECT_TRUE(QFileInfo(intl).isFile() && !QFileInfo(intl).isSymLink());
    // The copy is a real file the size of the machine's module.
    EXPECT_EQ(QFileInfo(intl).size(), QFileInfo(firebird + "/3.0/intl/libfbintl.so").size());

    // A character set of the module, through the package's root.
    const QString banco = Pasta->filePath("ROZERERO.FDB");
    ASSERT_TRUE(CriaBancoDemo(banco, raiz + "/usr/share/tavor/db", programa + "/firebird"));
    QProcessEnvironment comRaiz = AmbienteLimpo();
    comRaiz.insert("FIREBIRD", programa + "/firebird");
    const TSaidaProcesso conversao = ExecutaComEntrada(
        "isql-fb", {"-q", "-ch", "UTF8", "-user", "SYSDBA", banco},
        "SELECT OCTET_LENGTH(CAST(_UTF8 'Certidão' AS VARCHAR(20) CHARACTER SET WIN1252)) FROM RDB$DATABASE;\n", comRaiz);
    EXPECT_TRUE(conversao.Saida.contains(QRegularExpression("\\b8\\b"))) << conversao.Saida.toStdString();
    EscreveConexao(dados, banco);
    ChamaComAExibicaoNoAr(programa + "/tavor_monitor_senha", raiz + "/usr/bin/tavor_mesa", dados, banco);
    EXPECT_TRUE(QFile::exists(dados + "/senha.wav"));

    // Removing the package takes the copy away with it.
    ASSERT_EQ(Executa(Pasta->filePath("scripts/prerm"), {"remove"}, ambiente).Codigo, 0);
    // prerm with "remove" deletes the module copied by the trigger.
    EXPECT_FALSE(QFile::exists(intl));
}
