#include "comum/SistemaTeste.h"
#include "comum/RelatorTeste.h"
#include "comum/PastaScriptsTeste.h"
#include "data/untSQLConnection.h"
#include "diagnostics/untErros_E_Excecoes.h"
#include "platform/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ibase.h>
#include <iberror.h>

TEST(ManipulaExcecoes, Classificacao)
{
    using enum TCasoExcecao;
    struct Caso { std::function<void()> lanca; TCasoExcecao caso; };
    // The gateway marks Firebird's errors by their code; the handler reads the mark.
    const Caso casos[] = {
        {[] { throw ErroFirebird("Unable to complete network request to host \"srv\".", isc_network_error); }, ConexaoPerdida},
        {[] { throw ErroFirebird("Error reading data from the connection.", isc_net_read_err); }, ConexaoPerdida},
        {[] { throw ErroFirebird("Error writing data to the connection.", isc_net_write_err); }, ConexaoPerdida},
        {[] { throw ErroFirebird("connection shutdown", isc_att_shutdown); }, ConexaoPerdida},
        {[] { throw EDatabaseError("any words", 0, true); }, ConexaoPerdida},
        {[] { throw EDatabaseError("Error reading data from the connection.", isc_net_read_err, false); }, Nenhum},
        {[] { throw Exception("Unable to complete network request; Connection refused"); }, ConexaoPerdida},
        {[] { throw Exception("Remote error: Error reading data from the connection"); }, LeituraRemota},
        {[] { throw Exception("Socket: Connection refused"); }, ConexaoRecusada},
        {[] { throw Exception("socket: connection refused"); }, Nenhum},
        {[] { throw ErroFirebird("Column unknown", isc_dsql_field_err); }, Nenhum},
        {[] { throw EConvertError("'x' is not a valid integer value"); }, Nenhum},
        {[] { throw Exception(""); }, Nenhum},
        {[] { throw std::runtime_error("Connection refused"); }, ConexaoRecusada},
    };
    for (const Caso& c : casos) {
        try {
            c.lanca();
        } catch (const std::exception& e) {
            EXPECT_EQ(TErros_E_Excecoes::Classifica(e), c.caso) << e.what();
        }
    }
}

class Reinicio : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Anterior = QDir::currentPath();
        QDir().mkpath(Pasta.filePath("programa"));
        QDir().mkpath(Pasta.filePath("atual"));
        Sistema->Executavel = Pasta.filePath("programa/tavor_monitor_senha");
        Sistema->IdFalso = 4242;
        Sistema->ProcessosFalsos = {{4242, Sistema->Executavel}};
        QDir::setCurrent(Pasta.filePath("atual"));
        gv_ReiniciarSistema = true;
    }
    void TearDown() override
    {
        QDir::setCurrent(Anterior);
    }
    // Scripts go to the private folder only, never to the current one.
    QStringList Scripts() const
    {
        EXPECT_TRUE(QDir(Pasta.filePath("atual")).entryList({"*.sh"}, QDir::Files).isEmpty());
        return Privada.Scripts();
    }
    QString Conteudo(const QString& p_Script) const
    {
        QFile arquivo(Privada.Pasta.path() + "/tavor/" + p_Script);
        arquivo.open(QIODevice::ReadOnly);
        return QString::fromUtf8(arquivo.readAll());
    }
    QString Log() const
    {
        QFile arquivo(Pasta.filePath("programa/LOG/Log_" + QDate::currentDate().toString("ddMMyyyy") + ".txt"));
        arquivo.open(QIODevice::ReadOnly);
        return QString::fromLatin1(arquivo.readAll());
    }

    QTemporaryDir Pasta;
    TPastaScripts Privada;
    TSistemaInstalado Sistema{Pasta.filePath("programa")};
    QString Anterior;
    TRelatorTeste Relator;
    std::vector<TMensagem> Mensagens() const { return Relator.Mensagens(); }
    TErros_E_Excecoes Excecoes;
};

