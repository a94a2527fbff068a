// The desk tool as a person runs it: a real process on a real database.
#include "comum/BancoTeste.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Exit code and both decoded output streams of one tavor_mesa run.
struct TResultadoMesa
{
    int Codigo;
    QString Saida;
    QString Erros;
};

// Each test gets its own temporary folder, installed program and database, all dropped when the
// fixture ends.
class Mesa : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BancoTeste::InstalaPrograma(Pasta.path(), "tavor_mesa");
        Banco = BancoTeste::CriaBanco(Pasta.path());
        BancoTeste::EscreveConexao(Pasta.path(), "", Banco);
        // Two desks serving type F, the second with a quote in its name to exercise quoting in
        // both SQL and arguments; the generator reset makes the first key 1, as the tests expect.
        BancoTeste::TConexao(Banco).Executa(QStringList{
            "INSERT INTO ATEND_TIPO (CODATEND_TIPO, TITULO, SIGLA) VALUES (1, 'Firmas', 'F')",
            "INSERT INTO ATEND_TERMINAL (CODATEND_TERM, NOME_TERM, ATENDIMENTO, NUMERO_MESA, LOCAL_ATEND) "
            "VALUES (1, 'MESA01', 'PN', '01', 'Mesa')",
            "INSERT INTO ATEND_TERMINAL (CODATEND_TERM, NOME_TERM, ATENDIMENTO, NUMERO_MESA, LOCAL_ATEND) "
            "VALUES (2, 'MESA''02', 'PN', '02', 'Mesa')",
            "INSERT INTO ATEND_CONFIG_TERM VALUES (1, 1)", "INSERT INTO ATEND_CONFIG_TERM VALUES (2, 1)",
            "SET GENERATOR GEN_ATEND_SENHA TO 0"});
    }

    TResultadoMesa Roda(const QStringList& p_Argumentos)
    {
        QProcess mesa;
        mesa.setProcessEnvironment(BancoTeste::AmbientePrograma());
        mesa.start(Pasta.filePath("tavor_mesa"), p_Argumentos);
        // Waits up to 60 s; both streams are read only after the process has ended.
        mesa.waitForFinished(60000);
        return {mesa.exitCode(), QString::fromUtf8(mesa.readAllStandardOutput()),
                QString::fromUtf8(mesa.readAllStandardError())};
    }

    QTemporaryDir Pasta;
    QString Banco;
};

} // namespace

TEST_F(Mesa, FluxoDeUmaSenha)
{
    // Every command is a separate process, so state passes between steps only through the
    // database.
    auto r = Roda({"emitir", "F"});
    EXPECT_EQ(r.Codigo, 0) << r.Erros.toStdString();
    EXPECT_EQ(r.Saida, "F-1  (chave 1)\n");
    // A lower-case sigla is accepted, and the preferential flag shows in the printed label.
    r = Roda({"emitir", "f", "--preferencial"});
    EXPECT_EQ(r.Saida, "F-2 Preferencial  (chave 2)\n");
    r = Roda({"listar", "MESA01"});
    EXPECT_EQ(r.Codigo, 0);
    // The listing puts the preferential ticket, with its time, before the normal one.
    EXPECT_TRUE(r.Saida.contains(QRegularExpression("2 +F-2 +sim +\\d\\d:\\d\\d:\\d\\d\n1 +F-1 +não"))) << r.Saida.toStdString();
    // Called without a key, the desk takes the preferential ticket first.
    r = Roda({"chamar", "MESA01"});
    EXPECT_EQ(r.Saida, "Chamada: F-2 Preferencial  (chave 2) no terminal MESA01\n");
    // A second desk cannot take the same ticket.
    r = Roda({"chamar", "MESA'02", "2"});
    // A refused operation exits with 1, and its reason names the desk that already holds the
    // ticket.
    EXPECT_EQ(r.Codigo, 1);
    EXPECT_TRUE(r.Erros.contains("a senha F-2 Preferencial não está aguardando: foi chamada em MESA01"))
        << r.Erros.toStdString();
    r = Roda({"chamar", "MESA'02"});
    // Without a key, MESA'02 gets the remaining ticket, F-1.
    EXPECT_EQ(r.Saida, "Chamada: F-1  (chave 1) no terminal MESA'02\n");
    EXPECT_EQ(Roda({"ultima", "MESA01"}).Saida, "F-2 Preferencial\n");
    EXPECT_EQ(Roda({"atender", "2", "MESA01"}).Codigo, 0);
    // Status letters as printed: E after atender, F after finalizar, A after liberar.
    EXPECT_EQ(Roda({"status", "2"}).Saida, "F-2 Preferencial: E\n");
    EXPECT_EQ(Roda({"finalizar", "2"}).Codigo, 0);
    EXPECT_EQ(Roda({"status", "2"}).Saida, "F-2 Preferencial: F\n");
    // A finished ticket cannot be attended again; nothing changes.
    r = Roda({"atender", "2", "MESA01"});
    EXPECT_EQ(r.Codigo, 1);
    EXPECT_TRUE(r.Erros.contains("não pode ser atendida na situação F")) << r.Erros.toStdString();
    // Marked absent and then released, F-1 is back at A before it is deleted.
    EXPECT_EQ(Roda({"ausente", "1", "MESA'02"}).Codigo, 0);
    EXPECT_EQ(Roda({"liberar", "1"}).Codigo, 0);
    EXPECT_EQ(Roda({"status", "1"}).Saida, "F-1: A\n");
    EXPECT_EQ(Roda({"excluir", "1"}).Saida, "Excluída: F-1\n");
    // With both tickets gone, calling reports an empty queue and exits with 1.
    r = Roda({"chamar", "MESA01"});
    EXPECT_EQ(r.Codigo, 1);
    EXPECT_TRUE(r.Erros.contains("nenhuma senha aguardando para MESA01")) << r.Erros.toStdString();
}

