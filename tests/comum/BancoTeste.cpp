/*
 * Test helpers around Firebird databases: a local database copied from the schema template the
 * build makes, or one created on a server through isql with the schema script, with the server
 * started and stopped by a script. The server's address, password and folder come from environment
 * variables, and ServidorDisponivel tells whether all three are set. Other helpers write the
 * client connection file, copy the program into a folder with a link to the test Firebird, find
 * the processes running a given file, and build SQL for desks and tickets. TConexao runs SQL on a
 * database of the test's own.
 */
#include "BancoTeste.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace BancoTeste {

namespace {

// Sends the input on stdin and closes it so isql sees the end and quits; stdout and stderr come
// back merged. After two minutes whatever was printed is returned, finished or not.
QString Executa(const QStringList& p_Argumentos, const QString& p_Entrada)
{
    QProcess isql;
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start("isql-fb", p_Argumentos);
    isql.write(p_Entrada.toUtf8());
    isql.closeWriteChannel();
    isql.waitForFinished(120000);
    return QString::fromUtf8(isql.readAll());
}

// The schema database the build makes for the tests.
QString Modelo()
{
    // qFatal ends the whole test program, not only the current test.
    if (!QFile::exists(TAVOR_BANCO_MODELO))
        qFatal("No test database at %s: build the tests first.", TAVOR_BANCO_MODELO);
    return TAVOR_BANCO_MODELO;
}

bool ScriptServidor(const QString& p_Acao)
{
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    script.start(QString(TAVOR_DIR_FONTE) + "/scripts/servidor_firebird.sh",
                 {p_Acao, qEnvironmentVariable("TAVOR_TESTE_PASTA_SERVIDOR")});
    // Success needs all three: finished within two minutes, a normal exit and exit code 0.
    return script.waitForFinished(120000) && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
}

} // namespace

QString CriaBanco(const QString& p_Pasta, const QString& p_Nome)
{
    const QString destino = QDir(p_Pasta).filePath(p_Nome);
    // QFile::copy does not overwrite, so an older file of the same name is removed first.
    QFile::remove(destino);
    if (!QFile::copy(Modelo(), destino))
        qFatal("Could not copy the test database to %s", qPrintable(destino));
    // The copy keeps the template's permissions; this makes sure the owner can read and write it.
    QFile::setPermissions(destino, QFile::ReadOwner | QFile::WriteOwner);
    return destino;
}

bool ServidorDisponivel()
{
    // True only when all three variables are set and not empty.
    return !Servidor().isEmpty() && !SenhaServidor().isEmpty()
           && !qEnvironmentVariableIsEmpty("TAVOR_TESTE_PASTA_SERVIDOR");
}

QString Servidor()
{
    return qEnvironmentVariable("TAVOR_TESTE_SERVIDOR");
}

QString SenhaServidor()
{
    return qEnvironmentVariable("TAVOR_TESTE_SENHA_SERVIDOR");
}

QString CriaBancoServidor(const QString& p_Nome)
{
    // The server creates databases in its own folder only; the process id
    // keeps the names of test programs running side by side apart.
    const QString arquivo = QString("%1/bancos/%2-%3")
                                .arg(qEnvironmentVariable("TAVOR_TESTE_PASTA_SERVIDOR"))
                                .arg(QCoreApplication::applicationPid())
                                .arg(p_Nome);
    QFile::remove(arquivo); // left by an ended process of the same id
    // The server name, a colon and the path: the form isql uses for a remote database. The path
    // alone is returned.
    const QString banco = Servidor() + ":" + arquivo;
    const QString criacao = Executa({"-q", "-ch", "UTF8"}, "CREATE DATABASE '" + banco + "' USER 'SYSDBA' PASSWORD '"
                                                               + SenhaServidor()
                                                               + "' PAGE_SIZE 8192 DEFAULT CHARACTER SET ISO8859_1;\n");
    const QString schema = Executa({"-q", "-ch", "UTF8", "-user", "SYSDBA", "-password", SenhaServidor(), "-bail", "-i",
                                    QString(TAVOR_DIR_FONTE) + "/db/schema.sql", banco},
                                   QString());
    // Failure is found only by the word "failed" in isql's output; it is reported, but the path is
    // returned either way.
    if (criacao.contains("failed") || schema.contains("failed"))
        ADD_FAILURE() << "Server database not made: " << criacao.toStdString() << schema.toStdString();
    return arquivo;
}

