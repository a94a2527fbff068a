// How long a desk's call takes to reach the screen.
//
// A desk process (this program run with --mesa) commits each call on an
// attachment of its own; the display (the real main window, offscreen, in
// this process, on the same database) notes the moment its ticket panel shows
// the ticket. Five tickets are already being called and rotate at the office's
// pause of 4 s; each call lands at a random moment of the rotation and the
// ticket is finished once it has been seen. The time runs from just before
// the desk's commit to the panel's update.
//
// Runs on the embedded engine, and on the private test server when its
// variables are set (scripts/servidor_firebird.sh writes them to
// PASTA/ambiente); on each, once with the call event (the trigger of
// db/schema.sql) and once on a database without the trigger (the display
// polls only). Then the idle display's CPU (no ticket called, footer off),
// with the event and without.
//
// Usage: bench_chamada_tela [--chamadas N] [--chamadas-sem-evento N] [--segundos-cpu N]
//                           [--motor ambos|embutido|servidor]
#include "ArgumentosBench.h"
#include "ArquivosExibicao.h"
#include "IsqlBench.h"
#include "data/untFirebird.h"
#include "data/untInfoConexao.h"
#include "data/untSQLConnection.h"
#include "display/ufrmPrincipal.h"
#include "platform/RaizFirebird.h"

#include <QApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr int Rotativas = 5;     // tickets already called, on terminals 1-5
constexpr int TerminalMesa = 6;  // the desk that makes the measured calls
constexpr int PrimeiraChamada = 100;
constexpr const char* VariavelSenhaMesa = "TAVOR_BENCH_SENHA_MESA";

QStringList Parametros(const QString& p_Local, const QString& p_Senha)
{
    return {"Database=" + p_Local, "User_Name=SYSDBA", "Password=" + (p_Senha.isEmpty() ? "pondlight" : p_Senha),
            "ServerCharSet=ISO8859_1"};
}

void Executa(TSQLConnection& p_Conexao, const QStringList& p_Comandos)
{
    p_Conexao.ExecutaEmTransacao(p_Comandos);
}

// The desk: reads "chamar CODE" or "finalizar CODE" lines, commits each on
// its attachment and answers with the wall-clock millisecond before the commit.
int Mesa(const QString& p_Local, const QString& p_Senha)
{
    TSQLConnection conexao;
    conexao.Params = Parametros(p_Local, p_Senha);
    conexao.Open();
    QTextStream entrada(stdin);
    QString linha;
    while (entrada.readLineInto(&linha)) {
        const QStringList partes = linha.split(' ');
        if (partes.size() != 2)
            continue;
        const int codigo = partes[1].toInt();
        const QString sql = partes[0] == "chamar"
                                ? QString("UPDATE ATEND_SENHA SET CODATEND_TERM = %1 WHERE CODATEND_SENHA = %2")
                                      .arg(TerminalMesa)
                                      .arg(codigo)
                                : QString("UPDATE ATEND_SENHA SET STATUS = 'F' WHERE CODATEND_SENHA = %1").arg(codigo);
        const qint64 antes = QDateTime::currentMSecsSinceEpoch();
        Executa(conexao, {sql});
        std::printf("%lld\n", static_cast<long long>(antes));
        std::fflush(stdout);
    }
    return 0;
}

