// The office's screens as the desks see them: real displays, each in a
// folder of its own, beat into the database, and tavor_mesa paineis lists
// them, marks a frozen one silent and says how to add the missing table.
#include "TPaineis.h"
#include "comum/BancoTeste.h"
#include "comum/TrocaArquivo.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// A display process in its own data folder (its own private folder too, so
// that two of them run on one machine), beating every half second.
class TTela
{
public:
    TTela(const QString& p_Servidor, const QString& p_Banco, const QString& p_Nome, const QString& p_Tipos)
    {
        Executavel = BancoTeste::InstalaPrograma(Pasta.path(), "tavor_monitor_senha");
        BancoTeste::EscreveConexao(Pasta.path(), p_Servidor, p_Banco, BancoTeste::SenhaServidor());
        Acrescenta("TAVOR_CLIENTE.INI", "[GERAL]\r\nNOME_PAINEL=" + p_Nome + "\r\nLOG_ATIVO=S\r\nDATA_LOG_ATIVO="
                                            + QDate::currentDate().toString("dd/MM/yyyy") + "\r\n");
        Acrescenta("ROZERERO.ini", "[MONITOR]\r\nTIPO_SENHA=" + p_Tipos + "\r\n");
        QFile::setPermissions(Privada.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    ~TTela()
    {
        ::kill(pid_t(Processo.processId()), SIGCONT);
        Processo.kill();
        Processo.waitForFinished(5000);
    }

    void Inicia()
    {
        QProcessEnvironment ambiente = BancoTeste::AmbientePrograma();
        ambiente.insert(Ambiente);
        ambiente.insert("TAVOR_SINAL_PAINEL_MS", "500");
        ambiente.insert("TAVOR_ESPERA_MENSAGEM_MS", "300");
        ambiente.insert("XDG_RUNTIME_DIR", Privada.path());
        Processo.setProcessEnvironment(ambiente);
        Processo.setWorkingDirectory(Pasta.path());
        Processo.start(Executavel, {});
        ASSERT_TRUE(Processo.waitForStarted(10000));
    }
    void Encerra()
    {
        Processo.terminate();
        ASSERT_TRUE(Processo.waitForFinished(20000));
    }
    void Sinaliza(int p_Sinal) { ::kill(pid_t(Processo.processId()), p_Sinal); }

    QString Log() const
    {
        QFile arquivo(Pasta.filePath("LOG/Log_" + QDate::currentDate().toString("ddMMyyyy") + ".txt"));
        return arquivo.open(QIODevice::ReadOnly) ? QString::fromLatin1(arquivo.readAll()) : QString();
    }

    // Scripts the display wrote and has not removed yet (its restart's).
    QStringList Scripts() const { return QDir(Privada.path() + "/tavor").entryList({"*.sh"}, QDir::Files); }

    QTemporaryDir Pasta;
    QTemporaryDir Privada;
    QString Executavel;
    QProcess Processo;
    QProcessEnvironment Ambiente; // besides the program's

private:
    void Acrescenta(const QString& p_Arquivo, const QString& p_Texto)
    {
        QFile arquivo(Pasta.filePath(p_Arquivo));
        ASSERT_TRUE(arquivo.open(QIODevice::Append));
        arquivo.write(p_Texto.toUtf8());
    }
};

struct TSaida
{
    int Codigo = -1;
    QString Texto;
    QString Erros;
};

// tavor_mesa paineis, installed in a folder of its own on the same database.
class TFerramenta
{
public:
    TFerramenta(const QString& p_Servidor, const QString& p_Banco)
    {
        Executavel = BancoTeste::InstalaPrograma(Pasta.path(), "tavor_mesa");
        BancoTeste::EscreveConexao(Pasta.path(), p_Servidor, p_Banco, BancoTeste::SenhaServidor());
    }
    TSaida Executa(const QStringList& p_Argumentos)
    {
        QProcess processo;
        processo.setProcessEnvironment(BancoTeste::AmbientePrograma());
        processo.setWorkingDirectory(Pasta.path());
        processo.start(Executavel, QStringList{"paineis"} + p_Argumentos);
        if (!processo.waitForFinished(60000))
            return {};
        return {processo.exitCode(), QString::fromUtf8(processo.readAllStandardOutput()),
                QString::fromUtf8(processo.readAllStandardError())};
    }

    QTemporaryDir Pasta;
    QString Executavel;
};

// The listing's line of one screen.
QString LinhaDe(const QString& p_Listagem, const QString& p_Nome)
{
    for (const QString& linha : p_Listagem.split('\n'))
        if (linha.startsWith(p_Nome + " "))
            return linha;
    return {};
}

} // namespace

TEST(TextoIdade, MinutosHorasEDias)
{
    const struct
    {
        qint64 Segundos;
        const char* Texto;
    } casos[] = {{-3, "0 s"}, {40, "40 s"}, {59, "59 s"}, {60, "1 min"}, {749, "12 min"},
                 {3600, "1 h"}, {86399, "23 h"}, {172800, "2 d"}};
    for (const auto& caso : casos)
        EXPECT_EQ(TextoIdade(caso.Segundos), caso.Texto) << caso.Segundos;
}

class PaineisServidor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!BancoTeste::ServidorDisponivel())
            GTEST_SKIP() << "The private Firebird server was not started (run the test script).";
        Arquivo = BancoTeste::CriaBancoServidor("paineis.fdb");
        Conexao = std::make_unique<BancoTeste::TConexao>(BancoTeste::Servidor() + ":" + Arquivo,
                                                         BancoTeste::SenhaServidor());
        Conexao->Executa(BancoTeste::DadosEscritorio());
        Conexao->Executa(QStringList{BancoTeste::InsereSenha(1, "A", 1, 1, "A", "1"),
                                     BancoTeste::InsereSenha(2, "B", 2, 1, "A", "1")});
    }

    // The row values of the screen called p_Nome: version, last call, and
    // how long ago it started, in milliseconds.
    QStringList Linha(const QString& p_Nome)
    {
        const TResultado r = Conexao->Consulta("SELECT VERSAO, ULTIMA_CHAMADA, DATEDIFF(MILLISECOND FROM INICIO TO "
                                               "CURRENT_TIMESTAMP) FROM ATEND_PAINEL WHERE NOME_PAINEL = '"
                                               + p_Nome + "'");
        if (r.Linhas.size() != 1)
            return {};
        return {r.Linhas[0][0].toString(), r.Linhas[0][1].toString(), r.Linhas[0][2].toString()};
    }
    qint64 Linhas() { return Conexao->Consulta("SELECT COUNT(*) FROM ATEND_PAINEL").Linhas.at(0).at(0).toLongLong(); }

    QString Estado(const QString& p_Nome)
    {
        const TResultado r =
            Conexao->Consulta("SELECT ESTADO FROM ATEND_PAINEL WHERE NOME_PAINEL = '" + p_Nome + "'");
        return r.Linhas.empty() ? QString() : r.Linhas.front().front().toString().trimmed();
    }

    QString Arquivo; // its path on the server
    std::unique_ptr<BancoTeste::TConexao> Conexao;
};

