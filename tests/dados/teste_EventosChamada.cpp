// The call event on real databases: the trigger posts it on a desk's commit,
// the listener hears it on an attachment of its own and survives a database
// that is shut down and brought back.
#include "comum/AmbienteDados.h"
#include "data/untEventosChamada.h"

#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QRegularExpression>
#include <QTest>

#include <atomic>
#include <future>

using namespace std::chrono_literals;

namespace {

// Short waits, so that a lost attachment is noticed and made again quickly.
const TTemposEventosChamada TemposCurtos{200ms, 100ms, 400ms};

QString LeFonte(const QString& p_Caminho)
{
    QFile arquivo(QString(TAVOR_DIR_FONTE) + "/" + p_Caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(arquivo.readAll());
}

QString TextoDoGatilho(const QString& p_Script)
{
    static const QRegularExpression gatilho("SET TERM \\^ ;\\s*CREATE OR ALTER TRIGGER TRG_ATEND_SENHA_CHAMADA.*?SET TERM ; \\^",
                                            QRegularExpression::DotMatchesEverythingOption);
    return gatilho.match(p_Script).captured();
}

} // namespace

TEST(GatilhoChamada, MesmoTextoNoEsquemaENoScriptDeAtualizacao)
{
    const QString esquema = TextoDoGatilho(LeFonte("db/schema.sql"));
    ASSERT_FALSE(esquema.isEmpty());
    EXPECT_EQ(esquema, TextoDoGatilho(LeFonte("db/eventos.sql")));
}

class EventosChamada : public AmbienteConectado
{
protected:
    void SetUp() override
    {
        AmbienteConectado::SetUp();
        if (HasFatalFailure())
            return;
        Conexao->Executa(QStringList{
            "INSERT INTO ATEND_TIPO (CODATEND_TIPO, TITULO, SIGLA) VALUES (1, 'Firmas', 'F')",
            "INSERT INTO ATEND_TERMINAL (CODATEND_TERM, NOME_TERM, ATENDIMENTO, NUMERO_MESA, LOCAL_ATEND) "
            "VALUES (1, 'MESA01', 'PN', '01', 'Mesa')",
            "INSERT INTO ATEND_TERMINAL (CODATEND_TERM, NOME_TERM, ATENDIMENTO, NUMERO_MESA, LOCAL_ATEND) "
            "VALUES (2, 'MESA02', 'PN', '02', 'Mesa')",
            "INSERT INTO ATEND_CONFIG_TERM VALUES (1, 1)",
            BancoTeste::InsereSenha(1, "F", 1, 1, "A", ""),
            BancoTeste::InsereSenha(2, "F", 2, 1, "A", "1"),
            BancoTeste::InsereSenha(3, "F", 3, 1, "E", "2"),
            BancoTeste::InsereSenha(4, "F", 4, 1, "A", ""),
            BancoTeste::InsereSenha(5, "F", 5, 0, "A", "2"),
            BancoTeste::InsereSenha(9, "F", 9, 1, "A", ""),
        });
    }

    void TearDown() override
    {
        Eventos.reset();
        AmbienteConectado::TearDown();
    }

    // Starts listening with the program connection's parameters and waits
    // until postings reach the listener.
    void Escuta(const TTemposEventosChamada& p_Tempos = {})
    {
        Eventos = std::make_unique<TEventosChamada>(DMServer->SQLConnectionServer.Params, [this] { ++Avisos; },
                                                    p_Tempos);
        Eventos->Inicia();
        ASSERT_TRUE(QTest::qWaitFor([this] { return Eventos->Registrado(); }, 20000));
    }

    void Chama(int p_Chave, int p_Terminal)
    {
        Conexao->Executa(QString("UPDATE ATEND_SENHA SET CODATEND_TERM = %1, HORA_ATEND = CURRENT_TIME "
                                 "WHERE CODATEND_SENHA = %2")
                             .arg(p_Terminal)
                             .arg(p_Chave));
    }

    bool AguardaAvisos(int p_Quantos) { return QTest::qWaitFor([&] { return Avisos >= p_Quantos; }, 20000); }

    qint64 Anexos()
    {
        return Conexao->Consulta("SELECT COUNT(*) FROM MON$ATTACHMENTS").Linhas.at(0).at(0).toLongLong();
    }

    int LinhasDoLog(const QString& p_Texto) { return int(Log().count(p_Texto)); }