bool ParaServidor()
{
    return ScriptServidor("parar");
}

bool IniciaServidor()
{
    return ScriptServidor("iniciar");
}

QString Gfix(const QStringList& p_Argumentos)
{
    QProcess gfix;
    gfix.setProcessChannelMode(QProcess::MergedChannels);
    gfix.start("gfix", p_Argumentos);
    gfix.waitForFinished(60000);
    return QString::fromUtf8(gfix.readAll());
}

QString Isql(const QString& p_Banco, const QString& p_Script, const QString& p_Senha)
{
    QStringList argumentos{"-q", "-ch", "UTF8", "-user", "SYSDBA"};
    // Without a password only the user is given; the database is the last argument and the script
    // goes in on stdin.
    if (!p_Senha.isEmpty())
        argumentos << "-password" << p_Senha;
    return Executa(argumentos << p_Banco, p_Script);
}

void EscreveConexao(const QString& p_Pasta, const QString& p_Servidor, const QString& p_Banco, const QString& p_Senha)
{
    QFile arquivo(QDir(p_Pasta).filePath("TAVOR_CLIENTE.INI"));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // CRLF line ends; a SENHA line is written only when a password is given, and Truncate drops
    // any earlier content.
    QString texto = "[CLIENTE]\r\nSERVIDOR=" + p_Servidor + "\r\nBANCO=" + p_Banco + "\r\n";
    if (!p_Senha.isEmpty())
        texto += "SENHA=" + p_Senha + "\r\n";
    arquivo.write(texto.toUtf8());
}

QString InstalaPrograma(const QString& p_Pasta, const QString& p_Nome)
{
    const QString bin = QCoreApplication::applicationDirPath();
    const QString destino = QDir(p_Pasta).filePath(p_Nome);
    // QFile::copy fails if the destination already exists, which shows up as a failed expectation.
    EXPECT_TRUE(QFile::copy(bin + "/" + p_Nome, destino));
    QFile::setPermissions(destino, QFileDevice::Permissions(0x7700));
    // Whether the link was made is not checked.
    QFile::link(TAVOR_RAIZ_FIREBIRD_TESTE, QDir(p_Pasta).filePath("firebird"));
    return destino;
}

QProcessEnvironment AmbientePrograma()
{
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert("QT_QPA_PLATFORM", "offscreen");
    // Only FIREBIRD is taken out of the inherited environment, and the program draws on the
    // offscreen platform.
    ambiente.remove("FIREBIRD");
    return ambiente;
}

QList<qint64> ProcessosDe(const QString& p_Caminho)
{
    QList<qint64> ids;
    for (const QString& nome : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numero = false;
        const qint64 id = nome.toLongLong(&numero);
        // Non-numeric /proc entries are skipped; a process whose exe link can't be read gives an
        // empty target and is never matched. The match is an exact string compare, so p_Caminho
        // must be in the same form as the link target.
        if (numero && QFileInfo("/proc/" + nome + "/exe").symLinkTarget() == p_Caminho)
            ids << id;
    }
    return ids;
}

TConexao::TConexao(const QString& p_Banco, const QString& p_Senha)
{
    // A fixed default password is used when none is given.
    FConexao.Params = {"Database=" + p_Banco, "User_Name=SYSDBA",
                       "Password=" + (p_Senha.isEmpty() ? QString("pondlight") : p_Senha), "ServerCharSet=ISO8859_1"};
}

