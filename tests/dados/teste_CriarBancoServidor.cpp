// scripts/criar_banco.sh on the private Firebird server: the office database
// made there, brought up to date, and the same run twice changing nothing.
#include "comum/AmbienteDados.h"
#include "display/ufrmPrincipal.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>

namespace {

// Codigo stays -1 unless the process exits normally, so a kill or crash never reads as the
// script's own code 1.
struct TSaida
{
    int Codigo = -1;
    QString Texto; // standard output and error
};

class CriarBancoServidor : public AmbienteDados
{
protected:
    void SetUp() override
    {
        // The skip comes before the base SetUp, so no environment is built when there is no server
        // to use.
        if (!BancoTeste::ServidorDisponivel())
            GTEST_SKIP() << "The private Firebird server was not started (run the test script).";
        AmbienteDados::SetUp();
    }

    // The server's path of a database no other test program uses.
    static QString CaminhoNovo(const QString& p_Nome)
    {
        // The process id in the name keeps test programs that run at once apart. The file is
        // removed first, so each test starts with no database at that path.
        const QString arquivo = QString("%1/bancos/%2-%3")
                                    .arg(qEnvironmentVariable("TAVOR_TESTE_PASTA_SERVIDOR"))
                                    .arg(QCoreApplication::applicationPid())
                                    .arg(p_Nome);
        QFile::remove(arquivo);
        return arquivo;
    }

    // Runs a program with the server's credentials in the environment (as the
    // script wants them), with no terminal on its standard input.
    static TSaida Executa(const QString& p_Programa, const QStringList& p_Argumentos,
                          const QString& p_Senha = BancoTeste::SenhaServidor())
    {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert("FIREBIRD", TAVOR_RAIZ_FIREBIRD_TESTE);
        ambiente.insert("ISC_USER", "SYSDBA");
        // Dropping the inherited ISC_PASSWORD means an empty p_Senha really leaves it unset; the
        // no-password case relies on this.
        ambiente.remove("ISC_PASSWORD");
        if (!p_Senha.isEmpty())
            ambiente.insert("ISC_PASSWORD", p_Senha);
        QProcess processo;
        processo.setProcessEnvironment(ambiente);
        processo.setProcessChannelMode(QProcess::MergedChannels);
        // With no terminal on its input the script cannot ask for a password and has to fail with
        // its message.
        processo.setStandardInputFile(QProcess::nullDevice());
        processo.start(p_Programa, p_Argumentos);
        // After the two-minute limit the process is killed; the second wait lets it end, so the
        // exit status is no longer normal and Codigo becomes -1.
        if (!processo.waitForFinished(120000))
            processo.kill();
        processo.waitForFinished(5000);
        return {processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1,
                QString::fromUtf8(processo.readAll())};
    }

    static TSaida CriarBanco(const QStringList& p_Argumentos, const QString& p_Senha = BancoTeste::SenhaServidor())
    {
        return Executa(QString(TAVOR_DIR_FONTE) + "/scripts/criar_banco.sh", p_Argumentos, p_Senha);
    }

    // Everything the database defines, as isql extracts it.
    static QString Metadados(const QString& p_Local)
    {
        // The extracted definitions are compared as text, so any change a second run makes to the
        // schema shows up.
        return Executa("isql-fb", {"-x", "-ch", "UTF8", p_Local}).Texto;
    }
};

} // namespace

