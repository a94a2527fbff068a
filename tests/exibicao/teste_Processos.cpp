// The real display program as a separate process, and the single-instance rule.
#include "comum/BancoTeste.h"
#include "platform/InstanciaUnica.h"
#include "comum/PastaScriptsTeste.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <atomic>
#include <thread>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

TEST(InstanciaUnica, SegundaCopiaAvisaAPrimeira)
{
    TPastaScripts privada;
    const QString nome = "tavor-teste-" + QString::number(QCoreApplication::applicationPid());
    TInstanciaUnica primeira(nome);
    // Only where this user alone can create it.
    EXPECT_EQ(primeira.Caminho(), privada.Pasta.path() + "/tavor/" + nome);
    EXPECT_FALSE(primeira.AvisaOutraInstancia());
    ASSERT_TRUE(primeira.Escuta());
    QSignalSpy avisos(&primeira, &TInstanciaUnica::OutraInstanciaIniciada);
    // The later copy waits for the answer: it runs on a thread of its own.
    std::atomic<bool> avisou{false};
    std::thread segunda([&] {
        TInstanciaUnica copia(nome);
        avisou = copia.AvisaOutraInstancia();
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return avisos.count() > 0; }, 5000));
    QTest::qWait(200);
    segunda.join();
    EXPECT_TRUE(avisou);
}

TEST(InstanciaUnica, SocketEstranhoEIgnorado)
{
    TPastaScripts privada;
    const QString nome = "tavor-estranho-" + QString::number(QCoreApplication::applicationPid());
    // Something of the same user listens on the name and answers otherwise.
    QLocalServer estranho;
    ASSERT_TRUE(QDir().mkpath(privada.Pasta.path() + "/tavor"));
    ASSERT_TRUE(estranho.listen(privada.Pasta.path() + "/tavor/" + nome));
    QObject::connect(&estranho, &QLocalServer::newConnection, [&] {
        while (QLocalSocket* s = estranho.nextPendingConnection())
            s->write("HTTP/1.0 200 OK\n");
    });
    std::atomic<bool> feito{false};
    bool avisou = true;
    QString aviso;
    std::thread copia([&] {
        TInstanciaUnica instancia(nome);
        avisou = instancia.AvisaOutraInstancia();
        aviso = instancia.Aviso();
        feito = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return feito.load(); }, 10000));
    copia.join();
    EXPECT_FALSE(avisou) << "a foreign socket does not end the display";
    EXPECT_TRUE(aviso.contains("HTTP/1.0 200 OK")) << aviso.toStdString();
    // The display takes the name over and listens there.
    TInstanciaUnica exibicao(nome);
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
