/*
 * Helpers for the installation tests, which run the built programs as child processes. Executa and
 * ExecutaComEntrada run a program and collect its exit code and output. AmbienteLimpo gives them
 * an environment without the host's database and data-folder settings and without sound.
 * CriaBancoDemo builds a demo database with isql-fb, EscreveConexao points the client at it, and
 * Log reads today's log. TExibicao owns a running display, and ChamaComAExibicaoNoAr issues and
 * calls a ticket while one runs.
 */
#include "Instalado.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace Instalado {

// On timeout the process is killed and given five more seconds, and the timeout is noted in Erros
// before the process's own stderr. Codigo is set only on a normal exit, so a crash or kill leaves
// its default.
TSaidaProcesso Executa(const QString& p_Programa, const QStringList& p_Argumentos, const QProcessEnvironment& p_Ambiente,
                   int p_EsperaMs)
{
    QProcess processo;
    // An empty environment leaves the child with the parent's.
    if (!p_Ambiente.isEmpty())
        processo.setProcessEnvironment(p_Ambiente);
    processo.start(p_Programa, p_Argumentos);
    TSaidaProcesso resultado;
    if (!processo.waitForFinished(p_EsperaMs)) {
        processo.kill();
        processo.waitForFinished(5000);
        resultado.Erros = p_Programa + " did not end in time\n";
    }
    if (processo.exitStatus() == QProcess::NormalExit)
        resultado.Codigo = processo.exitCode();
    resultado.Saida = QString::fromUtf8(processo.readAllStandardOutput());
    resultado.Erros += QString::fromUtf8(processo.readAllStandardError());
    return resultado;
}

// The input is written and stdin closed, so a reading program sees its end. Stdout and stderr are
// merged into Saida, and the exit code is taken even if the 60-second wait ran out.
TSaidaProcesso ExecutaComEntrada(const QString& p_Programa, const QStringList& p_Argumentos, const QByteArray& p_Entrada,
                                 const QProcessEnvironment& p_Ambiente)
{
    QProcess processo;
    processo.setProcessEnvironment(p_Ambiente);
    processo.setProcessChannelMode(QProcess::MergedChannels);
    processo.start(p_Programa, p_Argumentos);
    processo.write(p_Entrada);
    processo.closeWriteChannel();
    processo.waitForFinished(60000);
    return TSaidaProcesso{processo.exitCode(), QString::fromUtf8(processo.readAll()), QString()};
}

QProcessEnvironment AmbienteLimpo()
{
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    // Dropping these keeps the child away from the host's database and data folder, and offscreen
    // lets GUI programs start without a display.
    ambiente.remove("FIREBIRD");
    ambiente.remove("TAVOR_PASTA_DADOS");
    ambiente.insert("QT_QPA_PLATFORM", "offscreen");
    // No sound server to reach, so no sound output device, as on a mini-PC
    // whose screen has no speakers.
    ambiente.insert("PULSE_SERVER", "unix:/nonexistent/tavor-sem-som");
    return ambiente;
}

bool CriaBancoDemo(const QString& p_Arquivo, const QString& p_PastaScripts, const QString& p_Raiz)
{
    QProcessEnvironment ambiente = AmbienteLimpo();
    ambiente.insert("FIREBIRD", p_Raiz);
    const TSaidaProcesso criacao = ExecutaComEntrada(
        "isql-fb", {"-q", "-ch", "UTF8"},
        ("CREATE DATABASE '" + p_Arquivo + "' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET ISO8859_1;\n").toUtf8(),
        ambiente);
    // Creation is judged by the file existing, because the exit code is not checked here; the
    // merged output explains a failure.
    if (!QFile::exists(p_Arquivo)) {
        ADD_FAILURE() << "CREATE DATABASE: " << criacao.Saida.toStdString();
        return false;
    }
    // schema.sql runs before demo.sql. -bail stops a script at its first error, and a failure
    // shows in the exit code or as the word failed in either stream.
    for (const char* script : {"schema.sql", "demo.sql"}) {
        const TSaidaProcesso r = Executa("isql-fb",
                                     {"-q", "-ch", "UTF8", "-user", "SYSDBA", "-bail", "-i",
                                      QDir(p_PastaScripts).filePath(script), p_Arquivo},
                                     ambiente);
        if (r.Codigo != 0 || r.Saida.contains("failed") || r.Erros.contains("failed")) {
            ADD_FAILURE() << script << ": " << r.Saida.toStdString() << r.Erros.toStdString();
            return false;
        }
    }
    return true;
}