TEST_F(Reinicio, ConexaoPerdidaMostraRegistraEReinicia)
{
    const EDatabaseError erro = ErroFirebird("Error reading data from the connection.", isc_net_read_err);
    EXPECT_THROW(Excecoes.ManipulaExcecoes(nullptr, erro), TEncerramentoTeste);
    ASSERT_EQ(Mensagens().size(), 1u);
    EXPECT_EQ(Mensagens()[0].Texto, "A conexão com o Servidor foi perdida.\r\nVerifique sua conexão de rede e tente "
                                     "novamente.\r\n\r\nError reading data from the connection.");
    EXPECT_EQ(Mensagens()[0].Tipo.Valor(), 16);
    EXPECT_EQ(Mensagens()[0].TempoEspera, 8000);
    EXPECT_TRUE(Log().contains("  Connection refused: Error reading data from the connection.\r\n"));
    // The script in the private folder, started at once: the 10 s wait is its own.
    const QStringList scripts = Scripts();
    ASSERT_EQ(scripts.size(), 1);
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{4}\\.sh$").match(scripts.front()).hasMatch()) << scripts.front().toStdString();
    EXPECT_TRUE(Conteudo(scripts.front()).contains("\nsleep 10.000\n")) << Conteudo(scripts.front()).toStdString();
    EXPECT_FALSE(Sistema->Esperas.contains(10000)); // the program itself does not wait
    ASSERT_EQ(Sistema->Iniciados.size(), 1);
    EXPECT_EQ(Sistema->Iniciados.front(), "/bin/sh " + Privada.Pasta.path() + "/tavor/" + scripts.front());
    EXPECT_EQ(QDir::currentPath(), Pasta.filePath("programa"));
}

TEST_F(Reinicio, DeOutraThreadNaoEsperaAJanelaEReiniciaUmaVez)
{
    // The poller's thread hands the failure over and goes on at once, even
    // with the window thread busy; a second failure adds no second restart.
    const EDatabaseError erro = ErroFirebird("Error reading data from the connection.", isc_net_read_err);
    QThread* poller = QThread::create([&] {
        Excecoes.ManipulaExcecoes(nullptr, erro);
        Excecoes.ManipulaExcecoes(nullptr, erro);
    });
    poller->start();
    const bool terminou = poller->wait(5000); // the window thread processes nothing meanwhile
    delete poller;
    ASSERT_TRUE(terminou) << "the handler waited for the window thread";
    EXPECT_TRUE(Mensagens().empty());
    EXPECT_TRUE(Sistema->Iniciados.isEmpty());

    // The window thread then shows, logs and restarts, once.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::lock_guard trava(Sistema->Trava);
            return Sistema->Iniciados.size() == 1;
        },
        5000));
    QTest::qWait(100);
    EXPECT_EQ(Sistema->Iniciados.size(), 1);
    ASSERT_EQ(Mensagens().size(), 1u);
    EXPECT_TRUE(Mensagens()[0].Texto.startsWith("A conexão com o Servidor foi perdida."));
    EXPECT_EQ(Scripts().size(), 1);
    // Handled: a later failure is handled again.
    EXPECT_THROW(Excecoes.ManipulaExcecoes(nullptr, erro), TEncerramentoTeste);
    EXPECT_EQ(Sistema->Iniciados.size(), 2);
}

TEST_F(Reinicio, LeituraRemotaSoRegistraERecusadaMostraOutroTexto)
{
    EXPECT_THROW(Excecoes.ManipulaExcecoes(nullptr, Exception("Remote error: Error reading data from the connection")),
                 TEncerramentoTeste);
    EXPECT_TRUE(Mensagens().empty());
    EXPECT_TRUE(Log().contains("  Remote error: Error reading data from the connection\r\n"));

    gv_ReiniciarSistema = false; // terminate instead: no script
    QDir::setCurrent(Pasta.filePath("atual"));
    for (const QString& s : Scripts())
        QFile::remove(Privada.Pasta.path() + "/tavor/" + s);
    EXPECT_THROW(Excecoes.ManipulaExcecoes(nullptr, Exception("Connection refused")), TEncerramentoTeste);
    ASSERT_EQ(Mensagens().size(), 1u);
    EXPECT_TRUE(Mensagens()[0].Texto.startsWith("Não foi possível se conectar com o servidor.\r\n"));
    EXPECT_TRUE(Scripts().isEmpty());
}