    std::atomic<int> Avisos{0};
    std::unique_ptr<TEventosChamada> Eventos;
};

// Whether the database posts the event at all: the trigger, active, read on
// each attachment.
TEST_F(EventosChamada, GatilhoAtivoLidoAoAnexar)
{
    const struct
    {
        const char* Comando; // what is done to the trigger before listening
        bool Ativo;
    } casos[] = {
        {"", true},
        {"ALTER TRIGGER TRG_ATEND_SENHA_CHAMADA INACTIVE", false},
        {"ALTER TRIGGER TRG_ATEND_SENHA_CHAMADA ACTIVE", true},
        {"DROP TRIGGER TRG_ATEND_SENHA_CHAMADA", false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Comando);
        if (*caso.Comando)
            Conexao->Executa(caso.Comando);
        Escuta();
        EXPECT_EQ(Eventos->GatilhoAtivo(), caso.Ativo);
        Eventos.reset();
    }
}

TEST_F(EventosChamada, ChamadaDeOutraConexaoAcordaEAsSeguintesTambem)
{
    Escuta();
    EXPECT_EQ(Avisos, 0); // the count the engine gives on registering is no call

    Chama(1, 1);
    ASSERT_TRUE(AguardaAvisos(1));
    Chama(4, 2); // armed again after the first delivery
    ASSERT_TRUE(AguardaAvisos(2));
    Conexao->Executa("UPDATE ATEND_SENHA SET STATUS = 'E' WHERE CODATEND_SENHA = 1"); // a call ends
    ASSERT_TRUE(AguardaAvisos(3));
    EXPECT_EQ(Eventos->Postagens(), 3u);
    EXPECT_EQ(LinhasDoLog("Avisos de chamada do banco ativos"), 1);
}

TEST_F(EventosChamada, MesaDeOutroProcessoAcorda)
{
    BancoTeste::InstalaPrograma(Pasta.path(), "tavor_mesa");
    Escuta();
    QProcess mesa;
    mesa.setProcessEnvironment(BancoTeste::AmbientePrograma());
    mesa.start(Pasta.filePath("tavor_mesa"), {"chamar", "MESA01"});
    ASSERT_TRUE(mesa.waitForFinished(60000));
    ASSERT_EQ(mesa.exitCode(), 0) << mesa.readAllStandardError().toStdString();
    EXPECT_TRUE(AguardaAvisos(1));
}

// Each change runs in its own commit, followed by one that surely posts (the
// sentinel ticket 9 is called or let go): the count of postings then tells
// whether the change posted. The rows start as SetUp leaves them.
TEST_F(EventosChamada, SoMudancasDasChamadasAvisam)
{
    struct TCaso
    {
        const char* Descricao;
        QString SQL;
        quint64 Postagens;
    };
    const TCaso casos[] = {
        {"a waiting ticket is called", "UPDATE ATEND_SENHA SET CODATEND_TERM = 1 WHERE CODATEND_SENHA = 1", 1},
        {"the time of a called ticket", "UPDATE ATEND_SENHA SET HORA_ATEND = CURRENT_TIME WHERE CODATEND_SENHA = 2", 0},
        {"a waiting ticket turns preferential", "UPDATE ATEND_SENHA SET PREFERENCIAL = 0 WHERE CODATEND_SENHA = 4", 0},
        {"a called ticket moves to another desk", "UPDATE ATEND_SENHA SET CODATEND_TERM = 2 WHERE CODATEND_SENHA = 2", 1},
        {"a called ticket turns preferential", "UPDATE ATEND_SENHA SET PREFERENCIAL = 0 WHERE CODATEND_SENHA = 1", 1},
        {"the customer of a call arrives", "UPDATE ATEND_SENHA SET STATUS = 'E' WHERE CODATEND_SENHA = 2", 1},
        {"an attended ticket is finished", "UPDATE ATEND_SENHA SET STATUS = 'F' WHERE CODATEND_SENHA = 3", 0},
        {"a waiting ticket is issued", BancoTeste::InsereSenha(6, "F", 6, 1, "A", ""), 0},
        {"a called ticket is inserted", BancoTeste::InsereSenha(7, "F", 7, 1, "A", "1"), 1},
        {"a called ticket is deleted", "DELETE FROM ATEND_SENHA WHERE CODATEND_SENHA = 7", 1},
        {"a waiting ticket is deleted", "DELETE FROM ATEND_SENHA WHERE CODATEND_SENHA = 6", 0},
        {"a called ticket goes back to the queue",
         "UPDATE ATEND_SENHA SET CODATEND_TERM = NULL, HORA_ATEND = NULL WHERE CODATEND_SENHA = 5", 1},
        {"a waiting ticket did not show up", "UPDATE ATEND_SENHA SET STATUS = 'N', CODATEND_TERM = 1 WHERE CODATEND_SENHA = 4",
         0},
        {"nothing changes", "UPDATE ATEND_SENHA SET STATUS = STATUS", 0},
    };
    Escuta();
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.Descricao);
        const quint64 antes = Eventos->Postagens();
        Conexao->Executa(caso.SQL);
        Conexao->Executa("UPDATE ATEND_SENHA SET CODATEND_TERM = IIF(CODATEND_TERM IS NULL, 1, NULL) "
                         "WHERE CODATEND_SENHA = 9");
        const quint64 esperado = antes + caso.Postagens + 1;
        ASSERT_TRUE(QTest::qWaitFor([&] { return Eventos->Postagens() >= esperado; }, 20000));
        QTest::qWait(300); // a stray posting would arrive meanwhile
        EXPECT_EQ(Eventos->Postagens(), esperado);
    }
}

