// The replacement script, run for real on stand-in programs: it waits for
// the old copy, swaps the executables, starts the new one, and puts the old
// one back when the new one does not stay up.
#include "ComumAtualizacao.h"
#include "update/untSubstituicao.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace ComumAtualizacao;

TEST(NomesAtualizacao, NomesEmDiscoEMaiusculasSoOndeNaoFazemMal)
{
    const TNomesAtualizacao n = TNomesAtualizacao::De("/opt/tavor/Tavor_Monitor_Senha");
    EXPECT_EQ(n.Pasta, "/opt/tavor/");
    EXPECT_EQ(n.Executavel, "Tavor_Monitor_Senha");
    EXPECT_EQ(n.NomeRegistrado, "TAVOR_MONITOR_SENHA");
    EXPECT_EQ(n.PastaTemp, "/opt/tavor/TEMP/");
    EXPECT_EQ(n.ArquivoZip, "Tavor_Monitor_Senha.ZIP");
    EXPECT_EQ(n.Antigo, "TAVOR_MONITOR_SENHA.OLD");
    EXPECT_EQ(n.MarcaReversao, "TAVOR_MONITOR_SENHA.REVERTIDA");
    const TNomesAtualizacao windows = TNomesAtualizacao::De("/p/monitor.exe");
    EXPECT_EQ(windows.ArquivoZip, "monitor.ZIP");
    EXPECT_EQ(windows.Antigo, "MONITOR.OLD");
    EXPECT_EQ(TrocaExtensao("a.b.c", ".OLD"), "a.b.OLD");
    EXPECT_EQ(TrocaExtensao(".oculto", ".OLD"), ".oculto.OLD");
}

class ScriptSubstituicao : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Programa = Pasta.filePath("prog d'ir");
        QDir().mkpath(Programa + "/TEMP");
        // Each stand-in notes in ran.txt that it ran, then stays up a while.
        Grava(Programa + "/tavor_monitor_senha", "#!/bin/sh\necho velho >> ran.txt\nsleep 3\n", 0x7700);
    }

    void Grava(const QString& p_Arquivo, const QByteArray& p_Texto, int p_Permissoes)
    {
        GravaArquivo(p_Arquivo, p_Texto);
        QFile::setPermissions(p_Arquivo, QFileDevice::Permissions(p_Permissoes));
    }

    // Runs the script as the program would, once a stand-in old copy ends.
    void Executa(int p_Vigia)
    {
        QProcess antigo;
        antigo.start("sleep", {"0.5"});
        ASSERT_TRUE(antigo.waitForStarted());
        TSubstituicao s;
        s.Nomes = TNomesAtualizacao::De(Programa + "/tavor_monitor_senha");
        s.IdProcesso = antigo.processId();
        s.Novo = "TAVOR_MONITOR_SENHA";
        s.VersaoNova = "1.0.0.2";
        s.Permissoes = 0750;
        s.VigiaSegundos = p_Vigia;
        Script = Pasta.filePath("1A2B.sh");
        GravaArquivo(Script, (LinhasScriptSubstituicao(s, Script).join('\n') + '\n').toUtf8());
        QProcess sh;
        sh.start("/bin/sh", {Script});
        ASSERT_TRUE(sh.waitForStarted());
        QTest::qWait(200);
        EXPECT_TRUE(QFile::exists(Programa + "/tavor_monitor_senha")) << "nothing moves before the old copy ends";
        EXPECT_FALSE(QFile::exists(Programa + "/TAVOR_MONITOR_SENHA.OLD"));
        EXPECT_TRUE(antigo.waitForFinished(5000));
        ASSERT_TRUE(sh.waitForFinished(20000));
    }

    QString Ran() { return QString::fromUtf8(LeArquivo(Programa + "/ran.txt")); }
    // Whether the programs started so far have written p_Texto (the file
    // appears when the first of them runs).
    bool RanAgora(const QString& p_Texto) { return QFile::exists(Programa + "/ran.txt") && Ran() == p_Texto; }

    QTemporaryDir Pasta;
    QString Programa;
    QString Script;
};

TEST_F(ScriptSubstituicao, NovoProgramaQueContinuaNoAr)
{
    Grava(Programa + "/TEMP/TAVOR_MONITOR_SENHA", "#!/bin/sh\necho novo >> ran.txt\nsleep 3\n", 0x6600);
    Executa(1);
    EXPECT_EQ(Ran(), "novo\n");
    EXPECT_TRUE(LeArquivo(Programa + "/tavor_monitor_senha").contains("novo"));
    EXPECT_EQ(QFileInfo(Programa + "/tavor_monitor_senha").permissions() & 0x0FFF,
              QFile::ReadUser | QFile::WriteUser | QFile::ExeUser | QFile::ReadGroup | QFile::ExeGroup);
    EXPECT_TRUE(LeArquivo(Programa + "/TAVOR_MONITOR_SENHA.OLD").contains("velho"));
    EXPECT_FALSE(QFileInfo::exists(Programa + "/TEMP")) << "the empty TEMP folder goes";
    EXPECT_FALSE(QFile::exists(Script)) << "the script removed itself";
}

TEST_F(ScriptSubstituicao, NovoProgramaQueTerminaLogoDevolveOAntigo)
{
    Grava(Programa + "/TEMP/TAVOR_MONITOR_SENHA", "#!/bin/sh\necho novo >> ran.txt\n", 0x6600);
    Executa(5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return RanAgora("novo\nvelho\n"); }, 5000)) << Ran().toStdString();
    EXPECT_TRUE(LeArquivo(Programa + "/tavor_monitor_senha").contains("velho"));
    EXPECT_FALSE(QFile::exists(Programa + "/TAVOR_MONITOR_SENHA.OLD"));
    EXPECT_EQ(LeArquivo(Programa + "/TEMP/TAVOR_MONITOR_SENHA.REVERTIDA"), "1.0.0.2\n");
    EXPECT_FALSE(QFile::exists(Programa + "/TEMP/TAVOR_MONITOR_SENHA"));
    EXPECT_FALSE(QFile::exists(Script));
}

TEST_F(ScriptSubstituicao, NovoProgramaQueNaoPodeSerMovidoDevolveOAntigo)
{
    // The new program went missing from TEMP: the move fails.
    Executa(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return RanAgora("velho\n"); }, 5000)) << Ran().toStdString();
    EXPECT_TRUE(LeArquivo(Programa + "/tavor_monitor_senha").contains("velho"));
    EXPECT_EQ(LeArquivo(Programa + "/TEMP/TAVOR_MONITOR_SENHA.REVERTIDA"), "1.0.0.2\n");
    EXPECT_FALSE(QFile::exists(Script));
}