TEST_F(Reinicio, OutrosErrosSaoIgnorados)
{
    Excecoes.ManipulaExcecoes(nullptr, EConvertError("'abc' is not a valid integer value"));
    Excecoes.ManipulaExcecoes(nullptr, Exception(""));
    EXPECT_TRUE(Mensagens().empty());
    EXPECT_TRUE(Log().isEmpty());
    EXPECT_TRUE(Scripts().isEmpty());
}

TEST_F(Reinicio, SemPastaParticularLancaENaoEncerra)
{
    // No private folder to be had: nobody, root included, creates folders in /proc.
    const QByteArray casa = qgetenv("HOME");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("HOME", "/proc");
    EXPECT_THROW(Excecoes.ForcaReiniciarSistema(), Exception);
    qputenv("HOME", casa);
    EXPECT_TRUE(Sistema->Iniciados.isEmpty());
    EXPECT_TRUE(Sistema->Terminados.isEmpty());
}

TEST_F(Reinicio, UmaskZeroEPastaAbertaATodos)
{
    // A session with umask 000 in a folder every user can write into.
    QFile::setPermissions(Pasta.filePath("atual"), QFileDevice::Permissions(0x7777));
    const mode_t anterior = ::umask(0);
    EXPECT_THROW(Excecoes.ForcaReiniciarSistema(), TEncerramentoTeste);
    ::umask(anterior);
    const QStringList scripts = Scripts();
    ASSERT_EQ(scripts.size(), 1);
    struct stat script{}, pasta{};
    ASSERT_EQ(::stat(QFile::encodeName(Privada.Pasta.path() + "/tavor/" + scripts.front()).constData(), &script), 0);
    ASSERT_EQ(::stat(QFile::encodeName(Privada.Pasta.path() + "/tavor").constData(), &pasta), 0);
    EXPECT_EQ(script.st_mode & 07777, 0700u);
    EXPECT_EQ(pasta.st_mode & 07777, 0700u);
    EXPECT_EQ(script.st_uid, ::geteuid());
}

TEST(ScriptDeReinicio, LinhasEExecucao)
{
    QTemporaryDir pasta;
    const QString programa = pasta.filePath("prog dir");
    QDir().mkpath(programa);
    // A stand-in program that notes it ran, from which folder.
    QFile substituto(programa + "/tavor_monitor_senha");
    substituto.open(QIODevice::WriteOnly);
    substituto.write("#!/bin/sh\npwd > ran.txt\n");
    substituto.close();
    substituto.setPermissions(QFileDevice::Permissions(0x7700));

    // The old copy: a process that is still running when the script starts.
    QProcess antigo;
    antigo.start("sleep", {"0.5"});
    ASSERT_TRUE(antigo.waitForStarted());
    const QString script = pasta.filePath("1A2B.sh");
    const QStringList linhas =
        TErros_E_Excecoes::LinhasScriptReinicio(antigo.processId(), programa, "tavor_monitor_senha", script, 300);
    EXPECT_EQ(linhas, (QStringList{
                          "#!/bin/sh",
                          "# Restarts TAVOR_MONITOR_SENHA after the wait, once the old copy has ended, then "
                          "removes itself.",
                          "sleep 0.300",
                          "while kill -0 " + QString::number(antigo.processId())
                              + " 2>/dev/null && ! grep -qs '^State:[[:space:]]*Z' /proc/"
                              + QString::number(antigo.processId()) + "/status; do sleep 0.2; done",
                          "cd '" + programa + "' || exit 1",
                          "'./tavor_monitor_senha' >/dev/null 2>&1 &",
                          "rm -f '" + script + "'",
                      }));
    QFile arquivo(script);
    arquivo.open(QIODevice::WriteOnly);
    arquivo.write((linhas.join('\n') + '\n').toUtf8());
    arquivo.close();

    QProcess sh;
    sh.start("/bin/sh", {script});
    ASSERT_TRUE(sh.waitForStarted());
    QTest::qWait(200);
    EXPECT_FALSE(QFile::exists(programa + "/ran.txt")); // still waiting for the old copy
    ASSERT_TRUE(sh.waitForFinished(10000));
    EXPECT_TRUE(antigo.waitForFinished(1000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(programa + "/ran.txt"); }, 5000));
    EXPECT_FALSE(QFile::exists(script));
    QFile saida(programa + "/ran.txt");
    saida.open(QIODevice::ReadOnly);
    EXPECT_EQ(saida.readAll().trimmed(), programa.toUtf8());
}
