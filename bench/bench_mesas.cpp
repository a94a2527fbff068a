// Desks under contention: N desks (8) work one queue on one embedded database
// for S seconds (30), each a real tavor_mesa process started again and again
// (issue, call the next ticket, attend and finish, release or mark absent),
// all issuing and calling the same ticket type. Reports the commands, issues,
// calls, tries again and failures, and checks that no command failed, no
// number was issued twice and no ticket was held by two desks at once.
// Exit status 0 only when those checks hold.
//
// Usage: bench_mesas [--mesas N] [--segundos S] [--pasta DIR]
//   DIR (default: a temporary folder, removed at the end) receives the
//   database, a copy of tavor_mesa with its TAVOR_CLIENTE.INI and its LOG/.
#include "TCargaMesas.h"
#include "data/untSQLConnection.h"
#include "platform/RaizFirebird.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

namespace {

bool CriaBanco(const QString& p_Banco)
{
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedChannels);
    script.start(QString(TAVOR_DIR_FONTE) + "/scripts/criar_banco.sh", {p_Banco});
    return script.waitForFinished(-1) && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
}

// tavor_mesa of the build in p_Pasta, beside the build's Firebird root, with
// its connection file (empty when either cannot be written).
QString InstalaMesa(const QString& p_Pasta, const QString& p_Banco)
{
    const QString bin = QCoreApplication::applicationDirPath();
    const QString programa = QDir(p_Pasta).filePath("tavor_mesa");
    QFile::remove(programa);
    QFile::link(bin + "/firebird", QDir(p_Pasta).filePath("firebird"));
    if (!QFile::copy(bin + "/tavor_mesa", programa) || !TCargaMesas::EscreveConexao(p_Pasta, p_Banco))
        return QString();
    return programa;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication aplicacao(argc, argv);
    QCommandLineParser opcoes;
    opcoes.setApplicationDescription("Desks under contention on one embedded database.");
    opcoes.addHelpOption();
    opcoes.addOptions({{"mesas", "Number of desks (8).", "N", "8"},
                       {"segundos", "Duration of the run in seconds (30).", "S", "30"},
                       {"pasta", "Folder for the database, the desk tool and its log (a temporary one).", "DIR"}});
    opcoes.process(aplicacao);
    const int mesas = opcoes.value("mesas").toInt();
    const int segundos = opcoes.value("segundos").toInt();
    if (mesas < 1 || segundos < 1) {
        std::fprintf(stderr, "bench_mesas: --mesas and --segundos take positive numbers\n");
        return 2;
    }
    std::optional<QTemporaryDir> temporaria;
    QString pasta = opcoes.value("pasta");
    if (pasta.isEmpty()) {
        temporaria.emplace();
        pasta = temporaria->path();
    }
    QDir().mkpath(pasta);
    pasta = QDir(pasta).absolutePath();
    // The embedded engine's lock files in the run's folder, for every desk
    // (the environment is inherited), not in the machine's shared one.
    QDir().mkpath(pasta + "/travas");
    qputenv("FIREBIRD_LOCK", QFile::encodeName(pasta + "/travas"));
    if (const QString aviso = PreparaRaizFirebird(QCoreApplication::applicationDirPath()); !aviso.isEmpty())
        std::fprintf(stderr, "bench_mesas: %s\n", qPrintable(aviso));
    const QString banco = QDir(pasta).filePath("CARGA.FDB");
    if (!CriaBanco(banco)) {
        std::fprintf(stderr, "bench_mesas: the database %s could not be made\n", qPrintable(banco));
        return 1;
    }
    TConfiguracaoCarga configuracao;
    configuracao.Programa = InstalaMesa(pasta, banco);
    if (configuracao.Programa.isEmpty()) {
        std::fprintf(stderr, "bench_mesas: tavor_mesa and its connection file could not be put in %s\n", qPrintable(pasta));
        return 1;
    }
    for (int i = 1; i <= mesas; ++i)
        configuracao.Terminais << QString("MESA%1").arg(i, 2, 10, QChar('0'));
    configuracao.Duracao = std::chrono::seconds(segundos);
    {
        TSQLConnection conexao;
        conexao.Params = {"Database=" + banco, "User_Name=SYSDBA", "ServerCharSet=ISO8859_1"};
        conexao.ExecutaEmTransacao(TCargaMesas::Preparacao(configuracao));
    }

    std::printf("%d desks on %s for %d s...\n", mesas, qPrintable(banco), segundos);
    std::fflush(stdout);
    const TResultadoCarga resultado = TCargaMesas::Executa(configuracao, banco, QString());
    std::printf("%s", qPrintable(resultado.Relatorio()));
    std::printf("%s\n", resultado.Aprovado() ? "PASSED: 0 failures, 0 duplicate numbers, 0 tickets held by two desks"
                                             : "FAILED");
    return resultado.Aprovado() ? 0 : 1;
}