// The display restarts itself, the server still reachable: because the
// server ended its connections, or because a new program file was renamed
// over its own (as a package upgrade does). While it is away its row says
// why; the new copy shows calls again and keeps the same row.
TEST_F(PaineisServidor, ReinicioDeixaALinhaDizendoPorQue)
{
    enum class TCausa { ConexaoPerdida, ProgramaSubstituido };
    const struct
    {
        TCausa Causa;
        const char* Estado;
        const char* NoLog;
    } casos[] = {{TCausa::ConexaoPerdida, "RECONECTANDO", "Connection refused: "},
                 {TCausa::ProgramaSubstituido, "ATUALIZANDO", "Programa substituído por nova versão: reiniciando"}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.Estado);
        Conexao->Executa(QStringList{"DELETE FROM ATEND_PAINEL"});
        TTela tela(BancoTeste::Servidor(), Arquivo, "Térreo", "A");
        // Away long enough to read the row between the two copies.
        tela.Ambiente.insert("TAVOR_ESPERA_REINICIO_MS", "5000");
        tela.Inicia();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Linha("Térreo").value(1) == "A-1 Mesa 01"; }, 60000));
        ASSERT_EQ(Estado("Térreo"), "EXIBINDO");
        const qint64 antigo = tela.Processo.processId();

        if (caso.Causa == TCausa::ConexaoPerdida)
            Conexao->Executa(QString("DELETE FROM MON$ATTACHMENTS WHERE MON$REMOTE_PID = %1").arg(antigo));
        else
            ASSERT_TRUE(RenomeiaPorCima(tela.Executavel, ConteudoDe(tela.Executavel)));
        // A new file is taken once the screen has been quiet for a while.
        const bool terminou = tela.Processo.waitForFinished(90000);
        const QString enquantoFora = Estado("Térreo");
        const bool reiniciando = !tela.Scripts().isEmpty();
        QList<qint64> novos;
        const bool voltou = QTest::qWaitFor(
            [&] {
                novos = BancoTeste::ProcessosDe(tela.Executavel);
                return !novos.isEmpty() && Estado("Térreo") == "EXIBINDO";
            },
            60000);
        // The new copy ends in its own order, its attachments gone from the
        // server before the next test makes its database again.
        for (const qint64 id : BancoTeste::ProcessosDe(tela.Executavel)) {
            ::kill(pid_t(id), SIGTERM);
            if (!QTest::qWaitFor([&] { return ::kill(pid_t(id), 0) != 0; }, 20000))
                ::kill(pid_t(id), SIGKILL);
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    return Conexao
                               ->Consulta(QString("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$REMOTE_PID = %1")
                                              .arg(id))
                               .Linhas.at(0)
                               .at(0)
                               .toLongLong()
                           == 0;
                },
                20000));
        }

        ASSERT_TRUE(terminou);
        EXPECT_EQ(tela.Processo.exitCode(), 0);
        EXPECT_TRUE(reiniciando) << "the restart script still waits";
        EXPECT_EQ(enquantoFora, QString(caso.Estado)) << tela.Log().toStdString();
        EXPECT_TRUE(tela.Log().contains(caso.NoLog)) << tela.Log().toStdString();
        EXPECT_TRUE(voltou);
        EXPECT_FALSE(novos.contains(antigo));
        EXPECT_EQ(Linhas(), 1);
    }
}

