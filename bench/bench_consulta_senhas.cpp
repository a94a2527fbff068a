// One poll of the display — close, open and fetch today's called tickets —
// on an office with 1,000,000 tickets over five years and 20 being called
// today; on the embedded engine, and on the private test server when its
// variables are set (scripts/servidor_firebird.sh writes them to PASTA/ambiente).
// Then the resident memory after 100 and after 10,000 polls.
//
// Usage: bench_consulta_senhas [--pasta DIR] [google benchmark flags]
#include "ArgumentosBench.h"
#include "IsqlBench.h"
#include "data/untClientDataSet.h"
#include "data/ufrmDMServer.h"
#include "display/ufrmPrincipal.h"
#include "platform/RaizFirebird.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// Fed to isql on standard input, with SET TERM so the block's own semicolons do not end it early.
// Finished tickets go 550 to a day from five years back, so I = 551 is day 1, number 2, and the
// last (I = 999999) is day 1818, seven days before today. The 20 'A' tickets dated today are the
// ones Ciclo expects.
const char* const Preenche = R"(
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE I INTEGER = 0;
  DECLARE D DATE;
BEGIN
  D = CURRENT_DATE - 5 * 365;
  WHILE (I < 1000000) DO
  BEGIN
    -- about 550 finished tickets a day, numbered per day
    INSERT INTO ATEND_SENHA (CODATEND_SENHA, DATA_SENHA, HORA_SENHA, SIGLA_SENHA, NUMERO_SENHA, PREFERENCIAL,
                             STATUS, CODATEND_TERM)
      VALUES (:I + 1, :D + (:I / 550), '08:00:00', 'A', MOD(:I, 550) + 1, IIF(MOD(:I, 7) = 0, 0, 1), 'F', MOD(:I, 3) + 1);
    I = I + 1;
  END
  I = 0;
  WHILE (I < 20) DO
  BEGIN
    INSERT INTO ATEND_SENHA (CODATEND_SENHA, DATA_SENHA, HORA_SENHA, SIGLA_SENHA, NUMERO_SENHA, PREFERENCIAL,
                             STATUS, CODATEND_TERM)
      VALUES (2000000 + :I, CURRENT_DATE, '09:00:00', 'B', :I + 1, MOD(:I, 2), 'A', MOD(:I, 3) + 1);
    I = I + 1;
  END
END^
SET TERM ; ^
INSERT INTO ATEND_TERMINAL (CODATEND_TERM, NOME_TERM, NUMERO_MESA, LOCAL_ATEND) VALUES (1, 'M1', '01', 'Mesa');
INSERT INTO ATEND_TERMINAL (CODATEND_TERM, NOME_TERM, NUMERO_MESA, LOCAL_ATEND) VALUES (2, 'M2', '02', 'Mesa');
INSERT INTO ATEND_TERMINAL (CODATEND_TERM, NOME_TERM, NUMERO_MESA, LOCAL_ATEND) VALUES (3, 'G3', '03', 'Guichê');
COMMIT;
)";

// Makes the database once (kept in the folder for later runs).
QString Prepara(const QString& p_Local, const QString& p_Senha, const QString& p_Marca)
{
    // The mark is written only after a fill without "failed", so a database that has a mark is
    // reused untouched.
    if (QFile::exists(p_Marca))
        return p_Local;
    std::fprintf(stderr, "Building %s (a minute or two)...\n", qPrintable(p_Local));
    const QString senha = p_Senha.isEmpty() ? QString() : " PASSWORD '" + p_Senha + "'";
    // The CREATE DATABASE output is not checked; the PASSWORD clause is added only when a password
    // is given.
    Isql({"-q", "-ch", "UTF8"}, "CREATE DATABASE '" + p_Local + "' USER 'SYSDBA'" + senha
                                    + " PAGE_SIZE 8192 DEFAULT CHARACTER SET ISO8859_1;\n");
    QStringList argumentos{"-q", "-ch", "UTF8", "-user", "SYSDBA"};
    if (!p_Senha.isEmpty())
        argumentos << "-password" << p_Senha;
    Isql(argumentos + QStringList{"-i", QString(TAVOR_DIR_FONTE) + "/db/schema.sql", p_Local}, QString());
    // The fill runs as one isql session on the new database, so its COMMIT covers the block and
    // the three desks.
    const QString saida = Isql(argumentos + QStringList{p_Local}, Preenche);
    if (saida.contains("failed"))
        qFatal("Could not fill the benchmark database: %s", qPrintable(saida));
    // The empty mark is written last, so an interrupted build leaves none and the next run goes
    // through creation again.
    QFile marca(p_Marca);
    marca.open(QIODevice::WriteOnly);
    return p_Local;
}

// Dados reaches the database through Servidor's connection; Servidor is declared first, so Dados
// is destroyed before the module it points into.
struct TConsulta
{
    std::unique_ptr<TDMServer> Servidor;
    TClientDataSet Dados;