void TConexao::Executa(const QString& p_SQL)
{
    Executa(QStringList{p_SQL});
}

void TConexao::Executa(const QStringList& p_Comandos)
{
    FConexao.ExecutaEmTransacao(p_Comandos);
}

void TConexao::Executa(const QString& p_SQL, const QList<QVariant>& p_Parametros)
{
    // Confirma is reached only if Executa returns normally.
    TTransacaoEscrita transacao(FConexao);
    transacao.Executa(p_SQL, p_Parametros);
    transacao.Confirma();
}

TResultado TConexao::Consulta(const QString& p_SQL)
{
    return FConexao.Consulta(p_SQL);
}

QStringList DadosEscritorio()
{
    // Desk 2 has a number and place padded with spaces, desk 3 has NULL for both; TEMPOSENHA is 1.
    return {
        "INSERT INTO ATEND_TERMINAL (CODATEND_TERM, NOME_TERM, ATENDIMENTO, NUMERO_MESA, LOCAL_ATEND) "
            "VALUES (1, 'MESA01', 'PN', '01', 'Mesa')",
        "INSERT INTO ATEND_TERMINAL (CODATEND_TERM, NOME_TERM, ATENDIMENTO, NUMERO_MESA, LOCAL_ATEND) "
            "VALUES (2, 'MESA02', 'PN', ' 123 ', '  Guichê ')",
        "INSERT INTO ATEND_TERMINAL (CODATEND_TERM, NOME_TERM, ATENDIMENTO, NUMERO_MESA, LOCAL_ATEND) "
            "VALUES (3, 'MESA03', 'PN', NULL, NULL)",
        "INSERT INTO PARAMETRO_ROZERERO (CODPARAMETRO, TEMPOSENHA) VALUES (1, 1)",
        "INSERT INTO CIDADE (CODCIDADE, CIDADE, ESTADO, CODIBGE, PAIS, CODIGOSIAFI) "
            "VALUES (1, 'X', 'SP', '1', 'BRASIL', '1')",
        "INSERT INTO ROZERERO (CODROZERERO, NOME, CNPJ, ENDERECO, NUMEROPREDIO, BAIRRO, CEP, TITULAR, "
            "CARGOTITULAR, OFICIALEMEXERCICIO, OFICIONOTAS, REGISTROIMOVEIS, REGISTROTITULOS, REGISTROCIVIL, "
            "PROTESTO, CODSERVENTIA) VALUES (1, '2º Tabelionato de Notas', '1', 'R', '1', 'B', '1', 'T', 'C', "
            "'T', 'S', 'N', 'N', 'N', 'N', '1')",
    };
}

QString InsereSenha(int p_Codigo, const QString& p_Sigla, int p_Numero, int p_Preferencial, const QString& p_Status,
                    const QString& p_Terminal, const QString& p_Data)
{
    // CURRENT_DATE goes in as SQL, any other value is quoted: "2024-01-02" becomes '2024-01-02'.
    // An empty terminal becomes NULL; e.g. (5, "PN", 12, 0, "A", "1") gives VALUES (5,
    // CURRENT_DATE, CURRENT_TIME, 'PN', 12, 0, 'A', 1).
    const QString data = p_Data == "CURRENT_DATE" ? p_Data : "'" + p_Data + "'";
    return QString("INSERT INTO ATEND_SENHA (CODATEND_SENHA, DATA_SENHA, HORA_SENHA, SIGLA_SENHA, NUMERO_SENHA, "
                   "PREFERENCIAL, STATUS, CODATEND_TERM) VALUES (%1, %2, CURRENT_TIME, '%3', %4, %5, '%6', %7)")
        .arg(p_Codigo)
        .arg(data, p_Sigla)
        .arg(p_Numero)
        .arg(p_Preferencial)
        .arg(p_Status, p_Terminal.isEmpty() ? QString("NULL") : p_Terminal);
}

} // namespace BancoTeste