TEST_F(EventosChamada, SemGatilhoNadaAvisaNemFalhaAteOScriptSerAplicado)
{
    Conexao->Executa("DROP TRIGGER TRG_ATEND_SENHA_CHAMADA");
    Escuta(TemposCurtos);
    Chama(1, 1);
    QTest::qWait(1500); // several checks of the attachment pass meanwhile
    EXPECT_EQ(Avisos, 0);
    EXPECT_TRUE(Eventos->Registrado());
    EXPECT_EQ(LinhasDoLog("Avisos de chamada"), 1); // only that they are active

    // The update script, run twice, gives the running listener its calls.
    const QString script = QString(TAVOR_DIR_FONTE) + "/db/eventos.sql";
    for (int vez = 0; vez < 2; ++vez) {
        const QString saida = BancoTeste::Isql(Banco, "INPUT '" + script + "';\n");
        EXPECT_FALSE(saida.contains("failed", Qt::CaseInsensitive)) << saida.toStdString();
    }
    Chama(4, 2);
    EXPECT_TRUE(AguardaAvisos(1));
}

TEST_F(EventosChamada, VoltaAAvisarDepoisDoBancoFechadoEReaberto)
{
    Escuta(TemposCurtos);
    const QString fechamento = BancoTeste::Gfix({"-shut", "full", "-force", "0", "-user", "SYSDBA", Banco});
    EXPECT_TRUE(fechamento.trimmed().isEmpty()) << fechamento.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Eventos->Registrado(); }, 20000));
    QTest::qWait(1500); // several failed attaches, with growing waits
    const QString abertura = BancoTeste::Gfix({"-online", "-user", "SYSDBA", Banco});
    EXPECT_TRUE(abertura.trimmed().isEmpty()) << abertura.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Eventos->Registrado(); }, 20000));

    Conexao = std::make_unique<BancoTeste::TConexao>(Banco); // the old one was shut out too
    Chama(1, 1);
    EXPECT_TRUE(AguardaAvisos(1));
    EXPECT_EQ(LinhasDoLog("Avisos de chamada do banco indisponíveis"), 1);
    EXPECT_EQ(LinhasDoLog("Avisos de chamada do banco ativos novamente"), 1);
}

TEST_F(EventosChamada, ParaCancelaEDesanexa)
{
    const qint64 antes = Anexos();
    Escuta();
    EXPECT_EQ(Anexos(), antes + 1); // an attachment of its own
    Eventos->Para();
    EXPECT_FALSE(Eventos->Registrado());
    EXPECT_EQ(Anexos(), antes);
}

TEST_F(EventosChamada, ParaSemEsperarAPausaEntreTentativas)
{
    Escuta({200ms, 60s, 60s});
    BancoTeste::Gfix({"-shut", "full", "-force", "0", "-user", "SYSDBA", Banco});
    // The loss is in the log: the listener is in its cycle of attaching
    // again and pausing a minute after each failure.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return LinhasDoLog("Avisos de chamada do banco indisponíveis") == 1; }, 20000));
    auto parada = std::async(std::launch::async, [this] { Eventos->Para(); });
    EXPECT_EQ(parada.wait_for(10s), std::future_status::ready);
    parada.wait();
    BancoTeste::Gfix({"-online", "-user", "SYSDBA", Banco});
}

// The same through the private server (a suite of its own: it needs the server).
class EventosChamadaServidor : public EventosChamada
{
protected:
    // A database on the server with one waiting ticket, and a connection of
    // the test's own to it; false when the server was not started.
    bool PreparaServidor()
    {
        if (!BancoTeste::ServidorDisponivel())
            return false;
        // Through the server: a bare path would be opened by the embedded engine.
        BancoServidor = BancoTeste::Servidor() + ":" + BancoTeste::CriaBancoServidor("eventos.fdb");
        Servidor = std::make_unique<BancoTeste::TConexao>(BancoServidor, BancoTeste::SenhaServidor());
        Servidor->Executa(BancoTeste::InsereSenha(1, "F", 1, 1, "A", ""));
        return true;
    }