void EscreveConexao(const QString& p_Pasta, const QString& p_Banco)
{
    QFile arquivo(QDir(p_Pasta).filePath("TAVOR_CLIENTE.INI"));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate)) << arquivo.fileName().toStdString();
    // Today's date goes next to LOG_ATIVO=S; Log looks for the file named with the same date.
    arquivo.write(("[CLIENTE]\r\nSERVIDOR=\r\nBANCO=" + p_Banco + "\r\n[GERAL]\r\nLOG_ATIVO=S\r\nDATA_LOG_ATIVO="
                   + QDate::currentDate().toString("dd/MM/yyyy") + "\r\n")
                      .toUtf8());
}

QString Log(const QString& p_PastaDados)
{
    QFile arquivo(QDir(p_PastaDados).filePath("LOG/Log_" + QDate::currentDate().toString("ddMMyyyy") + ".txt"));
    // A missing log gives an empty string, so a polling wait simply tries again.
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(arquivo.readAll());
}

TExibicao::TExibicao(const QString& p_Programa)
{
    QProcessEnvironment ambiente = AmbienteLimpo();
    // TMPDIR points at this object's own temporary folder, which is removed with it.
    ambiente.insert("TMPDIR", FTemporaria.path());
    FProcesso.setProcessEnvironment(ambiente);
    // Started from elsewhere: the program finds its folders by itself.
    FProcesso.setWorkingDirectory(QDir::tempPath());
    FProcesso.start(p_Programa, {});
    FProcesso.waitForStarted(10000);
}

TExibicao::~TExibicao()
{
    Encerra();
}

QString TExibicao::Encerra()
{
    // The process is asked to end and is killed after five seconds. A second call, as the
    // destructor makes, only appends any stderr left and returns all of it collected so far.
    if (FProcesso.state() != QProcess::NotRunning) {
        FProcesso.terminate();
        if (!FProcesso.waitForFinished(5000)) {
            FProcesso.kill();
            FProcesso.waitForFinished(5000);
        }
    }
    FErros += QString::fromUtf8(FProcesso.readAllStandardError());
    return FErros;
}

void ChamaComAExibicaoNoAr(const QString& p_Exibicao, const QString& p_Mesa, const QString& p_PastaDados,
                           const QString& p_Banco)
{
    TExibicao exibicao(p_Exibicao);
    ASSERT_TRUE(exibicao.Iniciada()) << exibicao.Processo().errorString().toStdString();
    // The called-ticket query opened (its SQL, then the gateway's last step).
    const auto consultaAberta = [&] {
        const QString log = Log(p_PastaDados);
        const qsizetype sql = log.indexOf("FROM ATEND_SENHA A LEFT JOIN ATEND_TERMINAL T");
        // The success line has to come after the SQL, so an earlier success for another query does
        // not count.
        return sql >= 0 && log.indexOf("GetClientDataSet - 4.Consulta aberta com sucesso - FIM", sql) > sql;
    };
    ASSERT_TRUE(QTest::qWaitFor(consultaAberta, 30000)) << Log(p_PastaDados).toStdString();

    // An F ticket is issued, then called at MESA01, each by a separate run of the desk program.
    const TSaidaProcesso emitida = Executa(p_Mesa, {"emitir", "F"}, AmbienteLimpo());
    EXPECT_EQ(emitida.Codigo, 0) << emitida.Erros.toStdString();
    const TSaidaProcesso chamada = Executa(p_Mesa, {"chamar", "MESA01"}, AmbienteLimpo());
    EXPECT_EQ(chamada.Codigo, 0) << chamada.Erros.toStdString();
    EXPECT_TRUE(chamada.Saida.startsWith("Chamada: ")) << chamada.Saida.toStdString();
    EXPECT_TRUE(chamada.Saida.contains("no terminal MESA01")) << chamada.Saida.toStdString();
    // Both programs share the embedded database: neither locked the other out.
    EXPECT_FALSE((emitida.Erros + chamada.Erros).contains("incompatible"));

    // The display goes on polling the called ticket, and said nothing about
    // its installation.
    QTest::qWait(1500);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Log(p_PastaDados).contains("Chamada exibida: "); }, 20000));
    EXPECT_TRUE(exibicao.Iniciada());
    const QString erros = exibicao.Encerra();
    EXPECT_FALSE(erros.contains("Firebird")) << erros.toStdString();
    EXPECT_FALSE(Log(p_PastaDados).contains("ERRO")) << Log(p_PastaDados).toStdString();
    // Without a sound device it said so once, and showed the calls all the same.
    EXPECT_EQ(Log(p_PastaDados).count("Nenhum dispositivo de saída de som"), 1) << Log(p_PastaDados).toStdString();
    EXPECT_TRUE(QFile::exists(p_Banco));
}

} // namespace Instalado