// A database with the schema, an office, six desks, the pause of 4 s, the
// rotating tickets and the waiting ones the desk will call.
void CriaBanco(const QString& p_Local, const QString& p_Senha, int p_Chamadas, bool p_ComGatilho)
{
    const QString senha = p_Senha.isEmpty() ? QString() : " PASSWORD '" + p_Senha + "'";
    const QString criacao = Isql({"-q", "-ch", "UTF8"}, "CREATE DATABASE '" + p_Local + "' USER 'SYSDBA'" + senha
                                                            + " PAGE_SIZE 8192 DEFAULT CHARACTER SET ISO8859_1;\n");
    QStringList argumentos{"-q", "-ch", "UTF8", "-user", "SYSDBA", "-bail"};
    if (!p_Senha.isEmpty())
        argumentos << "-password" << p_Senha;
    const QString schema = Isql(argumentos + QStringList{"-i", QString(TAVOR_DIR_FONTE) + "/db/schema.sql", p_Local}, {});
    if (criacao.contains("failed") || schema.contains("failed"))
        qFatal("Could not make %s: %s %s", qPrintable(p_Local), qPrintable(criacao), qPrintable(schema));
    QStringList dados = {
        "INSERT INTO PARAMETRO_ROZERERO (CODPARAMETRO, TEMPOSENHA) VALUES (1, 4)",
        "INSERT INTO CIDADE (CODCIDADE, CIDADE, ESTADO, CODIBGE, PAIS, CODIGOSIAFI) VALUES (1, 'X', 'SP', '1', "
        "'BRASIL', '1')",
        "INSERT INTO ROZERERO (CODROZERERO, NOME, CNPJ, ENDERECO, NUMEROPREDIO, BAIRRO, CEP, TITULAR, CARGOTITULAR, "
        "OFICIALEMEXERCICIO, OFICIONOTAS, REGISTROIMOVEIS, REGISTROTITULOS, REGISTROCIVIL, PROTESTO, CODSERVENTIA) "
        "VALUES (1, 'Tabelionato', '1', 'R', '1', 'B', '1', 'T', 'C', 'T', 'S', 'N', 'N', 'N', 'N', '1')",
    };
    for (int t = 1; t <= TerminalMesa; ++t)
        dados << QString("INSERT INTO ATEND_TERMINAL (CODATEND_TERM, NOME_TERM, ATENDIMENTO, NUMERO_MESA, "
                         "LOCAL_ATEND) VALUES (%1, 'MESA%1', 'PN', '%1', 'Mesa')")
                     .arg(t);
    const QString senhaSql = "INSERT INTO ATEND_SENHA (CODATEND_SENHA, DATA_SENHA, HORA_SENHA, SIGLA_SENHA, "
                             "NUMERO_SENHA, PREFERENCIAL, STATUS, CODATEND_TERM) VALUES (%1, CURRENT_DATE, "
                             "'08:00:00', '%2', %3, 1, 'A', %4)";
    for (int i = 1; i <= Rotativas; ++i)
        dados << senhaSql.arg(i).arg("R").arg(i).arg(i);
    for (int i = 0; i < p_Chamadas; ++i)
        dados << senhaSql.arg(PrimeiraChamada + i).arg("N").arg(i + 1).arg("NULL");
    if (!p_ComGatilho)
        dados << "DROP TRIGGER TRG_ATEND_SENHA_CHAMADA";
    TSQLConnection conexao;
    conexao.Params = Parametros(p_Local, p_Senha);
    for (const QString& comando : dados)
        Executa(conexao, {comando});
    conexao.Close();
}

// Runs the event loop for p_Milissegundos.
void Espera(int p_Milissegundos)
{
    QEventLoop laco;
    QTimer::singleShot(p_Milissegundos, &laco, &QEventLoop::quit);
    laco.exec();
}

// Runs the event loop until p_Pronto (checked every 2 ms) or p_PrazoMs; whether it came.
bool Aguarda(const std::function<bool()>& p_Pronto, int p_PrazoMs)
{
    QEventLoop laco;
    QTimer verifica;
    QObject::connect(&verifica, &QTimer::timeout, &laco, [&] {
        if (p_Pronto())
            laco.quit();
    });
    verifica.start(2);
    QTimer::singleShot(p_PrazoMs, &laco, &QEventLoop::quit);
    if (!p_Pronto())
        laco.exec();
    return p_Pronto();
}

double SegundosDeCpu()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return double(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) + (uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
}

// The desk process and the lines it answers.
class TMesaRemota
{
public:
    TMesaRemota(const QString& p_Local, const QString& p_Senha)
    {
        FProcesso.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The password in the environment, not on the command line others can read.
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(VariavelSenhaMesa, p_Senha);
        FProcesso.setProcessEnvironment(ambiente);
        FProcesso.start(QCoreApplication::applicationFilePath(), {"--mesa", p_Local});
        if (!FProcesso.waitForStarted(10000))
            qFatal("The desk process did not start");
    }
    ~TMesaRemota()
    {
        FProcesso.closeWriteChannel();
        if (!FProcesso.waitForFinished(10000))
            FProcesso.kill();
    }
    // Sends a command and returns the moment the desk began its commit.
    std::optional<qint64> Envia(const QString& p_Comando, int p_Codigo)
    {
        FProcesso.write(QString("%1 %2\n").arg(p_Comando).arg(p_Codigo).toUtf8());
        if (!Aguarda([&] { return FProcesso.canReadLine(); }, 30000))
            return std::nullopt;
        return FProcesso.readLine().trimmed().toLongLong();
    }

private:
    QProcess FProcesso;
};

