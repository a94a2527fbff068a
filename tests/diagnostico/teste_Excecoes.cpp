#include "comum/SistemaTeste.h"
#include "comum/RelatorTeste.h"
#include "comum/PastaScriptsTeste.h"
#include "data/untSQLConnection.h"
#include "diagnostics/untErros_E_Excecoes.h"
#include "diagnostics/untFalhaBanco.h"
#include "platform/ScriptPrivado.h"
#include "platform/SysUtils.h"
#include "platform/TentativasPartida.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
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
        // This process as a first start that has not reached the calls.
        qunsetenv(TentativasPartida::Variavel);
        TentativasPartida::Reinicia();
    }
    void TearDown() override
    {
        QDir::setCurrent(Anterior);
        TentativasPartida::Reinicia();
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
    // The reason in Portuguese on screen; the server's words and code in the
    // details and the log.
    EXPECT_EQ(Mensagens()[0].Texto, "A conexão com o Servidor foi perdida.\r\nVerifique sua conexão de rede e tente "
                                     "novamente.\r\n\r\nA conexão com o servidor do banco de dados foi interrompida.");
    EXPECT_EQ(Mensagens()[0].Detalhes, "Error reading data from the connection.\r\nCódigo do erro no Firebird: "
                                           + QString::number(isc_net_read_err));
    EXPECT_EQ(Mensagens()[0].Tipo.Valor(), 16);
    EXPECT_EQ(Mensagens()[0].TempoEspera, 8000);
    EXPECT_TRUE(Log().contains("  Connection refused: Error reading data from the connection.\r\nCódigo do erro no "
                               "Firebird: " + QString::number(isc_net_read_err) + "\r\n"))
        << Log().toStdString();
    // The script in the private folder, started at once; it starts the new
    // copy as soon as this one has ended, without a pause of its own.
    const QStringList scripts = Scripts();
    ASSERT_EQ(scripts.size(), 1);
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{4}\\.sh$").match(scripts.front()).hasMatch()) << scripts.front().toStdString();
    const QString conteudo = Conteudo(scripts.front());
    EXPECT_FALSE(conteudo.contains("\nsleep ")) << conteudo.toStdString();
    EXPECT_TRUE(conteudo.contains("\nTAVOR_TENTATIVA_PARTIDA=2 './tavor_monitor_senha' >/dev/null 2>&1 &\n"))
        << conteudo.toStdString();
    EXPECT_TRUE(conteudo.contains("head -n 1 '" + Privada.Pasta.path() + "/tavor/tavor_monitor_senha.trava'"))
        << conteudo.toStdString();
    EXPECT_TRUE(Sistema->Esperas.isEmpty()); // the program itself does not wait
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
    EXPECT_EQ(Mensagens()[0].Texto, "Não foi possível se conectar com o servidor.\r\nVerifique sua conexão de rede e se "
                                     "o servidor está em execução.\r\n\r\n"
                                         + TextoMotivoFalha(TMotivoFalhaBanco::ServidorInacessivel));
    EXPECT_EQ(Mensagens()[0].Detalhes, "Connection refused");
    EXPECT_TRUE(Scripts().isEmpty());
}