    // The program connection's parameters, on the server's database.
    QStringList ParametrosServidor() const
    {
        QStringList parametros = DMServer->SQLConnectionServer.Params;
        parametros.replaceInStrings(QRegularExpression("^Database=.*"), "Database=" + BancoServidor);
        parametros.replaceInStrings(QRegularExpression("^Password=.*"), "Password=" + BancoTeste::SenhaServidor());
        return parametros;
    }

    QString BancoServidor;
    std::unique_ptr<BancoTeste::TConexao> Servidor;
};

TEST_F(EventosChamadaServidor, PeloServidorLoopback)
{
    if (!PreparaServidor())
        GTEST_SKIP() << "The private Firebird server was not started (run the test script).";
    TEventosChamada eventos(ParametrosServidor(), [this] { ++Avisos; });
    eventos.Inicia();
    ASSERT_TRUE(QTest::qWaitFor([&] { return eventos.Registrado(); }, 20000));
    Servidor->Executa("UPDATE ATEND_SENHA SET CODATEND_TERM = 1 WHERE CODATEND_SENHA = 1");
    EXPECT_TRUE(AguardaAvisos(1));
    Servidor->Executa("UPDATE ATEND_SENHA SET STATUS = 'E' WHERE CODATEND_SENHA = 1");
    EXPECT_TRUE(AguardaAvisos(2));
}

// Over a server a released registration still answers its callback: the
// listener must not take that for a posting and register again at once.
TEST_F(EventosChamadaServidor, DormeEntreAsPostagens)
{
    if (!PreparaServidor())
        GTEST_SKIP() << "The private Firebird server was not started (run the test script).";
    TEventosChamada eventos(ParametrosServidor(), [this] { ++Avisos; });
    const auto contagens = [&] { return std::pair(eventos.Despertares(), eventos.Registros()); };
    eventos.Inicia();
    // The first registration is answered at once with the count so far, and
    // the listener registers again for the next posting.
    ASSERT_TRUE(QTest::qWaitFor([&] { return eventos.Registrado() && eventos.Registros() >= 2; }, 20000));
    QTest::qWait(3000);
    EXPECT_EQ(contagens(), std::pair(quint64(1), quint64(2))) << "no posting";

    Servidor->Executa("UPDATE ATEND_SENHA SET CODATEND_TERM = 1 WHERE CODATEND_SENHA = 1");
    ASSERT_TRUE(AguardaAvisos(1));
    QTest::qWait(3000);
    EXPECT_EQ(contagens(), std::pair(quint64(2), quint64(3))) << "one posting";
    EXPECT_EQ(Avisos, 1);
}

// The event channel is a second connection, to the port the server names, at
// the address the client reached it on. Through a relay that forwards the
// main port only (a firewall that lets 3050 through and nothing else) the
// registration cannot be made: one line in the log, tries with growing
// pauses, and the owner's poll (Registrado false) does the work.
TEST_F(EventosChamadaServidor, PortaDeEventosFechadaUmaLinhaNoLog)
{
    if (!PreparaServidor())
        GTEST_SKIP() << "The private Firebird server was not started (run the test script).";
    const QHostAddress enderecoRelay("127.0.0.2");
    QTcpServer livre;
    ASSERT_TRUE(livre.listen(enderecoRelay, 0));
    const QString porta = QString::number(livre.serverPort());
    livre.close();
    QProcess relay;
    relay.start(TAVOR_PYTHON3, {TAVOR_PROXY_TCP, porta, "127.0.0.1", BancoTeste::Servidor().section('/', 1, 1),
                                enderecoRelay.toString()});
    ASSERT_TRUE(relay.waitForStarted(5000) && relay.waitForReadyRead(10000));
    QStringList parametros = ParametrosServidor();
    parametros.replaceInStrings(QRegularExpression("^Database=[^:]*:"),
                                "Database=" + enderecoRelay.toString() + "/" + porta + ":");

    TEventosChamada eventos(parametros, [this] { ++Avisos; }, TemposCurtos);
    eventos.Inicia();
    QTest::qWait(3000); // several attaches, each refused its event channel
    EXPECT_FALSE(eventos.Registrado());
    EXPECT_EQ(eventos.Registros(), 0u);
    EXPECT_EQ(LinhasDoLog("Avisos de chamada do banco indisponíveis"), 1) << Log().toStdString();
    eventos.Para();
    relay.kill();
    relay.waitForFinished(5000);
}