struct TResultado
{
    std::vector<double> Ms;
    int Perdidas = 0;
};

double Percentil(std::vector<double> p_Valores, double p_Fracao)
{
    if (p_Valores.empty())
        return 0;
    std::sort(p_Valores.begin(), p_Valores.end());
    const size_t i = std::min(p_Valores.size() - 1, size_t(std::ceil(p_Fracao * double(p_Valores.size()))) - 1);
    return p_Valores[p_Fracao <= 0 ? 0 : i];
}

// The display on p_Local; p_Chamadas calls, each waited for up to 60 s.
TResultado Mede(const QByteArray& p_Servidor, const QString& p_Arquivo, const QString& p_Senha, int p_Chamadas)
{
    const QString local = p_Servidor.isEmpty() ? p_Arquivo : p_Servidor + ":" + p_Arquivo;
    // The connection file is read again (the location is process-wide).
    TInfoConexao::Reinicia();
    gv_BancoDados.clear();
    TArquivosDaExibicao arquivos("[CLIENTE]\r\nSERVIDOR=" + p_Servidor + "\r\nBANCO=" + p_Arquivo.toUtf8()
                                     + "\r\n" + (p_Senha.isEmpty() ? QByteArray() : "SENHA=" + p_Senha.toUtf8() + "\r\n"),
                                 "[MONITOR]\r\nMENSAGEM_RODAPE=\r\n");
    TFrmPrincipal janela;
    janela.show();
    if (!Aguarda([&] { return janela.PollerAtivo(); }, 20000))
        qFatal("The display did not start on %s", qPrintable(local));
    TMesaRemota mesa(local, p_Senha);
    auto* painel = janela.findChild<QLabel*>("PnlNumeroSenha");
    QString esperada;
    qint64 vista = 0;
    QObject::connect(&janela, &TFrmPrincipal::TelaAtualizada, &janela, [&] {
        if (vista == 0 && !esperada.isEmpty() && painel->text() == esperada)
            vista = QDateTime::currentMSecsSinceEpoch();
    });
    Espera(3000); // the rotation under way
    TResultado resultado;
    for (int i = 0; i < p_Chamadas; ++i) {
        Espera(QRandomGenerator::global()->bounded(500, 4000)); // any moment of a 4 s pause
        esperada = QString("N-%1").arg(i + 1);
        vista = 0;
        const std::optional<qint64> commit = mesa.Envia("chamar", PrimeiraChamada + i);
        if (!commit)
            qFatal("The desk did not answer");
        if (!Aguarda([&] { return vista != 0; }, 60000))
            ++resultado.Perdidas;
        else
            resultado.Ms.push_back(double(vista - *commit));
        esperada.clear();
        mesa.Envia("finalizar", PrimeiraChamada + i);
    }
    return resultado;
}

void Imprime(const char* p_Motor, const char* p_Modo, const TResultado& p_Resultado)
{
    std::printf("%-16s %-22s calls %3zu  median %8.1f ms  p95 %8.1f ms  max %8.1f ms  not shown in 60 s: %d\n",
                p_Motor, p_Modo, p_Resultado.Ms.size(), Percentil(p_Resultado.Ms, 0.5),
                Percentil(p_Resultado.Ms, 0.95), Percentil(p_Resultado.Ms, 1.0), p_Resultado.Perdidas);
    std::fflush(stdout);
}