TEST_F(Reinicio, TentativaDaNovaCopiaNoScript)
{
    // The restart hands the new copy its attempt: the next in a row of failed
    // starts, or a new row once this copy reached the calls.
    const struct
    {
        const char* Atual;
        bool ChegouAsChamadas;
        int Nova;
    } casos[] = {{nullptr, false, 2}, {"2", false, 3}, {"5", false, 6}, {nullptr, true, 1}, {"4", true, 1}};
    for (const auto& caso : casos) {
        if (caso.Atual)
            qputenv(TentativasPartida::Variavel, caso.Atual);
        else
            qunsetenv(TentativasPartida::Variavel);
        TentativasPartida::Reinicia();
        if (caso.ChegouAsChamadas)
            TentativasPartida::MarcaPartidaBemSucedida();
        for (const QString& script : Scripts())
            QFile::remove(Privada.Pasta.path() + "/tavor/" + script);
        EXPECT_THROW(Excecoes.ForcaReiniciarSistema(), TEncerramentoTeste);
        const QStringList scripts = Scripts();
        ASSERT_EQ(scripts.size(), 1);
        EXPECT_TRUE(Conteudo(scripts.front())
                        .contains("\nTAVOR_TENTATIVA_PARTIDA=" + QString::number(caso.Nova) + " './tavor_monitor_senha'"))
            << (caso.Atual ? caso.Atual : "(none)") << " " << caso.ChegouAsChamadas << "\n"
            << Conteudo(scripts.front()).toStdString();
    }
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

namespace {

// A stand-in program in p_Pasta: notes that it ran (its folder and attempt),
// then, after p_AntesDaTrava seconds, writes its id into p_Trava as the
// display does once it holds its lock (never, when empty), and stays p_Depois
// seconds more.
void GravaSubstituto(const QString& p_Pasta, const QString& p_Trava, const QString& p_AntesDaTrava,
                     const QString& p_Depois)
{
    QFile substituto(p_Pasta + "/tavor_monitor_senha");
    ASSERT_TRUE(substituto.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray texto = "#!/bin/sh\npwd > ran.txt\necho \"$TAVOR_TENTATIVA_PARTIDA\" > tentativa.txt\nsleep "
                       + p_AntesDaTrava.toUtf8() + "\n";
    if (!p_Trava.isEmpty())
        texto += "echo $$ > '" + p_Trava.toUtf8() + "'\n";
    texto += "sleep " + p_Depois.toUtf8() + "\n";
    substituto.write(texto);
    substituto.close();
    substituto.setPermissions(QFileDevice::Permissions(0x7700));
}

QByteArray LeTexto(const QString& p_Arquivo)
{
    QFile arquivo(p_Arquivo);
    arquivo.open(QIODevice::ReadOnly);
    return arquivo.readAll().trimmed();
}

void GravaScript(const QString& p_Script, const QStringList& p_Linhas)
{
    QFile arquivo(p_Script);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write((p_Linhas.join('\n') + '\n').toUtf8());
}

} // namespace

TEST(ScriptDeReinicio, LinhasEExecucao)
{
    QTemporaryDir pasta;
    const QString programa = pasta.filePath("prog dir");
    QDir().mkpath(programa);
    const QString trava = pasta.filePath("tavor_monitor_senha.trava");
    // The old copy's id is still in the lock file, as the kernel left it.
    QFile(trava).open(QIODevice::WriteOnly);
    ASSERT_NO_FATAL_FAILURE(GravaSubstituto(programa, trava, "1", "3"));

    // The old copy: a process that is still running when the script starts.
    QProcess antigo;
    antigo.start("sleep", {"0.5"});
    ASSERT_TRUE(antigo.waitForStarted());
    const QString script = pasta.filePath("1A2B.sh");
    TScriptReinicio reinicio;
    reinicio.IdProcesso = antigo.processId();
    reinicio.PastaPrograma = programa;
    reinicio.NomeExecutavel = "tavor_monitor_senha";
    reinicio.Script = script;
    reinicio.Trava = trava;
    reinicio.Tentativa = 3;
    const QStringList linhas = TErros_E_Excecoes::LinhasScriptReinicio(reinicio);
    EXPECT_EQ(linhas, (QStringList{
                          "#!/bin/sh",
                          "# Restarts TAVOR_MONITOR_SENHA as soon as the old copy has ended; removes itself once "
                          "the new copy holds the display's lock.",
                          LinhaEsperaFimProcesso(antigo.processId()),
                          LinhaFuncaoEsperaTrava(trava),
                          "cd '" + programa + "' || { rm -f '" + script + "'; exit 1; }",
                          "TAVOR_TENTATIVA_PARTIDA=3 './tavor_monitor_senha' >/dev/null 2>&1 &",
                          "espera_trava $!",
                          "rm -f '" + script + "'",
                      }));
    // A pause only when asked for (tests that need time between the copies).
    reinicio.EsperaMs = 300;
    EXPECT_EQ(TErros_E_Excecoes::LinhasScriptReinicio(reinicio).mid(2, 2),
              (QStringList{"sleep 0.300", LinhaEsperaFimProcesso(antigo.processId())}));
    ASSERT_NO_FATAL_FAILURE(GravaScript(script, linhas));

    QProcess sh;
    sh.start("/bin/sh", {script});
    ASSERT_TRUE(sh.waitForStarted());
    QTest::qWait(200);
    EXPECT_FALSE(QFile::exists(programa + "/ran.txt")); // still waiting for the old copy
    EXPECT_TRUE(antigo.waitForFinished(1000));
    // Started at once, its attempt passed on; the script stays while the new
    // copy has not taken the lock.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(programa + "/tentativa.txt"); }, 2000));
    EXPECT_TRUE(QFile::exists(script));
    EXPECT_EQ(sh.state(), QProcess::Running);
    // Once the lock names the new copy, the script goes, and the copy runs on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !LeTexto(trava).isEmpty(); }, 3000));
    ASSERT_TRUE(sh.waitForFinished(1500));
    EXPECT_FALSE(QFile::exists(script));
    const qint64 novo = LeTexto(trava).toLongLong();
    EXPECT_EQ(::kill(pid_t(novo), 0), 0) << "the new copy still runs";
    EXPECT_EQ(LeTexto(programa + "/ran.txt"), programa.toUtf8());
    EXPECT_EQ(LeTexto(programa + "/tentativa.txt"), "3");
    ::kill(pid_t(novo), SIGKILL);
}

TEST(ScriptDeReinicio, NovaCopiaQueTerminaSemTravaNaoPrendeOScript)
{
    // A new copy that ends before it holds the lock (another copy held it, or
    // it failed): the script removes itself then, not 20 s later.
    QTemporaryDir pasta;
    const QString programa = pasta.filePath("prog");
    QDir().mkpath(programa);
    const QString trava = pasta.filePath("tavor_monitor_senha.trava");
    ASSERT_NO_FATAL_FAILURE(GravaSubstituto(programa, QString(), "0.3", "0"));
    TScriptReinicio reinicio;
    reinicio.IdProcesso = 999999999; // no such process: ended long ago
    reinicio.PastaPrograma = programa;
    reinicio.NomeExecutavel = "tavor_monitor_senha";
    reinicio.Script = pasta.filePath("3C4D.sh");
    reinicio.Trava = trava;
    ASSERT_NO_FATAL_FAILURE(GravaScript(reinicio.Script, TErros_E_Excecoes::LinhasScriptReinicio(reinicio)));
    QElapsedTimer relogio;
    relogio.start();
    QProcess sh;
    sh.start("/bin/sh", {reinicio.Script});
    ASSERT_TRUE(sh.waitForFinished(10000));
    EXPECT_LT(relogio.elapsed(), 5000);
    EXPECT_FALSE(QFile::exists(reinicio.Script));
    EXPECT_EQ(LeTexto(programa + "/tentativa.txt"), "1");
}
