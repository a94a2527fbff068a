// The real display program as a separate process, and the single-instance rule.
#include "comum/BancoTeste.h"
#include "platform/InstanciaUnica.h"
#include "comum/PastaScriptsTeste.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <atomic>
#include <memory>
#include <thread>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

TEST(InstanciaUnica, ATravaDecideEOSocketSoPedeParaMostrar)
{
    TPastaScripts privada;
    const QString nome = "tavor-teste-" + QString::number(QCoreApplication::applicationPid());
    auto primeira = std::make_unique<TInstanciaUnica>(nome, nome + ".trava");
    // Only where this user alone can create them.
    EXPECT_EQ(primeira->Caminho(), privada.Pasta.path() + "/tavor/" + nome);
    EXPECT_EQ(primeira->CaminhoTrava(), privada.Pasta.path() + "/tavor/" + nome + ".trava");
    ASSERT_TRUE(primeira->Obtem());
    QFile trava(primeira->CaminhoTrava());
    ASSERT_TRUE(trava.open(QIODevice::ReadOnly));
    EXPECT_EQ(trava.readAll().trimmed().toLongLong(), QCoreApplication::applicationPid());
    trava.close();

    // Not listening yet (a copy still starting): a later copy ends all the same.
    EXPECT_FALSE(TInstanciaUnica(nome, nome + ".trava").Obtem());

    ASSERT_TRUE(primeira->Escuta());
    QSignalSpy avisos(primeira.get(), &TInstanciaUnica::OutraInstanciaIniciada);
    // The later copy waits for the answer: it runs on a thread of its own.
    std::atomic<bool> obteve{true};
    std::thread segunda([&] {
        TInstanciaUnica copia(nome, nome + ".trava");
        obteve = copia.Obtem();
        if (!obteve)
            copia.PedeParaMostrar();
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return avisos.count() > 0; }, 5000));
    segunda.join();
    EXPECT_FALSE(obteve);

    // The sign of life moves the lock file's change time.
    ASSERT_TRUE(trava.open(QIODevice::ReadWrite));
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-120);
    ASSERT_TRUE(trava.setFileTime(antes, QFileDevice::FileModificationTime));
    trava.close();
    primeira->MarcaVida();
    EXPECT_GT(QFileInfo(primeira->CaminhoTrava()).lastModified(), antes.addSecs(100));

    // Once the holder is gone, the next copy runs.
    primeira.reset();
    EXPECT_TRUE(TInstanciaUnica(nome, nome + ".trava").Obtem());
}

TEST(InstanciaUnica, SocketDeixadoPorOutroEhSubstituido)
{
    TPastaScripts privada;
    const QString nome = "tavor-estranho-" + QString::number(QCoreApplication::applicationPid());
    // Something listens on the name and answers otherwise; nobody holds the lock.
    QLocalServer estranho;
    ASSERT_TRUE(QDir().mkpath(privada.Pasta.path() + "/tavor"));
    ASSERT_TRUE(estranho.listen(privada.Pasta.path() + "/tavor/" + nome));
    TInstanciaUnica exibicao(nome, nome + ".trava");
    EXPECT_TRUE(exibicao.Obtem()) << "a socket decides nothing";
    EXPECT_TRUE(exibicao.Escuta());
}

namespace {

// The display installed in a folder of its own: executable, Firebird root,
// connection file and database.
struct TInstalacao
{
    QTemporaryDir Pasta;
    QString Banco;

    TInstalacao()
    {
        BancoTeste::InstalaPrograma(Pasta.path(), "tavor_monitor_senha");
        Banco = BancoTeste::CriaBanco(Pasta.path());
        BancoTeste::EscreveConexao(Pasta.path(), "", Banco);
        QFile ini(Pasta.filePath("TAVOR_CLIENTE.INI"));
        ini.open(QIODevice::Append);
        ini.write(("[GERAL]\r\nLOG_ATIVO=S\r\nDATA_LOG_ATIVO=" + QDate::currentDate().toString("dd/MM/yyyy") + "\r\n")
                      .toUtf8());
    }