    TConsulta(const QString& p_Banco, const QString& p_Senha)
    {
        Servidor = std::make_unique<TDMServer>();
        // An empty password falls back to the fixed default, as for the embedded database.
        Servidor->SQLConnectionServer.Params = {"Database=" + p_Banco, "User_Name=SYSDBA",
                                                "Password=" + (p_Senha.isEmpty() ? "pondlight" : p_Senha),
                                                "ServerCharSet=ISO8859_1"};
        Dados.RemoteServer = &Servidor->LocalConnectionCS;
        Dados.ProviderName = "DSPConsultaPadrao";
        // The SQL comes from the window's own builder for today's date, so the timing is of the
        // query the display runs.
        Dados.CommandText = TFrmPrincipal::SQLSenhasChamadas(QDate::currentDate(), QString());
    }

    // One cycle of the poller, without its one-second wait.
    void Ciclo()
    {
        // Close then Open runs the query again on each cycle; each row's SIGLA_SENHA goes through
        // DoNotOptimize so the fetch is not dropped.
        Dados.Close();
        Dados.Open();
        while (!Dados.Eof()) {
            benchmark::DoNotOptimize(Dados.FieldByName("SIGLA_SENHA").AsString());
            Dados.Next();
        }
        // Any count other than the 20 of Preenche stops the run, since the timing would then be of
        // other data.
        if (Dados.RecordCount() != 20)
            qFatal("Expected 20 called tickets, got %d", Dados.RecordCount());
    }
};

// Linux only: a line such as "VmRSS:   12345 kB" gives "12345 kB" after mid(6) and trimmed, then
// 12345. It returns -1 when no such line is found.
long MemoriaResidenteKb()
{
    QFile status("/proc/self/status");
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& linha : status.readAll().split('\n'))
        if (linha.startsWith("VmRSS:"))
            return linha.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

// The first 100 polls settle caches; the growth over the next 9,900 is what each poll keeps. It
// runs after the benchmarks, on the same objects.
void Memoria(const char* p_Nome, TConsulta& p_Consulta)
{
    for (int i = 0; i < 100; ++i)
        p_Consulta.Ciclo();
    const long depoisDe100 = MemoriaResidenteKb();
    for (int i = 100; i < 10000; ++i)
        p_Consulta.Ciclo();
    const long depoisDe10000 = MemoriaResidenteKb();
    std::printf("%s: resident memory after 100 polls %ld kB, after 10000 polls %ld kB (growth %ld kB)\n", p_Nome,
                depoisDe100, depoisDe10000, depoisDe10000 - depoisDe100);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication aplicacao(argc, argv);
    // --pasta and its value are taken out here; everything else goes to Google Benchmark.
    TArgumentosBench argumentos(argc, argv, {"--pasta"},
                                "Usage: bench_consulta_senhas [--pasta DIR] [google benchmark flags]\n"
                                "  --pasta DIR  where the benchmark databases are kept (default ./bench-dados)");
    // Unknown flags end the run with status 2 before any database is built.
    if (!argumentos.IniciaBenchmark())
        return 2;
    PreparaRaizFirebird(QCoreApplication::applicationDirPath());
    const QString pasta = argumentos.Valor("--pasta", QDir::current().filePath("bench-dados"));
    QDir().mkpath(pasta);

    const QString embarcado = Prepara(pasta + "/BENCH.FDB", QString(), pasta + "/BENCH.ok");
    TConsulta local(embarcado, QString());
    // The lambda holds local by reference; this is valid because local lives until main returns.
    benchmark::RegisterBenchmark("consulta_senhas/embarcado", [&](benchmark::State& estado) {
        for (auto _ : estado)
            local.Ciclo();
    })->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

    // Declared in main's scope so that the reference captured below outlives
    // RunSpecifiedBenchmarks.
    std::unique_ptr<TConsulta> remoto;
    const QString servidor = qEnvironmentVariable("TAVOR_TESTE_SERVIDOR");
    const QString senha = qEnvironmentVariable("TAVOR_TESTE_SENHA_SERVIDOR");
    if (!servidor.isEmpty() && !senha.isEmpty()) {
        // The server makes databases in its own folder only; the mark lives there too.
        const QString arquivo = qEnvironmentVariable("TAVOR_TESTE_PASTA_SERVIDOR") + "/bancos/BENCH.FDB";
        // The mark is checked with QFile on this machine, which works because the server's folder
        // is a local path.
        const QString banco = Prepara(servidor + ":" + arquivo, senha, arquivo + ".ok");
        remoto = std::make_unique<TConsulta>(banco, senha);
        benchmark::RegisterBenchmark("consulta_senhas/servidor_loopback", [&](benchmark::State& estado) {
            for (auto _ : estado)
                remoto->Ciclo();
        })->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    }

    // The filters given on the command line choose which of the registered runs take place.
    benchmark::RunSpecifiedBenchmarks();
    Memoria("embedded", local);
    if (remoto)
        Memoria("loopback server", *remoto);
    benchmark::Shutdown();
    return 0;
}