// Creates with demo data and checks the table, trigger and panel table. A second run must report
// "em dia", print no "failed", and leave the definitions and ticket count unchanged. Then a desk
// issues and calls a ticket, and the display's query must list it.
TEST_F(CriarBancoServidor, CriaEDeNovoNadaMudaEAsConsultasDoPainelFuncionam)
{
    const QString caminho = CaminhoNovo("ESCRITORIO.FDB");
    const QString local = BancoTeste::Servidor() + ":" + caminho;
    const TSaida criacao = CriarBanco({local, "--demo"});
    ASSERT_EQ(criacao.Codigo, 0) << criacao.Texto.toStdString();
    EXPECT_TRUE(criacao.Texto.contains("Banco " + local + " criado.")) << criacao.Texto.toStdString();
    const QString antes = Metadados(local);
    ASSERT_TRUE(antes.contains("CREATE TABLE ATEND_SENHA")) << antes.toStdString();
    ASSERT_TRUE(antes.contains("TRG_ATEND_SENHA_CHAMADA"));
    ASSERT_TRUE(antes.contains("CREATE TABLE ATEND_PAINEL"));
    const auto senhas = [&] {
        return BancoTeste::TConexao(local, BancoTeste::SenhaServidor())
            .Consulta("SELECT COUNT(*) FROM ATEND_SENHA")
            .Linhas.at(0)
            .at(0)
            .toInt();
    };
    const int senhasAntes = senhas();
    EXPECT_GT(senhasAntes, 0); // the demo office

    const TSaida deNovo = CriarBanco({local, "--demo"});
    ASSERT_EQ(deNovo.Codigo, 0) << deNovo.Texto.toStdString();
    EXPECT_TRUE(deNovo.Texto.contains("Banco " + local + " em dia.")) << deNovo.Texto.toStdString();
    EXPECT_FALSE(deNovo.Texto.contains("failed", Qt::CaseInsensitive)) << deNovo.Texto.toStdString();
    EXPECT_EQ(Metadados(local), antes);
    EXPECT_EQ(senhas(), senhasAntes);

    // A desk calls through a connection file that names the server and its
    // port, and the display's own queries read it.
    const QString mesa = BancoTeste::InstalaPrograma(Pasta.path(), "tavor_mesa");
    BancoTeste::EscreveConexao(Pasta.path(), BancoTeste::Servidor(), caminho, BancoTeste::SenhaServidor());
    QString chamada;
    // First "emitir F" issues a ticket, then "chamar MESA01" calls it; chamada keeps only the last
    // output, the call's.
    for (const QStringList& comando : {QStringList{"emitir", "F"}, QStringList{"chamar", "MESA01"}}) {
        QProcess processo;
        processo.setProcessEnvironment(BancoTeste::AmbientePrograma());
        processo.start(mesa, comando);
        ASSERT_TRUE(processo.waitForFinished(60000));
        EXPECT_EQ(processo.exitCode(), 0) << processo.readAllStandardError().toStdString();
        chamada = QString::fromUtf8(processo.readAllStandardOutput());
    }
    // "Chamada: F-n ...": the ticket the desk called.
    const QString senha = QRegularExpression("^Chamada: (\\S+)").match(chamada).captured(1);
    ASSERT_FALSE(senha.isEmpty()) << chamada.toStdString();
    Conecta(BancoTeste::Servidor(), caminho, BancoTeste::SenhaServidor());
    ASSERT_TRUE(Conectado);
    const std::optional<QDate> hoje = DMClient->RetornaData_Servidor(true);
    ASSERT_TRUE(hoje.has_value());
    // The display's query of the calls of the server's day, with the same arguments the screen
    // passes.
    auto chamadas = DMClient->GetClientDataSet(nullptr, TFrmPrincipal::SQLSenhasChamadas(*hoje, ""), "", "", false, false);
    ASSERT_NE(chamadas, nullptr);
    QStringList exibidas;
    for (; !chamadas->Eof(); chamadas->Next())
        exibidas << chamadas->FieldByName("SIGLA_SENHA").AsString() + "-" + chamadas->FieldByName("NUMERO_SENHA").AsString()
                        + " mesa " + chamadas->FieldByName("NUMERO_MESA").AsString();
    EXPECT_TRUE(exibidas.contains(senha + " mesa 01")) << exibidas.join(", ").toStdString();
}

// Dropping the trigger, procedure and panel table gives an older database; the run without --demo
// must add them back and keep its data.
TEST_F(CriarBancoServidor, BancoSemGatilhoNemTelasGanhaOsDois)
{
    const QString caminho = BancoTeste::CriaBancoServidor("ANTIGO.FDB");
    const QString local = BancoTeste::Servidor() + ":" + caminho;
    BancoTeste::TConexao conexao(local, BancoTeste::SenhaServidor());
    conexao.Executa(QStringList{"DROP TRIGGER TRG_ATEND_SENHA_CHAMADA", "DROP PROCEDURE SP_SINAL_PAINEL",
                                "DROP TABLE ATEND_PAINEL"});
    conexao.Executa(BancoTeste::DadosEscritorio());
    const QString antigo = Metadados(local);
    ASSERT_FALSE(antigo.contains("ATEND_PAINEL"));

    const TSaida atualizacao = CriarBanco({local});
    ASSERT_EQ(atualizacao.Codigo, 0) << atualizacao.Texto.toStdString();
    EXPECT_TRUE(atualizacao.Texto.contains("Banco " + local + " em dia.")) << atualizacao.Texto.toStdString();
    const QString novo = Metadados(local);
    EXPECT_TRUE(novo.contains("CREATE TRIGGER TRG_ATEND_SENHA_CHAMADA")) << novo.toStdString();
    EXPECT_TRUE(novo.contains("CREATE TABLE ATEND_PAINEL"));
    EXPECT_TRUE(novo.contains("SP_SINAL_PAINEL"));
    // The office's rows are its own.
    EXPECT_EQ(BancoTeste::TConexao(local, BancoTeste::SenhaServidor())
                  .Consulta("SELECT COUNT(*) FROM ATEND_TERMINAL")
                  .Linhas.at(0)
                  .at(0)
                  .toInt(),
              3);
}

// Each refusal must exit with 1, print its message and leave no database file at the path.
TEST_F(CriarBancoServidor, SemSenhaOuComSenhaErradaNadaECriado)
{
    struct Caso
    {
        const char* Descricao;
        QString Senha;
        QString Mensagem;
    };
    const Caso casos[] = {
        {"no password and no terminal to ask on", QString(), "defina ISC_PASSWORD com a senha de SYSDBA no servidor"},
        {"a wrong password", "nao-e-esta", "Your user name and password are not defined"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.Descricao);
        const QString caminho = CaminhoNovo("RECUSADO.FDB");
        // An empty QString leaves ISC_PASSWORD unset, so together with the empty input the script
        // cannot obtain a password.
        const TSaida r = CriarBanco({BancoTeste::Servidor() + ":" + caminho}, caso.Senha);
        EXPECT_EQ(r.Codigo, 1) << r.Texto.toStdString();
        EXPECT_TRUE(r.Texto.contains(caso.Mensagem)) << r.Texto.toStdString();
        EXPECT_FALSE(QFile::exists(caminho));
    }
}