    void Inicia(QProcess& p_Processo)
    {
        p_Processo.setProcessEnvironment(BancoTeste::AmbientePrograma());
        p_Processo.setWorkingDirectory(Pasta.path());
        p_Processo.start(Pasta.filePath("tavor_monitor_senha"), {});
    }

    QString Log() const
    {
        QFile arquivo(Pasta.filePath("LOG/Log_" + QDate::currentDate().toString("ddMMyyyy") + ".txt"));
        arquivo.open(QIODevice::ReadOnly);
        return QString::fromLatin1(arquivo.readAll());
    }
};

void Encerra(QProcess& p_Processo)
{
    p_Processo.terminate();
    if (!p_Processo.waitForFinished(5000)) {
        p_Processo.kill();
        p_Processo.waitForFinished(5000);
    }
}

} // namespace

TEST(Processos, OutroProgramaUsaOBancoEnquantoAExibicaoRoda)
{
    TInstalacao instalacao;
    QProcess exibicao;
    instalacao.Inicia(exibicao);
    ASSERT_TRUE(exibicao.waitForStarted(5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return instalacao.Log().contains("ATEND_SENHA A LEFT JOIN"); }, 20000))
        << instalacao.Log().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return instalacao.Log().contains("Consulta aberta com sucesso"); }, 20000))
        << instalacao.Log().toStdString();

    // isql-fb writes and reads the same file while the display holds it open.
    const QString saida = BancoTeste::Isql(
        instalacao.Banco,
        BancoTeste::InsereSenha(1, "A", 1, 0, "A", "NULL") + ";\nCOMMIT;\nSELECT COUNT(*) AS TOTAL FROM ATEND_SENHA;\n");
    EXPECT_FALSE(saida.contains("Statement failed")) << saida.toStdString();
    EXPECT_FALSE(saida.contains("incompatible")) << saida.toStdString();
    EXPECT_TRUE(saida.contains("TOTAL")) << saida.toStdString();
    EXPECT_EQ(exibicao.state(), QProcess::Running);

    // A second copy ends at once, without a window, and the first goes on.
    QProcess segunda;
    instalacao.Inicia(segunda);
    ASSERT_TRUE(segunda.waitForFinished(10000));
    EXPECT_EQ(segunda.exitCode(), 0);
    EXPECT_EQ(exibicao.state(), QProcess::Running);
    Encerra(exibicao);
}