TEST_F(Mesa, ErrosComMensagemClara)
{
    // Each says what went wrong, in Portuguese, on the stream it belongs to.
    struct Caso { QStringList argumentos; int codigo; const char* erro; const char* saida; };
    // Exit code 1 for bad data and 2 for wrong usage; usage errors print help after a blank line,
    // and with no arguments the help goes to standard output instead.
    const Caso casos[] = {
        {{"chamar", "NAO'EXISTE"}, 1, "tavor_mesa: terminal desconhecido 'NAO'EXISTE'\n", ""},
        {{"status", "77"}, 1, "tavor_mesa: não há senha com a chave 77\n", ""},
        {{"chamar", "MESA01", "77"}, 1, "tavor_mesa: não há senha com a chave 77\n", ""},
        {{"status", "abc"}, 1, "tavor_mesa: 'abc' não é uma chave de senha\n", ""},
        {{"emitir", "Z"}, 1, "tavor_mesa: não há tipo de senha 'Z'\n", ""},
        {{"emitir", "F", "--outra"}, 1, "tavor_mesa: opção desconhecida '--outra'\n", ""},
        {{"chamar"}, 2, "tavor_mesa: argumentos errados\n\nUso: chamar TERMINAL [CHAVE]\n", ""},
        {{"voar"}, 2, "tavor_mesa: comando desconhecido 'voar'\n\ntavor_mesa: as mesas", ""},
        {{}, 2, "", "tavor_mesa: as mesas de atendimento na fila de senhas.\n\nUso: tavor_mesa COMANDO"},
    };
    // Empty: nothing at all on that stream.
    const auto comeca = [](const QString& p_Texto, const char* p_Inicio) {
        // A non-empty expectation is a prefix check, so long help texts need only their start.
        return *p_Inicio ? p_Texto.startsWith(QString::fromUtf8(p_Inicio)) : p_Texto.isEmpty();
    };
    // Each case checks the exit code and the start of both streams, labelled with its arguments.
    for (const Caso& c : casos) {
        const auto r = Roda(c.argumentos);
        EXPECT_EQ(r.Codigo, c.codigo) << c.argumentos.join(' ').toStdString();
        EXPECT_TRUE(comeca(r.Erros, c.erro)) << c.argumentos.join(' ').toStdString() << ": " << r.Erros.toStdString();
        EXPECT_TRUE(comeca(r.Saida, c.saida)) << c.argumentos.join(' ').toStdString() << ": " << r.Saida.toStdString();
    }
    // Help for a single command goes to standard output with exit code 0.
    const auto ajuda = Roda({"atender", "--help"});
    EXPECT_EQ(ajuda.Codigo, 0);
    EXPECT_EQ(ajuda.Saida, QString("atender CHAVE TERMINAL\n  O cliente chegou: a senha está em atendimento.\n"));
    // The list of commands has the screens' one too, however it is asked for.
    for (const QStringList& pedido : {QStringList{"--help"}, QStringList{"-h"}, QStringList{"voar"}}) {
        const auto lista = Roda(pedido);
        // Takes the block after "Comandos:" up to the next blank line, from whichever stream the
        // help went to.
        const QString comandos = (lista.Saida + lista.Erros).section("Comandos:\n", 1).section("\n\n", 0, 0);
        for (const char* comando : {"  emitir SIGLA", "  ultima TERMINAL", "  paineis [--sem-sinal-apos SEGUNDOS | --esquecer NOME]"})
            EXPECT_TRUE(comandos.contains(comando)) << pedido.join(' ').toStdString() << ": " << comandos.toStdString();
    }
    // Unreachable database.
    BancoTeste::EscreveConexao(Pasta.path(), "", Pasta.filePath("SUMIU.FDB"));
    // The connection now points at a database file that does not exist.
    const auto r = Roda({"listar", "MESA01"});
    EXPECT_EQ(r.Codigo, 1);
    EXPECT_TRUE(r.Erros.contains("Não foi possível criar uma conexão com o Firebird")) << r.Erros.toStdString();
}

