// The replacement script, run for real on stand-in programs: it waits for
// the old copy, swaps the executables, starts the new one, and puts the old
// one back when the new one fails before its first screen.
#include "ComumAtualizacao.h"
#include "update/untSubstituicao.h"
#include "platform/ScriptPrivado.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include <csignal>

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
    EXPECT_EQ(n.MarcaRecusa, "TAVOR_MONITOR_SENHA.RECUSADA");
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
        QDir().mkpath(Programa);
        // Each stand-in notes in ran.txt that it ran, then stays up a while.
        Grava(Programa + "/tavor_monitor_senha", "#!/bin/sh\necho velho >> ran.txt\nsleep 3\n", 0x7700);
    }

    void Grava(const QString& p_Arquivo, const QByteArray& p_Texto, int p_Permissoes)
    {
        GravaArquivo(p_Arquivo, p_Texto);
        QFile::setPermissions(p_Arquivo, QFileDevice::Permissions(p_Permissoes));
    }

    // A release waiting in a private folder of TEMP, as the update leaves it.
    TSubstituicao Liberacao(const QByteArray& p_Novo, const QString& p_Versao, int p_Vigia)
    {
        TSubstituicao s;
        s.Nomes = TNomesAtualizacao::De(Programa + "/tavor_monitor_senha");
        s.PastaLiberacao = CriaPastaTemporariaPrivada(s.Nomes.PastaTemp);
        s.Novo = "TAVOR_MONITOR_SENHA";
        if (!p_Novo.isEmpty())
            Grava(s.PastaLiberacao + "/TAVOR_MONITOR_SENHA", p_Novo, 0x6600);
        s.VersaoNova = p_Versao;
        s.Permissoes = 0750;
        s.VigiaSegundos = p_Vigia;
        s.Trava = Pasta.filePath("atualizacao.trava");
        return s;
    }

    // Starts the script as the program would; it waits for p_Antigo to end.
    std::unique_ptr<QProcess> Inicia(TSubstituicao p_Substituicao, qint64 p_Antigo, const QString& p_Nome)
    {
        p_Substituicao.IdProcesso = p_Antigo;
        const QString script = Pasta.filePath(p_Nome);
        GravaArquivo(script, (LinhasScriptSubstituicao(p_Substituicao, script).join('\n') + '\n').toUtf8());
        auto sh = std::make_unique<QProcess>();
        sh->start("/bin/sh", {script});
        EXPECT_TRUE(sh->waitForStarted());
        return sh;
    }

    // Runs one script to its end, once a stand-in old copy ends.
    void Executa(const TSubstituicao& p_Substituicao)
    {
        QProcess antigo;
        antigo.start("sleep", {"0.5"});
        ASSERT_TRUE(antigo.waitForStarted());
        const auto sh = Inicia(p_Substituicao, antigo.processId(), "1A2B.sh");
        QTest::qWait(200);
        EXPECT_TRUE(QFile::exists(Programa + "/tavor_monitor_senha")) << "nothing moves before the old copy ends";
        EXPECT_FALSE(QFile::exists(Programa + "/TAVOR_MONITOR_SENHA.OLD"));
        EXPECT_TRUE(antigo.waitForFinished(5000));
        ASSERT_TRUE(sh->waitForFinished(20000));
        EXPECT_FALSE(QFile::exists(Pasta.filePath("1A2B.sh"))) << "the script removed itself";
        EXPECT_FALSE(QFileInfo::exists(p_Substituicao.PastaLiberacao)) << "the release's folder goes";
    }

    QString Ran() { return QString::fromUtf8(LeArquivo(Programa + "/ran.txt")); }
    // Whether the programs started so far have written p_Texto (the file
    // appears when the first of them runs).
    bool RanAgora(const QString& p_Texto) { return QFile::exists(Programa + "/ran.txt") && Ran() == p_Texto; }

    QTemporaryDir Pasta;
    QString Programa;
};