TEST_F(PaineisServidor, DuasTelasUmaCongeladaEUmaReiniciada)
{
    const QString& arquivo = Arquivo;
    TTela terreo(BancoTeste::Servidor(), arquivo, "Térreo", "A");
    TTela andar(BancoTeste::Servidor(), arquivo, "2º andar", "B");
    terreo.Inicia();
    andar.Inicia();
    // Each screen shows its own type's call, and beats it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Linha("Térreo").value(1) == "A-1 Mesa 01"; }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Linha("2º andar").value(1) == "B-2 Mesa 01"; }, 60000));

    TFerramenta mesa(BancoTeste::Servidor(), arquivo);
    TSaida saida = mesa.Executa({});
    EXPECT_EQ(saida.Codigo, 0) << saida.Erros.toStdString();
    const QString versao = Linha("Térreo").value(0).trimmed();
    EXPECT_FALSE(versao.isEmpty());
    for (const auto& [nome, chamada] : {std::pair("Térreo", "A-1 Mesa 01"), std::pair("2º andar", "B-2 Mesa 01")}) {
        const QString linha = LinhaDe(saida.Texto, nome);
        EXPECT_TRUE(linha.contains(versao) && linha.contains(chamada) && linha.contains("EXIBINDO")) << saida.Texto.toStdString();
        EXPECT_FALSE(linha.contains("sem sinal")) << linha.toStdString();
    }

    // Frozen, the second floor's screen stops beating: silent past the threshold.
    andar.Sinaliza(SIGSTOP);
    QTest::qWait(3500);
    saida = mesa.Executa({"--sem-sinal-apos", "2"});
    EXPECT_EQ(saida.Codigo, 3) << saida.Texto.toStdString();
    EXPECT_TRUE(LinhaDe(saida.Texto, "2º andar").contains("sem sinal há ")) << saida.Texto.toStdString();
    EXPECT_FALSE(LinhaDe(saida.Texto, "Térreo").contains("sem sinal")) << saida.Texto.toStdString();
    andar.Sinaliza(SIGCONT);

    // Started again, the ground floor's screen keeps its row, with the new start.
    terreo.Encerra();
    QElapsedTimer desdeReinicio;
    desdeReinicio.start();
    terreo.Inicia();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QStringList linha = Linha("Térreo");
            return !linha.isEmpty() && linha[2].toLongLong() <= desdeReinicio.elapsed() + 500;
        },
        60000));
    EXPECT_EQ(Linhas(), 2);

    // Forgotten, a screen taken away leaves the list.
    andar.Encerra();
    saida = mesa.Executa({"--esquecer", "2º andar"});
    EXPECT_EQ(saida.Codigo, 0) << saida.Erros.toStdString();
    EXPECT_EQ(Linhas(), 1);
    EXPECT_EQ(mesa.Executa({"--esquecer", "2º andar"}).Codigo, 1);
}

TEST_F(PaineisServidor, BancoSemATabelaAExibicaoSegueEAFerramentaDizComoCriar)
{
    Conexao->Executa(QStringList{"DROP PROCEDURE SP_SINAL_PAINEL", "DROP TABLE ATEND_PAINEL"});
    const QString& arquivo = Arquivo;
    TTela tela(BancoTeste::Servidor(), arquivo, "Térreo", "A");
    tela.Inicia();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tela.Log().contains("Chamada exibida: A-1 Mesa 01"); }, 60000));
    // Another call after a few periods: still shown, still one line.
    QTest::qWait(2000);
    Conexao->Executa(BancoTeste::InsereSenha(3, "A", 3, 1, "A", "1"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return tela.Log().contains("Chamada exibida: A-3 Mesa 01"); }, 60000));
    EXPECT_EQ(tela.Log().count("Sinal do painel"), 1) << tela.Log().toStdString();

    TFerramenta mesa(BancoTeste::Servidor(), arquivo);
    const TSaida saida = mesa.Executa({});
    EXPECT_EQ(saida.Codigo, 1);
    EXPECT_TRUE(saida.Erros.contains("tavor_criar_banco SERVIDOR:BANCO")) << saida.Erros.toStdString();
    EXPECT_FALSE(saida.Erros.contains("-password")) << saida.Erros.toStdString();
}
