// The real display, as a process of its own, against faults made for real: a
// TCP relay cut and restored, a database shut down and brought back, a file
// moved away and back; and the signals that end it.
#include "comum/BancoTeste.h"
#include "comum/PastaScriptsTeste.h"
#include "comum/RelayTcp.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>

namespace {

// From the fault's end to the called ticket on screen.
constexpr int LimiteRecuperacaoMs = 60000;

// The display installed in a folder of its own and started as a real process.
// The copies it starts for itself are found by their executable; its scripts
// and single-instance socket live in a private folder of this object.
class TExibicaoReal
{
public:
    TExibicaoReal() { Executavel = BancoTeste::InstalaPrograma(Pasta.path(), "tavor_monitor_senha"); }
    ~TExibicaoReal() { EncerraCopias(); }

    void Conecta(const QString& p_Servidor, const QString& p_Banco, const QString& p_Senha = QString())
    {
        BancoTeste::EscreveConexao(Pasta.path(), p_Servidor, p_Banco, p_Senha);
        QFile ini(Pasta.filePath("TAVOR_CLIENTE.INI"));
        ini.open(QIODevice::Append);
        ini.write(("[GERAL]\r\nLOG_ATIVO=S\r\nDATA_LOG_ATIVO=" + QDate::currentDate().toString("dd/MM/yyyy") + "\r\n")
                      .toUtf8());
        // A short deadline on every database call: a silent network is a
        // lost server after 3 s.
        QFile ajustes(Pasta.filePath("ROZERERO.ini"));
        ajustes.open(QIODevice::WriteOnly);
        ajustes.write("[MONITOR]\r\nPRAZO_COMANDOS=3\r\n");
    }
    void Inicia()
    {
        QProcessEnvironment ambiente = BancoTeste::AmbientePrograma();
        ambiente.insert("TAVOR_ESPERA_REINICIO_MS", "300");
        ambiente.insert("TAVOR_ESPERA_MENSAGEM_MS", "300");
        Processo.setProcessEnvironment(ambiente);
        Processo.setWorkingDirectory(Pasta.path());
        Processo.start(Executavel, {});
        ASSERT_TRUE(Processo.waitForStarted(10000));
    }
    QString Log() const
    {
        QFile arquivo(Pasta.filePath("LOG/Log_" + QDate::currentDate().toString("ddMMyyyy") + ".txt"));
        return arquivo.open(QIODevice::ReadOnly) ? QString::fromLatin1(arquivo.readAll()) : QString();
    }
    bool Espera(const QString& p_Texto, int p_Ms) const
    {
        return QTest::qWaitFor([&] { return Log().contains(p_Texto); }, p_Ms);
    }
    // The called-ticket query opened (its success line after its text).
    bool EmExibicao() const
    {
        return QTest::qWaitFor(
            [&] {
                const QString log = Log();
                const qsizetype consulta = log.indexOf("ATEND_SENHA A LEFT JOIN");
                return consulta >= 0 && log.indexOf("Consulta aberta com sucesso", consulta) >= 0;
            },
            30000);
    }
    QList<qint64> Copias() const { return BancoTeste::ProcessosDe(Executavel); }
    // What the running copy (the only one) holds open beyond its standard
    // descriptors: pipes and sockets by inode, files by path.
    QStringList Descritores() const
    {
        const QList<qint64> copias = Copias();
        if (copias.size() != 1)
            return {};
        const QString pasta = "/proc/" + QString::number(copias.front()) + "/fd/";
        QStringList alvos;
        for (const QString& fd : QDir(pasta).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            if (fd.toInt() > 2)
                alvos << QFileInfo(pasta + fd).symLinkTarget().section('/', -1);
        return alvos;
    }
    // Every copy, and any a pending script still starts, by process id.
    void EncerraCopias()
    {
        for (int volta = 0; volta < 30; ++volta) {
            const QList<qint64> copias = Copias();
            if (copias.isEmpty()) {
                QTest::qWait(1500);
                if (Copias().isEmpty())
                    break;
                continue;
            }
            for (qint64 id : copias)
                ::kill(pid_t(id), SIGKILL);
            QTest::qWait(300);
        }
        Processo.waitForFinished(3000);
    }

    TPastaScripts Privada;
    QTemporaryDir Pasta;
    QString Executavel;
    QProcess Processo;
};

// What one fault needs: the installed display, its database and, on the
// server, the relay.
struct TCenario
{
    TExibicaoReal Exibicao;
    QString Banco;
    std::optional<TRelay> Relay;
    QStringList DescritoresAntes;
    qint64 CopiaAntes = 0;