// The new program is judged by what it does before it confirms its first
// screen: a failure or a signal then puts the old one back; ending well (it
// restarted itself) or going on past the watch does not.
TEST_F(ScriptSubstituicao, SoUmaFalhaAntesDaPrimeiraTelaDevolveOAntigo)
{
    struct Caso
    {
        const char* nome;
        QByteArray novo;
        bool revertido;
    };
    const QList<Caso> casos = {
        {"confirma e fica no ar", "#!/bin/sh\necho novo >> ran.txt\n: > \"$TAVOR_CONFIRMA_ATUALIZACAO\"\nsleep 3\n", false},
        {"confirma e depois falha", "#!/bin/sh\necho novo >> ran.txt\n: > \"$TAVOR_CONFIRMA_ATUALIZACAO\"\nexit 1\n", false},
        {"reinicia-se (termina bem) antes de confirmar", "#!/bin/sh\necho novo >> ran.txt\nexit 0\n", false},
        {"fica no ar além da vigia sem confirmar", "#!/bin/sh\necho novo >> ran.txt\nsleep 4\n", false},
        {"falha antes de confirmar", "#!/bin/sh\necho novo >> ran.txt\nexit 3\n", true},
        {"morto por um sinal antes de confirmar", "#!/bin/sh\necho novo >> ran.txt\nkill -9 $$\n", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        SetUp();
        Executa(Liberacao(c.novo, "1.0.0.2", 2));
        const QString esperado = c.revertido ? "novo\nvelho\n" : "novo\n";
        ASSERT_TRUE(QTest::qWaitFor([&] { return RanAgora(esperado); }, 5000)) << Ran().toStdString();
        EXPECT_EQ(LeArquivo(Programa + "/tavor_monitor_senha").contains("velho"), c.revertido);
        EXPECT_EQ(QFile::exists(Programa + "/TAVOR_MONITOR_SENHA.OLD"), !c.revertido);
        EXPECT_EQ(QFile::exists(Programa + "/TEMP/TAVOR_MONITOR_SENHA.REVERTIDA"), c.revertido);
        EXPECT_EQ(QFile::exists(Programa + "/TEMP/TAVOR_MONITOR_SENHA.RECUSADA"), c.revertido);
        if (c.revertido)
            EXPECT_EQ(LeArquivo(Programa + "/TEMP/TAVOR_MONITOR_SENHA.RECUSADA"), "1.0.0.2\n");
        else
            EXPECT_EQ(QFileInfo(Programa + "/tavor_monitor_senha").permissions() & 0x0FFF,
                      QFile::ReadUser | QFile::WriteUser | QFile::ExeUser | QFile::ReadGroup | QFile::ExeGroup);
        QTest::qWait(c.revertido ? 0 : 100);
        QDir(Programa).removeRecursively();
    }
}

TEST_F(ScriptSubstituicao, DevolvidoOAntigoOScriptEsperaATravaDaExibicao)
{
    // The old program, started again, takes the display's lock a second
    // later: until then the script stays, for the kiosk session to wait.
    const QString trava = Pasta.filePath("tavor_monitor_senha.trava");
    Grava(Programa + "/tavor_monitor_senha",
          "#!/bin/sh\necho velho >> ran.txt\nsleep 1\necho $$ > '" + trava.toUtf8() + "'\nsleep 3\n", 0x7700);
    TSubstituicao substituicao = Liberacao("#!/bin/sh\necho novo >> ran.txt\nexit 3\n", "1.0.0.2", 5);
    substituicao.TravaExibicao = trava;
    QProcess antigo;
    antigo.start("true", {});
    ASSERT_TRUE(antigo.waitForStarted());
    const qint64 id = antigo.processId();
    ASSERT_TRUE(antigo.waitForFinished(5000));
    const auto sh = Inicia(substituicao, id, "5E6F.sh");
    ASSERT_TRUE(QTest::qWaitFor([&] { return RanAgora("novo\nvelho\n"); }, 5000)) << Ran().toStdString();
    EXPECT_TRUE(QFile::exists(Pasta.filePath("5E6F.sh"))) << "the old program does not hold the lock yet";
    ASSERT_TRUE(sh->waitForFinished(5000));
    EXPECT_FALSE(QFile::exists(Pasta.filePath("5E6F.sh")));
    const qint64 velho = LeArquivo(trava).trimmed().toLongLong();
    EXPECT_EQ(::kill(pid_t(velho), 0), 0) << "the old program runs on";
    ::kill(pid_t(velho), SIGKILL);
}

TEST_F(ScriptSubstituicao, NovoProgramaQueNaoPodeSerMovidoDevolveOAntigo)
{
    // The new program went missing from its folder: the move fails.
    Executa(Liberacao({}, "1.0.0.2", 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return RanAgora("velho\n"); }, 5000)) << Ran().toStdString();
    EXPECT_TRUE(LeArquivo(Programa + "/tavor_monitor_senha").contains("velho"));
    EXPECT_EQ(LeArquivo(Programa + "/TEMP/TAVOR_MONITOR_SENHA.REVERTIDA"), "1.0.0.2\n");
}

// Two updates in a row: the second script waits while the first one watches
// its new program, so the first one's rollback still finds the good old
// program, and the second keeps that one as .OLD.
TEST_F(ScriptSubstituicao, DuasAtualizacoesSeguidasNaoMexemNosMesmosArquivos)
{
    const TSubstituicao primeira =
        Liberacao("#!/bin/sh\necho primeira >> ran.txt\nsleep 1\nexit 1\n", "1.0.0.2", 10);
    const TSubstituicao segunda = Liberacao(
        "#!/bin/sh\necho segunda >> ran.txt\n: > \"$TAVOR_CONFIRMA_ATUALIZACAO\"\nsleep 3\n", "1.0.0.3", 10);
    // The old copy has ended already.
    QProcess antigo;
    antigo.start("true", {});
    ASSERT_TRUE(antigo.waitForStarted());
    const qint64 id = antigo.processId();
    ASSERT_TRUE(antigo.waitForFinished(5000));
    const auto sh1 = Inicia(primeira, id, "1111.sh");
    ASSERT_TRUE(QTest::qWaitFor([&] { return RanAgora("primeira\n"); }, 5000));
    const auto sh2 = Inicia(segunda, id, "2222.sh");
    ASSERT_TRUE(sh1->waitForFinished(20000));
    ASSERT_TRUE(sh2->waitForFinished(20000));
    // The first release failed and was rolled back (the old one started
    // again) before the second one moved anything.
    EXPECT_TRUE(Ran().startsWith("primeira\n")) << Ran().toStdString();
    EXPECT_TRUE(Ran().contains("velho\n")) << Ran().toStdString();
    EXPECT_TRUE(Ran().contains("segunda\n")) << Ran().toStdString();
    EXPECT_TRUE(LeArquivo(Programa + "/tavor_monitor_senha").contains("segunda"));
    EXPECT_TRUE(LeArquivo(Programa + "/TAVOR_MONITOR_SENHA.OLD").contains("velho")) << "the good program is kept";
}