TEST_F(Mesa, ChamadaComChaveRecusadaDeixaASenhaNaFila)
{
    BancoTeste::TConexao conexao(Banco);
    // Three tickets, each refused at the desk named below for its own reason: a type the desk does
    // not serve, a date other than today, and a ticket that is not normal.
    conexao.Executa(QStringList{"INSERT INTO ATEND_TIPO (CODATEND_TIPO, TITULO, SIGLA) VALUES (2, 'Escrituras', 'E')",
                                "INSERT INTO ATEND_CONFIG_TERM VALUES (2, 2)",
                                "UPDATE ATEND_TERMINAL SET ATENDIMENTO = 'SN' WHERE CODATEND_TERM = 2",
                                BancoTeste::InsereSenha(7, "E", 1, 1, "A", ""),
                                BancoTeste::InsereSenha(50, "F", 1, 1, "A", "",
                                                        QDate::currentDate().addDays(-1).toString(Qt::ISODate)),
                                BancoTeste::InsereSenha(51, "F", 2, 0, "A", "")});
    struct Caso { QString terminal; QString chave; QString erro; };
    const Caso recusas[] = {
        {"MESA01", "7", "o terminal MESA01 não atende senhas do tipo E: a senha E-1 não pode ser chamada nele"},
        {"MESA'02", "50", "a senha F-1 é de " + QDate::currentDate().addDays(-1).toString("dd/MM/yyyy")
                              + ", não de hoje"},
        {"MESA'02", "51", "o terminal MESA'02 chama só senhas normais"},
    };
    // Every refusal exits with 1 and prints nothing on standard output.
    for (const Caso& c : recusas) {
        const auto r = Roda({"chamar", c.terminal, c.chave});
        EXPECT_EQ(r.Codigo, 1) << c.chave.toStdString();
        EXPECT_EQ(r.Saida, "");
        EXPECT_TRUE(r.Erros.contains(c.erro)) << r.Erros.toStdString();
    }
    // No ticket got a terminal from the refused calls.
    const TResultado chamadas = conexao.Consulta("SELECT COUNT(*) FROM ATEND_SENHA WHERE CODATEND_TERM IS NOT NULL");
    EXPECT_EQ(chamadas.Linhas.front().front().toInt(), 0) << "a refused call claims nothing";
    // The same tickets at desks that may call them.
    EXPECT_EQ(Roda({"chamar", "MESA'02", "7"}).Saida, "Chamada: E-1  (chave 7) no terminal MESA'02\n");
    EXPECT_EQ(Roda({"chamar", "MESA01", "51"}).Saida, "Chamada: F-2 Preferencial  (chave 51) no terminal MESA01\n");
}

TEST_F(Mesa, SenhaExcluidaDuranteAChamadaERecusada)
{
    // Another desk deletes the ticket at the moment this one claims it: the
    // claim finds no row, and neither does the look-up of who has it.
    BancoTeste::TConexao conexao(Banco);
    // The trigger deletes the row during the very update the call makes, as another desk deleting
    // it at that moment would.
    conexao.Executa(QStringList{BancoTeste::InsereSenha(9, "F", 4, 1, "A", ""),
                                "CREATE TRIGGER OUTRA_MESA_EXCLUI FOR ATEND_SENHA AFTER UPDATE AS BEGIN "
                                "DELETE FROM ATEND_SENHA WHERE CODATEND_SENHA = NEW.CODATEND_SENHA; END"});
    // The call finds the ticket waiting, then its claim and the look-up of the holder both find no
    // row.
    const auto r = Roda({"chamar", "MESA01", "9"});
    EXPECT_EQ(r.Codigo, 1);
    EXPECT_EQ(r.Saida, "");
    // The message is exact: the call reports the deletion rather than a missing key.
    EXPECT_EQ(r.Erros, QString("tavor_mesa: a senha F-4 foi excluída por outra mesa\n"));
    // The table ends empty: the failed call left nothing behind.
    EXPECT_TRUE(conexao.Consulta("SELECT 1 FROM ATEND_SENHA").Linhas.empty());
}