    // A ticket called now, written straight to the database.
    QString Chama(int p_Numero)
    {
        const QString insere = BancoTeste::InsereSenha(p_Numero, "A", p_Numero, 0, "A", "1") + ";\nCOMMIT;\n";
        return Relay ? BancoTeste::Isql(BancoTeste::Servidor() + ":" + Banco, insere, BancoTeste::SenhaServidor())
                     : BancoTeste::Isql(Banco, insere);
    }
};

struct TFalha
{
    const char* Nome;
    bool Servidor;
    // Before the display starts, after it is up, and the end of the fault.
    std::function<void(TCenario&)> Antes, Durante, Fim;
};

const TFalha Falhas[] = {
    {"servidor inacessível na partida", true, [](TCenario& c) { c.Relay->Para(); }, {},
     [](TCenario& c) { ASSERT_TRUE(c.Relay->Inicia()); }},
    {"servidor perdido em execução", true, {},
     [](TCenario& c) {
         c.Relay->Para();
         EXPECT_TRUE(c.Exibicao.Espera("Connection refused: ", 30000)) << c.Exibicao.Log().toStdString();
     },
     [](TCenario& c) { ASSERT_TRUE(c.Relay->Inicia()); }},
    // The open connections go quiet (no reset) while new ones get through:
    // the next call is shown through a new connection. Once the display
    // holds all of its connections: the engine's, the listener's and the
    // heartbeat's open after the window's first query.
    {"rede silenciosa em execução", true, {},
     [](TCenario& c) {
         ASSERT_TRUE(c.Relay->EsperaSossego(3000, 30000));
         ASSERT_TRUE(c.Relay->Silencia());
         EXPECT_TRUE(c.Exibicao.Espera("Sem resposta do banco de dados", 30000)) << c.Exibicao.Log().toStdString();
     },
     [](TCenario&) {}},
    {"banco desligado e religado durante o reinício", false, {},
     [](TCenario& c) {
         const QString saida = BancoTeste::Gfix({"-shut", "full", "-force", "0", "-user", "SYSDBA", c.Banco});
         EXPECT_FALSE(saida.contains("failed")) << saida.toStdString();
         EXPECT_TRUE(c.Exibicao.Espera("Connection refused: ", 30000)) << c.Exibicao.Log().toStdString();
         QTest::qWait(3000); // restarted copies meet the shut database
     },
     [](TCenario& c) {
         const QString saida = BancoTeste::Gfix({"-online", "-user", "SYSDBA", c.Banco});
         EXPECT_FALSE(saida.contains("failed")) << saida.toStdString();
     }},
    {"arquivo do banco ausente na partida e devolvido", false,
     [](TCenario& c) { ASSERT_TRUE(QFile::rename(c.Banco, c.Banco + ".fora")); }, {},
     [](TCenario& c) { ASSERT_TRUE(QFile::rename(c.Banco + ".fora", c.Banco)); }},
};

void ExecutaFalha(const TFalha& p_Falha)
{
    SCOPED_TRACE(p_Falha.Nome);
    TCenario c;
    if (p_Falha.Servidor) {
        c.Banco = BancoTeste::CriaBancoServidor("recuperacao.fdb");
        const QString dados = BancoTeste::DadosEscritorio().join(";\n") + ";\nCOMMIT;\n";
        BancoTeste::Isql(BancoTeste::Servidor() + ":" + c.Banco, dados, BancoTeste::SenhaServidor());
        c.Relay.emplace();
        ASSERT_TRUE(c.Relay->Inicia());
        c.Exibicao.Conecta(c.Relay->Servidor(), c.Banco, BancoTeste::SenhaServidor());
    } else {
        c.Banco = BancoTeste::CriaBanco(c.Exibicao.Pasta.path());
        BancoTeste::Isql(c.Banco, BancoTeste::DadosEscritorio().join(";\n") + ";\nCOMMIT;\n");
        c.Exibicao.Conecta("", c.Banco);
    }
    if (p_Falha.Antes)
        p_Falha.Antes(c);
    c.Exibicao.Inicia();
    if (p_Falha.Durante) {
        ASSERT_TRUE(c.Exibicao.EmExibicao()) << c.Exibicao.Log().toStdString();
        // A copy started again inherits nothing of the old one.
        c.DescritoresAntes = c.Exibicao.Descritores();
        c.CopiaAntes = c.Exibicao.Copias().value(0);
        ASSERT_FALSE(c.DescritoresAntes.isEmpty()) << "one copy runs, holding its connection";
        p_Falha.Durante(c);
    } else {
        // The fault is real: the start fails, and the display restarts.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const QString log = c.Exibicao.Log();
                return log.contains("Falha ao iniciar a exibição das senhas: ") || log.contains("Connection refused: ");
            },
            30000))
            << c.Exibicao.Log().toStdString();
        QTest::qWait(2000);
    }
    p_Falha.Fim(c);
    QElapsedTimer relogio;
    relogio.start();
    // Called once the fault is gone: it must reach the screen by itself.
    const QString saida = c.Chama(7);
    EXPECT_FALSE(saida.contains("failed")) << saida.toStdString();
    EXPECT_TRUE(c.Exibicao.Espera("Chamada exibida: A-7 ", LimiteRecuperacaoMs))
        << "not shown " << relogio.elapsed() << " ms after the fault ended\n" << c.Exibicao.Log().toStdString();
    EXPECT_EQ(c.Exibicao.Copias().size(), 1) << "one copy runs";
    // A descriptor handed on shares its pipe or socket with the old copy; the
    // count itself varies with what the new copy has yet to open.
    // (A copy that recovered without a restart shares them with itself.)
    QStringList herdados;
    const bool reiniciada = c.Exibicao.Copias().value(0) != c.CopiaAntes;
    for (const QString& alvo : reiniciada ? c.Exibicao.Descritores() : QStringList())
        if ((alvo.startsWith("pipe:") || alvo.startsWith("socket:")) && c.DescritoresAntes.contains(alvo))
            herdados << alvo;
    EXPECT_TRUE(herdados.isEmpty()) << "descriptors handed on by the restart: "
                                    << herdados.join(' ').toStdString() << "\n" << c.Exibicao.Log().toStdString();
}

} // namespace