TEST(OpcoesDaLinhaDeComando, AjudaEVersaoSemTelaNemBanco)
{
    // No display server at all: the answer comes before anything needs one.
    TPastaScripts privada;
    QTemporaryDir pasta;
    const QString programa = BancoTeste::InstalaPrograma(pasta.path(), "tavor_monitor_senha");
    BancoTeste::EscreveConexao(pasta.path(), "", pasta.filePath("NAO_EXISTE.FDB"));
    const QStringList antes = QDir(pasta.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    QProcessEnvironment ambiente = BancoTeste::AmbientePrograma();
    for (const char* variavel : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        ambiente.remove(variavel);
    const struct
    {
        const char* Opcao;
        QString Saida;
    } casos[] = {
        {"--version", QString("tavor_monitor_senha %1\n").arg(TAVOR_VERSAO)},
        {"--help", "Uso: tavor_monitor_senha [--help | --version]\n"},
        {"-h", "Uso: tavor_monitor_senha [--help | --version]\n"},
    };
    for (const auto& caso : casos) {
        QProcess processo;
        processo.setProcessEnvironment(ambiente);
        processo.setWorkingDirectory(pasta.path());
        processo.start(programa, {caso.Opcao});
        ASSERT_TRUE(processo.waitForFinished(10000)) << caso.Opcao;
        EXPECT_EQ(processo.exitStatus(), QProcess::NormalExit) << caso.Opcao;
        EXPECT_EQ(processo.exitCode(), 0) << caso.Opcao;
        const QString saida = QString::fromUtf8(processo.readAllStandardOutput());
        EXPECT_TRUE(saida.startsWith(caso.Saida)) << caso.Opcao << ": " << saida.toStdString();
        EXPECT_EQ(processo.readAllStandardError(), "") << caso.Opcao;
    }
    // Nothing was prepared: no log, no data folder, no single-instance socket.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), antes);
    EXPECT_TRUE(QDir(privada.Pasta.path()).isEmpty());
}

TEST(Processos, SegundaCopiaEnquantoAPrimeiraAindaConecta)
{
    // A server that takes the connection and never answers: the first copy
    // sits in its start-up, before any event loop runs.
    QTcpServer mudo;
    ASSERT_TRUE(mudo.listen(QHostAddress::LocalHost));
    TInstalacao instalacao;
    BancoTeste::EscreveConexao(instalacao.Pasta.path(), "127.0.0.1/" + QString::number(mudo.serverPort()),
                               "/nenhum/banco.fdb");
    QProcess primeira;
    instalacao.Inicia(primeira);
    ASSERT_TRUE(primeira.waitForStarted(5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return mudo.hasPendingConnections(); }, 10000)) << "the first copy connects";

    QProcess segunda;
    instalacao.Inicia(segunda);
    ASSERT_TRUE(segunda.waitForStarted(5000));
    const bool segundaSaiu = segunda.waitForFinished(5000);
    const bool primeiraNoAr = primeira.state() == QProcess::Running;
    Encerra(segunda);
    Encerra(primeira);
    EXPECT_TRUE(segundaSaiu) << "the second copy ends at once";
    EXPECT_EQ(segunda.exitCode(), 0);
    EXPECT_TRUE(primeiraNoAr) << "and leaves the first alone";
}

// The log says why: a copy ended by the kiosk session's watch (the session
// left its reason in the private folder), and a start without a connection
// file.
TEST(Processos, LogDizPorqueCopiaAnteriorEArquivoDeConexao)
{
    TPastaScripts privada;
    QTemporaryDir pasta;
    const QString programa = BancoTeste::InstalaPrograma(pasta.path(), "tavor_monitor_senha");
    const QString pastaPrivada = privada.Pasta.path() + "/tavor";
    ASSERT_TRUE(QDir().mkpath(pastaPrivada));
    QFile::setPermissions(pastaPrivada, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString motivo = pastaPrivada + "/tavor_monitor_senha.motivo";
    {
        QFile arquivo(motivo);
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
        arquivo.write("a janela não respondeu por 31 s (processo 4242): encerrada com SIGKILL\n");
    }
    QProcess exibicao;
    QProcessEnvironment ambiente = BancoTeste::AmbientePrograma();
    ambiente.insert("TAVOR_ESPERA_MENSAGEM_MS", "300");
    exibicao.setProcessEnvironment(ambiente);
    exibicao.setWorkingDirectory(pasta.path());
    exibicao.start(programa, {});
    ASSERT_TRUE(exibicao.waitForStarted(5000));
    const bool terminou = exibicao.waitForFinished(30000);
    if (!terminou)
        Encerra(exibicao);
    ASSERT_TRUE(terminou) << "without a connection file the program ends";
    EXPECT_NE(exibicao.exitCode(), 0) << "a failure, for the session to start it again";

    QFile arquivo(pasta.filePath("LOG/Log_" + QDate::currentDate().toString("ddMMyyyy") + ".txt"));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QString log = QString::fromLatin1(arquivo.readAll());
    EXPECT_TRUE(log.contains("  Cópia anterior encerrada pela sessão: a janela não respondeu por 31 s (processo "
                             "4242): encerrada com SIGKILL\r\n"))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QRegularExpression("  Arquivo de conexão não localizado: nem /\\S*/TAVOR_CLIENTE\\.INI "
                                                "nem /\\S*/dbxconnections\\.ini existe\\.\r\n")))
        << log.toStdString();
    EXPECT_FALSE(QFile::exists(motivo)) << "told once";
}