// The idle display's CPU over p_Segundos: nothing called, footer off. With
// the event, one call made and finished first, so that the display has seen
// the event arrive.
void MedeCpuOciosa(const QString& p_Arquivo, bool p_ComGatilho, int p_Segundos)
{
    TArquivosDaExibicao arquivos("[CLIENTE]\r\nSERVIDOR=\r\nBANCO=" + p_Arquivo.toUtf8() + "\r\n",
                                 "[MONITOR]\r\nMENSAGEM_RODAPE=\r\n");
    TInfoConexao::Reinicia();
    gv_BancoDados.clear();
    TSQLConnection conexao;
    conexao.Params = Parametros(p_Arquivo, QString());
    Executa(conexao, {"UPDATE ATEND_SENHA SET STATUS = 'F'"});
    TFrmPrincipal janela;
    janela.show();
    Espera(3000);
    Executa(conexao, {QString("UPDATE ATEND_SENHA SET STATUS = 'A', CODATEND_TERM = 1 WHERE CODATEND_SENHA = 1")});
    Espera(1500);
    Executa(conexao, {"UPDATE ATEND_SENHA SET STATUS = 'F'"});
    Espera(2000);
    const double cpu = SegundosDeCpu();
    Espera(p_Segundos * 1000);
    std::printf("%-16s %-22s idle display CPU %6.3f %% of a core (event heard: %s)\n", "embedded",
                p_ComGatilho ? "event" : "poll only", 100.0 * (SegundosDeCpu() - cpu) / p_Segundos,
                janela.AvisosDeChamadaAtivos() ? "yes" : "no");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--mesa") == 0) {
        QCoreApplication aplicacao(argc, argv);
        PreparaRaizFirebird(QCoreApplication::applicationDirPath());
        return Mesa(QString::fromLocal8Bit(argv[2]), qEnvironmentVariable(VariavelSenhaMesa));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication aplicacao(argc, argv);
    const TArgumentosBench argumentos(argc, argv, {"--chamadas", "--chamadas-sem-evento", "--segundos-cpu", "--motor"},
                                      "Usage: bench_chamada_tela [--chamadas N] [--chamadas-sem-evento N] "
                                      "[--segundos-cpu N] [--motor ambos|embutido|servidor]\n"
                                      "  --motor M               which engines (default ambos: both)\n"
                                      "  --chamadas N            calls measured with the event (default 50)\n"
                                      "  --chamadas-sem-evento N calls measured by the poll alone (default 15)\n"
                                      "  --segundos-cpu N        idle CPU measured over N seconds (default 30; 0: none)");
    PreparaRaizFirebird(QCoreApplication::applicationDirPath());
    const int chamadas = argumentos.Valor("--chamadas", "50").toInt();
    const int semEvento = argumentos.Valor("--chamadas-sem-evento", "15").toInt();
    const int segundosCpu = argumentos.Valor("--segundos-cpu", "30").toInt();

    const QString motor = argumentos.Valor("--motor", "ambos");
    QTemporaryDir pasta;
    for (const bool comGatilho : {true, false}) {
        if (motor == "servidor")
            break;
        const int n = comGatilho ? chamadas : semEvento;
        const QString arquivo = pasta.filePath(comGatilho ? "EVENTO.FDB" : "CONSULTA.FDB");
        CriaBanco(arquivo, QString(), n, comGatilho);
        Imprime("embedded", comGatilho ? "event" : "poll only", Mede(QByteArray(), arquivo, QString(), n));
        if (segundosCpu > 0)
            MedeCpuOciosa(arquivo, comGatilho, segundosCpu);
    }
    const QByteArray servidor = qgetenv("TAVOR_TESTE_SERVIDOR");
    const QString senha = qEnvironmentVariable("TAVOR_TESTE_SENHA_SERVIDOR");
    if (motor == "embutido")
        return 0;
    if (!servidor.isEmpty() && !senha.isEmpty()) {
        const QString bancos = qEnvironmentVariable("TAVOR_TESTE_PASTA_SERVIDOR") + "/bancos";
        for (const bool comGatilho : {true, false}) {
            const int n = comGatilho ? chamadas : semEvento;
            const QString arquivo = bancos + (comGatilho ? "/BENCH_EVENTO.FDB" : "/BENCH_CONSULTA.FDB");
            QFile::remove(arquivo);
            CriaBanco(servidor + ":" + arquivo, senha, n, comGatilho);
            Imprime("loopback server", comGatilho ? "event" : "poll only", Mede(servidor, arquivo, senha, n));
            QFile::remove(arquivo);
        }
    } else {
        std::printf("loopback server: not measured (start scripts/servidor_firebird.sh and source PASTA/ambiente)\n");
    }
    return 0;
}