TEST(RecuperacaoServidor, VoltaAMostrarAsChamadasSozinha)
{
    if (!BancoTeste::ServidorDisponivel())
        GTEST_SKIP() << "The private Firebird server was not started (run the test script).";
    for (const TFalha& falha : Falhas)
        if (falha.Servidor)
            ExecutaFalha(falha);
}

TEST(RecuperacaoEmbutida, VoltaAMostrarAsChamadasSozinha)
{
    for (const TFalha& falha : Falhas)
        if (!falha.Servidor)
            ExecutaFalha(falha);
}

namespace {

// The signal ends the display in order and in time, and nothing starts again.
void EncerraPorSinal(TExibicaoReal& p_Exibicao, int p_Sinal)
{
    SCOPED_TRACE(p_Sinal);
    QElapsedTimer relogio;
    relogio.start();
    ASSERT_EQ(::kill(pid_t(p_Exibicao.Processo.processId()), p_Sinal), 0);
    // 3 s is the promise; the bound leaves room for a loaded test machine.
    EXPECT_TRUE(p_Exibicao.Processo.waitForFinished(6000));
    EXPECT_LT(relogio.elapsed(), 6000);
    EXPECT_EQ(p_Exibicao.Processo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p_Exibicao.Processo.exitCode(), 0);
    QTest::qWait(2000);
    EXPECT_TRUE(p_Exibicao.Copias().isEmpty()) << "a copy was started again";
    EXPECT_TRUE(p_Exibicao.Privada.Scripts().isEmpty()) << "a restart script was written";
    EXPECT_FALSE(p_Exibicao.Log().contains("Connection refused")) << p_Exibicao.Log().toStdString();
}

} // namespace

