// The Debian package made by CPack from the build: its fields, its files, its
// maintainer scripts, lintian's verdict, and the programs run from the
// unpacked tree. Nothing is installed into this machine.
#include "Instalado.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace Instalado;

namespace {

class Pacote : public ::testing::Test
{
protected:
    // One package for the whole suite: making it is the slow part.
    static void SetUpTestSuite()
    {
        Pasta = std::make_unique<QTemporaryDir>();
        const TSaidaProcesso r = Executa(TAVOR_CPACK,
                                     {"--config", QString(TAVOR_DIR_BINARIO) + "/CPackConfig.cmake", "-G", "DEB",
                                      "-B", Pasta->filePath("pacote")},
                                     AmbienteLimpo(), 600000);
        Relato = r.Saida + r.Erros;
        const QStringList debs = QDir(Pasta->filePath("pacote")).entryList({"*.deb"}, QDir::Files);
        if (r.Codigo == 0 && debs.size() == 1)
            Deb = Pasta->filePath("pacote/" + debs.front());
    }
    static void TearDownTestSuite() { Pasta.reset(); }

    void SetUp() override { ASSERT_FALSE(Deb.isEmpty()) << "no package was made:\n" << Relato.toStdString(); }

    static QString Campo(const QString& p_Campo)
    {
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
    EXPECT_EQ(QFileInfo(Deb).fileName(), "tavor-monitor-senha_" TAVOR_VERSAO "-1_amd64.deb");
    EXPECT_EQ(Campo("Package"), "tavor-monitor-senha");
    EXPECT_EQ(Campo("Version"), TAVOR_VERSAO "-1");
    EXPECT_EQ(Campo("Architecture"), "amd64");
    const QString depende = Campo("Depends");
    // From the binaries (dpkg-shlibdeps), with versions...
    for (const char* biblioteca : {"libc6 (>=", "libstdc++6 (>=", "libqt6core6", "libqt6widgets6", "libqt6multimedia6",
                                   "libfbclient2 (>="})
        EXPECT_TRUE(depende.contains(biblioteca)) << biblioteca << " in " << depende.toStdString();
    // ... and what is loaded or run at run time (the kiosk session ends at
    // once without xset).
    for (const char* pacote : {"adduser", "firebird3.0-server-core", "x11-xserver-utils", "procps"})
        EXPECT_TRUE(depende.contains(pacote)) << pacote << " in " << depende.toStdString();
    const QString recomenda = Campo("Recommends");
    for (const char* pacote : {"unclutter", "xinit", "fonts-liberation"})
        EXPECT_TRUE(recomenda.contains(pacote)) << pacote << " in " << recomenda.toStdString();
    // The Wayland kiosk session's compositor is offered, never required.
    EXPECT_EQ(Campo("Suggests"), "cage");
    EXPECT_FALSE(depende.contains("cage")) << depende.toStdString();
}

TEST_F(Pacote, ArquivosSobUsr)
{
    const QString lista = Executa("dpkg-deb", {"-c", Deb}).Saida;
    QStringList caminhos;
    for (const QString& linha : lista.split('\n', Qt::SkipEmptyParts)) {
        // Mode, owner, size, date, time, path (and " -> target" for links).
        const QStringList partes = linha.split(QRegularExpression("\\s+"));
        ASSERT_GE(partes.size(), 6) << linha.toStdString();
        EXPECT_EQ(partes[1], "root/root") << linha.toStdString();
        caminhos << partes[5];
        EXPECT_TRUE(partes[5] == "./" || partes[5].startsWith("./usr/")) << linha.toStdString();
    }
    for (const char* esperado :
         {"./usr/lib/tavor/tavor_monitor_senha", "./usr/lib/tavor/tavor_mesa", "./usr/lib/tavor/senha.wav",
          "./usr/lib/tavor/tavor_painel", "./usr/lib/tavor/TAVOR_INSTALACAO.INI", "./usr/lib/tavor/firebird/firebird.conf",
          "./usr/lib/tavor/firebird/intl/fbintl.conf", "./usr/lib/tavor/firebird/plugins", "./usr/bin/tavor_mesa",
          "./usr/bin/tavor_monitor_senha", "./usr/share/tavor/db/schema.sql", "./usr/share/tavor/db/demo.sql",
          "./usr/share/xsessions/tavor_painel.desktop", "./usr/share/wayland-sessions/tavor_painel_cage.desktop",
          "./usr/share/doc/tavor-monitor-senha/copyright",
          "./usr/share/doc/tavor-monitor-senha/changelog.Debian.gz"})
        EXPECT_TRUE(caminhos.contains(esperado)) << esperado;
}

TEST_F(Pacote, ScriptsDoMantenedor)
{
    const QString controle = Pasta->filePath("controle");
    ASSERT_EQ(Executa("dpkg-deb", {"-e", Deb, controle}).Codigo, 0);
    for (const char* script : {"postinst", "postrm"}) {
        const QFileInfo arquivo(controle + "/" + script);
        EXPECT_TRUE(arquivo.isExecutable()) << script;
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
    EXPECT_EQ(remocao.count("rm "), 1);
}

TEST_F(Pacote, LintianSemErros)
{
    const TSaidaProcesso r = Executa("lintian", {"--no-tag-display-limit", Deb}, AmbienteLimpo(), 600000);
    ASSERT_NE(r.Codigo, -1) << r.Erros.toStdString();
    QStringList erros;
    for (const QString& linha : (r.Saida + r.Erros).split('\n'))
        if (linha.startsWith("E:"))
            erros << linha;
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_F(Pacote, ProgramasRodamDaArvoreDesempacotada)
{
    const QString raiz = Pasta->filePath("raiz");
    ASSERT_EQ(Executa("dpkg-deb", {"-x", Deb, raiz}).Codigo, 0);
    const QString programa = raiz + "/usr/lib/tavor";
    QFile sessao(raiz + "/usr/share/xsessions/tavor_painel.desktop");
    ASSERT_TRUE(sessao.open(QIODevice::ReadOnly));
    EXPECT_TRUE(sessao.readAll().contains("\nExec=/usr/lib/tavor/tavor_painel\n"));
    QFile instalacao(programa + "/TAVOR_INSTALACAO.INI");
    ASSERT_TRUE(instalacao.open(QIODevice::ReadOnly));
    EXPECT_EQ(instalacao.readAll(), "[INSTALACAO]\r\nPASTA_DADOS=/var/lib/tavor\r\n");
    instalacao.close();
    // The unpacked tree gets a data folder of its own, where /var/lib/tavor would be.
    const QString dados = raiz + "/var/lib/tavor";
    ASSERT_TRUE(instalacao.open(QIODevice::WriteOnly | QIODevice::Truncate));
    instalacao.write(("[INSTALACAO]\r\nPASTA_DADOS=" + dados + "\r\n").toUtf8());
    instalacao.close();
    QDir().mkpath(dados);

    const QString banco = Pasta->filePath("ROZERERO.FDB");
    ASSERT_TRUE(CriaBancoDemo(banco, raiz + "/usr/share/tavor/db", programa + "/firebird"));
    EscreveConexao(dados, banco);
    ChamaComAExibicaoNoAr(programa + "/tavor_monitor_senha", raiz + "/usr/bin/tavor_mesa", dados, banco);
    EXPECT_TRUE(QFile::exists(dados + "/senha.wav"));
}