TEST(SinaisEmbutida, CadaSinalEncerraSemReinicio)
{
    for (int sinal : {SIGTERM, SIGINT, SIGHUP}) {
        TExibicaoReal exibicao;
        const QString banco = BancoTeste::CriaBanco(exibicao.Pasta.path());
        exibicao.Conecta("", banco);
        exibicao.Inicia();
        ASSERT_TRUE(exibicao.EmExibicao()) << exibicao.Log().toStdString();
        EncerraPorSinal(exibicao, sinal);
    }
}

TEST(SinaisServidor, SinalDuranteUmaConsultaQueEspera)
{
    if (!BancoTeste::ServidorDisponivel())
        GTEST_SKIP() << "The private Firebird server was not started (run the test script).";
    const QString banco = BancoTeste::CriaBancoServidor("sinal.fdb");
    for (int sinal : {SIGTERM, SIGINT, SIGHUP}) {
        TRelay relay;
        ASSERT_TRUE(relay.Inicia());
        TExibicaoReal exibicao;
        exibicao.Conecta(relay.Servidor(), banco, BancoTeste::SenhaServidor());
        exibicao.Inicia();
        ASSERT_TRUE(exibicao.EmExibicao()) << exibicao.Log().toStdString();
        // The relay frozen: the poller's next query waits for an answer.
        relay.Congela();
        QTest::qWait(2500);
        EncerraPorSinal(exibicao, sinal);
    }
}

TEST(SaidaDaPartida, SemArquivoDeConexaoTerminaComFalha)
{
    // No TAVOR_CLIENTE.INI: told (the message closes by itself) and a failure
    // code, so that the session starts the display again.
    TExibicaoReal exibicao;
    exibicao.Inicia();
    ASSERT_TRUE(exibicao.Processo.waitForFinished(30000));
    EXPECT_EQ(exibicao.Processo.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(exibicao.Processo.exitCode(), 0);
    EXPECT_TRUE(exibicao.Privada.Scripts().isEmpty());
}

TEST(SaidaDaPartida, ParametrosIlegiveisEncerramDeFato)
{
    // The office parameters cannot be read: "O Sistema será finalizado." is
    // told, and the process does end, with a failure code for the session and
    // no copy of its own started.
    TExibicaoReal exibicao;
    const QString banco = BancoTeste::CriaBanco(exibicao.Pasta.path());
    const QString saida = BancoTeste::Isql(
        banco, BancoTeste::DadosEscritorio().join(";\n") + ";\nDROP PROCEDURE SP_PARAMETROROZERERO;\nCOMMIT;\n");
    ASSERT_FALSE(saida.contains("failed")) << saida.toStdString();
    exibicao.Conecta("", banco);
    exibicao.Inicia();
    ASSERT_TRUE(exibicao.Processo.waitForFinished(30000)) << "still running\n" << exibicao.Log().toStdString();
    EXPECT_EQ(exibicao.Processo.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(exibicao.Processo.exitCode(), 0);
    EXPECT_TRUE(exibicao.Log().contains("SP_PARAMETROROZERERO")) << exibicao.Log().toStdString();
    QTest::qWait(1000);
    EXPECT_TRUE(exibicao.Privada.Scripts().isEmpty());
    EXPECT_TRUE(exibicao.Copias().isEmpty());
}

TEST(LogIndisponivel, ExibicaoSegueEAvisaNaSaidaDeErro)
{
    // LOG is a file: no line can be written, the display goes on all the same.
    TExibicaoReal exibicao;
    const QString banco = BancoTeste::CriaBanco(exibicao.Pasta.path());
    BancoTeste::Isql(banco, BancoTeste::DadosEscritorio().join(";\n") + ";\nCOMMIT;\n");
    exibicao.Conecta("", banco);
    QFile arquivo(exibicao.Pasta.filePath("LOG"));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    exibicao.Processo.setProcessChannelMode(QProcess::SeparateChannels);
    exibicao.Inicia();
    QByteArray erros;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            erros += exibicao.Processo.readAllStandardError();
            return erros.contains("LOG");
        },
        20000));
    QTest::qWait(3000);
    EXPECT_EQ(exibicao.Processo.state(), QProcess::Running) << erros.toStdString();
    erros += exibicao.Processo.readAllStandardError();
    EXPECT_TRUE(erros.contains(exibicao.Pasta.filePath("LOG").toUtf8())) << erros.toStdString();
}
