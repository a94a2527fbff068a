// Many displays on one server, as offices run them.
//
// Starts a private Firebird server of its own (scripts/servidor_firebird.sh),
// one office database with the call event's trigger (db/schema.sql, the demo
// office), and for each N asked for, N real displays (build/bin's
// tavor_monitor_senha, offscreen), each in a data folder of its own; this
// program is the desk, committing one call at a time on its own attachment.
// Each display appends the moment it shows a ticket to a file
// (TAVOR_MARCA_PASSOS), in microseconds; a call's delay runs from the return
// of the desk's commit to that moment, for every display.
//
// For each N it reports the commit-to-screen median, p95 and max over all
// displays and calls, the calls a display never showed, the idle displays' CPU
// before and after the calls, the server's CPU (with no display, idle with
// the displays, while calling) and the attachments per display. Then the
// heartbeat's cost on the server, in rounds: the server alone, then 30
// heartbeats beating every 2 s, started apart; the server's CPU per beat
// beyond its own, and what a beat a minute from each of 30 displays costs.
//
// Usage: bench_paineis [--telas 1,10,30] [--chamadas 20] [--ocioso 30] [--sinais 30] [--rodadas 5]
//                      [--escrita-forcada sim|nao] [--sinais-juntos sim|nao] [--partes sim|nao]
#include "data/untSQLConnection.h"
#include "data/untSinalPainel.h"
#include "platform/RaizFirebird.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr int PrimeiraSenha = 1000;

struct TOpcoes
{
    std::vector<int> Telas{1, 10, 30};
    int Chamadas = 20;
    int OciosoSegundos = 30;
    int SinaisSegundos = 30;
    int SinaisRodadas = 5;
    bool EscritaForcada = true;
    bool SinaisJuntos = false;
    bool Partes = false;
};

qint64 AgoraUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// User and system CPU seconds a process has spent (0 when it is gone).
double CpuSegundos(qint64 p_Pid)
{
    QFile stat(QString("/proc/%1/stat").arg(p_Pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // Fields after the command's closing parenthesis; utime and stime are the 14th and 15th.
    const QList<QByteArray> campos = stat.readAll().split(')').last().trimmed().split(' ');
    if (campos.size() < 13)
        return 0;
    return double(campos[11].toLongLong() + campos[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

double Percentil(std::vector<double> p_Valores, double p_Fracao)
{
    if (p_Valores.empty())
        return 0;
    std::sort(p_Valores.begin(), p_Valores.end());
    const size_t i = size_t(std::ceil(p_Fracao * double(p_Valores.size())));
    return p_Valores[std::clamp<size_t>(i, 1, p_Valores.size()) - 1];
}

QString Executa(const QString& p_Programa, const QStringList& p_Argumentos, const QString& p_Entrada = QString())
{
    QProcess processo;
    processo.setProcessChannelMode(QProcess::MergedChannels);
    processo.start(p_Programa, p_Argumentos);
    processo.write(p_Entrada.toUtf8());
    processo.closeWriteChannel();
    processo.waitForFinished(-1);
    if (processo.exitStatus() != QProcess::NormalExit || processo.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(p_Programa), processo.readAll().constData());
    return QString::fromUtf8(processo.readAll());
}

// The private server, stopped and removed at the end.
class TServidor
{
public:
    TServidor()
    {
        Executa(Script(), {"iniciar", FPasta.path() + "/servidor"});
        QFile ambiente(FPasta.path() + "/servidor/ambiente");
        ambiente.open(QIODevice::ReadOnly);
        for (const QByteArray& linha : ambiente.readAll().split('\n')) {
            if (linha.startsWith("TAVOR_TESTE_SERVIDOR="))
                Endereco = QString::fromUtf8(linha.mid(21));
            else if (linha.startsWith("TAVOR_TESTE_SENHA_SERVIDOR="))
                Senha = QString::fromUtf8(linha.mid(27));
        }
        QFile pid(FPasta.path() + "/servidor/firebird.pid");
        pid.open(QIODevice::ReadOnly);
        Pid = pid.readAll().trimmed().toLongLong();
        Arquivo = FPasta.path() + "/servidor/bancos/ESCRITORIO.FDB";
    }
    ~TServidor() { Executa(Script(), {"remover", FPasta.path() + "/servidor"}); }

    QString Local() const { return Endereco + ":" + Arquivo; }
    QStringList Parametros() const
    {
        return {"Database=" + Local(), "User_Name=SYSDBA", "Password=" + Senha, "ServerCharSet=ISO8859_1"};
    }
    QString Pasta() const { return FPasta.path(); }

    QString Endereco; // 127.0.0.1/PORT
    QString Senha;
    QString Arquivo;
    qint64 Pid = 0;

private:
    static QString Script() { return QString(TAVOR_DIR_FONTE) + "/scripts/servidor_firebird.sh"; }
    QTemporaryDir FPasta;
};

// The office database: schema with the trigger, the demo office, one second
// per ticket on screen, and the waiting tickets the desk will call.
void CriaBanco(const TServidor& p_Servidor, int p_Senhas)
{
    Executa("isql-fb", {"-q", "-ch", "UTF8"},
            "CREATE DATABASE '" + p_Servidor.Local() + "' USER 'SYSDBA' PASSWORD '" + p_Servidor.Senha
                + "' PAGE_SIZE 8192 DEFAULT CHARACTER SET ISO8859_1;\n");
    for (const char* script : {"schema.sql", "demo.sql"})
        Executa("isql-fb", {"-q", "-ch", "UTF8", "-user", "SYSDBA", "-password", p_Servidor.Senha, "-bail", "-i",
                            QString(TAVOR_DIR_FONTE) + "/db/" + script, p_Servidor.Local()});
    QStringList comandos{"UPDATE PARAMETRO_ROZERERO SET TEMPOSENHA = 1", "DELETE FROM ATEND_SENHA"};
    for (int i = 0; i < p_Senhas; ++i)
        comandos << QString("INSERT INTO ATEND_SENHA (CODATEND_SENHA, DATA_SENHA, HORA_SENHA, SIGLA_SENHA, "
                            "NUMERO_SENHA, PREFERENCIAL, STATUS) VALUES (%1, CURRENT_DATE, CURRENT_TIME, 'B', %2, 1, "
                            "'A')")
                        .arg(PrimeiraSenha + i)
                        .arg(i + 1);
    TSQLConnection conexao;
    conexao.Params = p_Servidor.Parametros();
    conexao.ExecutaEmTransacao(comandos);
}

// One display, installed in a folder of its own as on a workstation.
class TTela
{
public:
    TTela(const QString& p_Pasta, const TServidor& p_Servidor) : FPasta(p_Pasta)
    {
        const QString bin = QCoreApplication::applicationDirPath();
        QDir().mkpath(FPasta + "/privada");
        QFile::setPermissions(FPasta + "/privada", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // A hard link keeps the program's own folder this one (a symbolic link would not).
        if (::link(QFile::encodeName(bin + "/tavor_monitor_senha"), QFile::encodeName(FPasta + "/tavor_monitor_senha")) != 0)
            QFile::copy(bin + "/tavor_monitor_senha", FPasta + "/tavor_monitor_senha");
        QFile::link(bin + "/firebird", FPasta + "/firebird");
        Escreve("TAVOR_CLIENTE.INI", "[CLIENTE]\r\nSERVIDOR=" + p_Servidor.Endereco + "\r\nBANCO=" + p_Servidor.Arquivo
                                         + "\r\nSENHA=" + p_Servidor.Senha + "\r\n");
        Escreve("ROZERERO.ini", "[MONITOR]\r\nMENSAGEM_RODAPE=\r\n");
    }
    ~TTela() { Encerra(); }

    void Inicia()
    {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.remove("FIREBIRD");
        ambiente.insert("QT_QPA_PLATFORM", "offscreen");
        ambiente.insert("TAVOR_MARCA_PASSOS", Passos());
        ambiente.insert("XDG_RUNTIME_DIR", FPasta + "/privada");
        ambiente.insert("TMPDIR", FPasta + "/privada");
        FProcesso.setProcessEnvironment(ambiente);
        FProcesso.setWorkingDirectory(FPasta);
        FProcesso.setStandardOutputFile(FPasta + "/saida.txt");
        FProcesso.setStandardErrorFile(FPasta + "/saida.txt", QIODevice::Append);
        FProcesso.start(FPasta + "/tavor_monitor_senha", {});
        if (!FProcesso.waitForStarted(30000))
            qFatal("A display did not start in %s", qPrintable(FPasta));
    }
    void Encerra()
    {
        if (FProcesso.state() == QProcess::NotRunning)
            return;
        FProcesso.terminate();
        if (!FProcesso.waitForFinished(20000))
            FProcesso.kill();
        FProcesso.waitForFinished(5000);
    }
    qint64 Pid() const { return FProcesso.processId(); }
    // The first moment each ticket was shown, in microseconds.
    std::map<QString, qint64> Exibidas() const
    {
        std::map<QString, qint64> vistas;
        QFile arquivo(Passos());
        if (arquivo.open(QIODevice::ReadOnly))
            for (const QByteArray& linha : arquivo.readAll().split('\n'))
                if (const QList<QByteArray> partes = linha.split(' '); partes.size() == 2)
                    vistas.emplace(QString::fromUtf8(partes[1]), partes[0].toLongLong());
        return vistas;
    }

private:
    QString Passos() const { return FPasta + "/passos.txt"; }
    void Escreve(const QString& p_Nome, const QString& p_Texto)
    {
        QFile arquivo(FPasta + "/" + p_Nome);
        arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate);
        arquivo.write(p_Texto.toUtf8());
    }

    QString FPasta;
    QProcess FProcesso;
};

qint64 Conta(TSQLConnection& p_Conexao, const QString& p_SQL)
{
    const TResultado r = p_Conexao.Consulta(p_SQL);
    return r.Linhas.empty() ? 0 : r.Linhas.front().front().toLongLong();
}

// CPU seconds of the server and of each display over p_Segundos.
struct TCpu
{
    double Servidor = 0;
    std::vector<double> Telas;
};

TCpu MedeCpu(const TServidor& p_Servidor, const std::vector<std::unique_ptr<TTela>>& p_Telas, int p_Segundos)
{
    TCpu antes{CpuSegundos(p_Servidor.Pid), {}};
    for (const auto& tela : p_Telas)
        antes.Telas.push_back(CpuSegundos(tela->Pid()));
    std::this_thread::sleep_for(std::chrono::seconds(p_Segundos));
    TCpu gasto{CpuSegundos(p_Servidor.Pid) - antes.Servidor, {}};
    for (size_t i = 0; i < p_Telas.size(); ++i)
        gasto.Telas.push_back(CpuSegundos(p_Telas[i]->Pid()) - antes.Telas[i]);
    return gasto;
}

// Percent of one core.
double Nucleo(double p_CpuSegundos, double p_Segundos)
{
    return p_Segundos > 0 ? 100.0 * p_CpuSegundos / p_Segundos : 0;
}

void ImprimeOcioso(const char* p_Quando, const TCpu& p_Cpu, int p_Segundos, double p_ServidorSemTelas)
{
    const auto [menor, maior] = std::minmax_element(p_Cpu.Telas.begin(), p_Cpu.Telas.end());
    double soma = 0;
    for (double cpu : p_Cpu.Telas)
        soma += cpu;
    const double n = double(p_Cpu.Telas.size());
    std::printf("  idle %-13s display CPU mean %.3f %% of a core (min %.3f, max %.3f); server %.3f %% of a core, "
                "%.4f %% per display beyond the server alone\n",
                p_Quando, Nucleo(soma / n, p_Segundos), Nucleo(*menor, p_Segundos), Nucleo(*maior, p_Segundos),
                Nucleo(p_Cpu.Servidor, p_Segundos),
                std::max(0.0, Nucleo(p_Cpu.Servidor, p_Segundos) - p_ServidorSemTelas) / n);
}

void MedeTelas(const TServidor& p_Servidor, TSQLConnection& p_Mesa, const TOpcoes& p_Opcoes, int p_N,
               double p_ServidorSemTelas)
{
    p_Mesa.ExecutaEmTransacao({"DELETE FROM ATEND_PAINEL",
                               "UPDATE ATEND_SENHA SET STATUS = 'A', CODATEND_TERM = NULL, HORA_ATEND = NULL"});
    QTemporaryDir pasta;
    std::vector<std::unique_ptr<TTela>> telas;
    for (int i = 0; i < p_N; ++i) {
        telas.push_back(std::make_unique<TTela>(pasta.filePath(QString("tela%1").arg(i + 1)), p_Servidor));
        telas.back()->Inicia();
    }
    // Ready: every display has beaten (it has its data) and listens (three attachments).
    QElapsedTimer partida;
    partida.start();
    while (Conta(p_Mesa, "SELECT COUNT(*) FROM ATEND_PAINEL") < p_N
           || Conta(p_Mesa, "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                            "AND MON$SYSTEM_FLAG = 0")
                  < 3 * p_N) {
        if (partida.elapsed() > 300000)
            qFatal("The displays did not all start in 5 minutes");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    std::printf("N = %d: all displays up in %.1f s\n", p_N, double(partida.elapsed()) / 1000.0);
    std::this_thread::sleep_for(5s); // the first queries and the call event's first answer
    ImprimeOcioso("before calls", MedeCpu(p_Servidor, telas, p_Opcoes.OciosoSegundos), p_Opcoes.OciosoSegundos,
                  p_ServidorSemTelas);

    // The calls: one at a time, each finished 1.5 s later.
    std::vector<std::pair<QString, qint64>> commits;
    QElapsedTimer chamando;
    chamando.start();
    const double servidorAntes = CpuSegundos(p_Servidor.Pid);
    for (int i = 0; i < p_Opcoes.Chamadas; ++i) {
        const int chave = PrimeiraSenha + i;
        p_Mesa.ExecutaEmTransacao({QString("UPDATE ATEND_SENHA SET CODATEND_TERM = 1, HORA_ATEND = CURRENT_TIME "
                                           "WHERE CODATEND_SENHA = %1")
                                       .arg(chave)});
        commits.emplace_back(QString("B-%1").arg(i + 1), AgoraUs());
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        p_Mesa.ExecutaEmTransacao({QString("UPDATE ATEND_SENHA SET STATUS = 'F' WHERE CODATEND_SENHA = %1").arg(chave)});
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    const double servidorChamando = CpuSegundos(p_Servidor.Pid) - servidorAntes;
    const double segundosChamando = double(chamando.elapsed()) / 1000.0;

    std::vector<double> atrasos;
    int perdidas = 0;
    for (const auto& tela : telas) {
        const std::map<QString, qint64> vistas = tela->Exibidas();
        for (const auto& [senha, commit] : commits) {
            const auto vista = vistas.find(senha);
            if (vista == vistas.end())
                ++perdidas;
            else
                atrasos.push_back(double(vista->second - commit) / 1000.0);
        }
    }
    std::printf("  commit to screen over %zu shows: median %.1f ms, p95 %.1f ms, max %.1f ms; not shown: %d of %zu\n",
                atrasos.size(), Percentil(atrasos, 0.5), Percentil(atrasos, 0.95), Percentil(atrasos, 1.0), perdidas,
                commits.size() * telas.size());
    std::printf("  calling (%.0f s): server %.3f %% of a core, %.4f %% per display\n", segundosChamando,
                Nucleo(servidorChamando, segundosChamando), Nucleo(servidorChamando, segundosChamando) / p_N);

    std::this_thread::sleep_for(3s);
    ImprimeOcioso("after calls", MedeCpu(p_Servidor, telas, p_Opcoes.OciosoSegundos), p_Opcoes.OciosoSegundos,
                  p_ServidorSemTelas);
    const qint64 anexos = Conta(p_Mesa, "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                                        "CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0");
    std::printf("  attachments per display: %.2f\n", double(anexos) / p_N);
    std::fflush(stdout);
    for (auto& tela : telas)
        tela->Encerra();
}

// The heartbeats of 30 screens, each beating every 2 s (thirty times their
// real rate, so that the cost stands out of the server's own): the server's
// CPU per beat, and what 30 screens beating once a minute cost it. Each round
// measures the server alone just before its beats, over as long a time, and
// takes that off: a server that still cleans up after the displays' runs
// (or one that idles more or less than at its start) does not count as beats.
void MedeSinais(const TServidor& p_Servidor, const TOpcoes& p_Opcoes)
{
    constexpr int Telas = 30;
    {
        TSQLConnection conexao;
        conexao.Params = p_Servidor.Parametros();
        std::printf("heartbeat: forced writes %s\n",
                    Conta(conexao, "SELECT MON$FORCED_WRITES FROM MON$DATABASE") ? "on" : "off");
    }
    std::vector<double> custos;
    for (int rodada = 1; rodada <= p_Opcoes.SinaisRodadas; ++rodada) {
        std::this_thread::sleep_for(2s); // the last round's attachments gone
        const double ocioso = CpuSegundos(p_Servidor.Pid);
        QElapsedTimer tempoOcioso;
        tempoOcioso.start();
        std::this_thread::sleep_for(std::chrono::seconds(p_Opcoes.SinaisSegundos));
        const double semTelas = Nucleo(CpuSegundos(p_Servidor.Pid) - ocioso, double(tempoOcioso.elapsed()) / 1000.0);

        std::vector<std::unique_ptr<TSinalPainel>> sinais;
        for (int i = 0; i < Telas; ++i) {
            const QString nome = QString("Bancada %1").arg(i + 1);
            sinais.push_back(std::make_unique<TSinalPainel>(
                p_Servidor.Parametros(),
                TIdentidadePainel{nome, "bancada", "/bancada/" + nome + "/", "00-00-00-00-00-00 : bancada",
                                  "0.0.0.0", QSize(1920, 1080)},
                TTemposSinalPainel{2s, 5s}));
            sinais.back()->Inicia();
            // Displays start at their own moments: their beats come one at a
            // time, not thirty at once contending for the same pages.
            if (!p_Opcoes.SinaisJuntos)
                std::this_thread::sleep_for(2000ms / Telas);
        }
        std::this_thread::sleep_for(3s); // every screen attached and has its row
        quint64 antesSinais = 0;
        for (const auto& sinal : sinais)
            antesSinais += sinal->Sinais();
        const double antes = CpuSegundos(p_Servidor.Pid);
        QElapsedTimer tempo;
        tempo.start();
        std::this_thread::sleep_for(std::chrono::seconds(p_Opcoes.SinaisSegundos));
        const double segundos = double(tempo.elapsed()) / 1000.0;
        const double gasto = CpuSegundos(p_Servidor.Pid) - antes;
        quint64 batidas = 0;
        for (const auto& sinal : sinais)
            batidas += sinal->Sinais();
        batidas -= antesSinais;
        sinais.clear();
        const double cpu = std::max(0.0, gasto - semTelas / 100.0 * segundos);
        const double porSinal = batidas ? cpu / double(batidas) : 0;
        custos.push_back(porSinal);
        std::printf("heartbeat round %d: server alone %.3f %% of a core; %llu beats of %d screens in %.0f s, server "
                    "%.2f s CPU (%.2f s beyond alone), %.3f ms CPU per beat; %d screens beating once a minute: "
                    "%.4f %% of a core\n",
                    rodada, semTelas, static_cast<unsigned long long>(batidas), Telas, segundos, gasto, cpu,
                    porSinal * 1000.0, Telas, 100.0 * porSinal * Telas / 60.0);
        std::fflush(stdout);
    }
    std::sort(custos.begin(), custos.end());
    const double mediana = custos[custos.size() / 2];
    std::printf("heartbeat: median of %zu rounds %.3f ms CPU per beat (%.3f to %.3f); 30 displays once a minute: "
                "%.4f %% of a core\n",
                custos.size(), mediana * 1000.0, custos.front() * 1000.0, custos.back() * 1000.0,
                100.0 * mediana * Telas / 60.0);
}

// What the parts of a beat cost the server: on 30 attachments in turn, one
// every 1/30 of 2 s (as the beats of displays started apart), an empty write
// transaction, then the beat's procedure in one, then a plain UPDATE of the
// row in one; each against the server alone just before.
void MedePartes(const TServidor& p_Servidor, const TOpcoes& p_Opcoes)
{
    constexpr int Telas = 30;
    const QString batida = "EXECUTE PROCEDURE SP_SINAL_PAINEL(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    // The same row written by a plain UPDATE, for comparison with the procedure.
    const QString atualiza = "UPDATE ATEND_PAINEL SET NOME_PAINEL = ?, ESTADO = ?, ULTIMO_SINAL = CURRENT_TIMESTAMP "
                             "WHERE HOST_PAINEL = ? AND PASTA_PAINEL = ?";
    for (const int parte : {0, 1, 2}) {
        std::vector<std::unique_ptr<TSQLConnection>> conexoes;
        for (int i = 0; i < Telas; ++i) {
            conexoes.push_back(std::make_unique<TSQLConnection>());
            conexoes.back()->Params = p_Servidor.Parametros();
            conexoes.back()->Open();
        }
        std::this_thread::sleep_for(2s);
        const double ocioso = CpuSegundos(p_Servidor.Pid);
        std::this_thread::sleep_for(std::chrono::seconds(p_Opcoes.SinaisSegundos));
        const double semTelas = CpuSegundos(p_Servidor.Pid) - ocioso;
        const double antes = CpuSegundos(p_Servidor.Pid);
        const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(p_Opcoes.SinaisSegundos);
        int feitas = 0;
        for (auto proxima = std::chrono::steady_clock::now(); proxima < fim; proxima += 2000ms / Telas) {
            std::this_thread::sleep_until(proxima);
            const int i = feitas++ % Telas;
            const QString nome = QString("Bancada %1").arg(i + 1);
            TTransacaoEscrita transacao(*conexoes[size_t(i)]);
            if (parte == 1)
                transacao.ExecutaPreparado(batida, {"bancada", "/bancada/" + nome + "/", nome, "bancada", "0.0.0.0",
                                                    1000, "EXIBINDO", QVariant(), QVariant(), 1920, 1080});
            else if (parte == 2)
                transacao.ExecutaPreparado(atualiza, {nome, "EXIBINDO", "bancada", "/bancada/" + nome + "/"});
            transacao.Confirma();
        }
        const double cpu = std::max(0.0, CpuSegundos(p_Servidor.Pid) - antes - semTelas);
        std::printf("part %s: %d in %d s, server %.3f ms CPU each beyond alone (alone %.2f s)\n",
                    parte == 0 ? "empty write transaction"
                    : parte == 1 ? "transaction with the beat's procedure"
                                 : "transaction with a plain UPDATE of the row",
                    feitas,
                    p_Opcoes.SinaisSegundos, 1000.0 * cpu / feitas, semTelas);
        std::fflush(stdout);
    }
}

std::optional<TOpcoes> LeOpcoes(const QStringList& p_Argumentos)
{
    TOpcoes opcoes;
    for (qsizetype i = 1; i < p_Argumentos.size(); i += 2) {
        const QString nome = p_Argumentos[i];
        const QString valor = p_Argumentos.value(i + 1);
        bool ok = !valor.isEmpty();
        if (nome == "--telas") {
            opcoes.Telas.clear();
            for (const QString& n : valor.split(','))
                opcoes.Telas.push_back(n.toInt(&ok));
        } else if (nome == "--chamadas") {
            opcoes.Chamadas = valor.toInt(&ok);
        } else if (nome == "--ocioso") {
            opcoes.OciosoSegundos = valor.toInt(&ok);
        } else if (nome == "--sinais") {
            opcoes.SinaisSegundos = valor.toInt(&ok);
        } else if (nome == "--rodadas") {
            opcoes.SinaisRodadas = valor.toInt(&ok);
            ok = ok && opcoes.SinaisRodadas > 0;
        } else if (nome == "--escrita-forcada") {
            ok = valor == "sim" || valor == "nao";
            opcoes.EscritaForcada = valor == "sim";
        } else if (nome == "--sinais-juntos") {
            ok = valor == "sim" || valor == "nao";
            opcoes.SinaisJuntos = valor == "sim";
        } else if (nome == "--partes") {
            ok = valor == "sim" || valor == "nao";
            opcoes.Partes = valor == "sim";
        } else {
            ok = false;
        }
        if (!ok)
            return std::nullopt;
    }
    return opcoes;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication aplicacao(argc, argv);
    const std::optional<TOpcoes> opcoes = LeOpcoes(aplicacao.arguments());
    if (!opcoes) {
        std::fprintf(stderr,
                     "Usage: bench_paineis [--telas 1,10,30] [--chamadas 20] [--ocioso 30] [--sinais 30] [--rodadas 5]\n"
                     "                     [--escrita-forcada sim|nao] [--sinais-juntos sim|nao] [--partes sim|nao]\n"
                     "  --telas     how many displays, one run each (default 1,10,30; 0: none, the heartbeat only)\n"
                     "  --chamadas  calls per run (default 20)\n"
                     "  --ocioso    seconds of idle CPU measured before and after the calls (default 30)\n"
                     "  --sinais    seconds of the server alone, then of 30 heartbeats every 2 s, per round (default 30)\n"
                     "  --rodadas   heartbeat rounds (default 5)\n"
                     "  --escrita-forcada  the database's forced writes (default sim, as a new database has them)\n"
                     "  --sinais-juntos    the 30 heartbeats all started at once, beating together (default nao:\n"
                     "                     started 1/30 of the period apart, as displays started at their own moments)\n"
                     "  --partes    then what an empty write transaction and one with the beat cost (default nao)\n");
        return 2;
    }
    PreparaRaizFirebird(QCoreApplication::applicationDirPath());
    TServidor servidor;
    CriaBanco(servidor, opcoes->Chamadas);
    std::printf("private Firebird server on %s (pid %lld)\n", qPrintable(servidor.Endereco),
                static_cast<long long>(servidor.Pid));
    const double antes = CpuSegundos(servidor.Pid);
    std::this_thread::sleep_for(std::chrono::seconds(opcoes->OciosoSegundos));
    const double semTelas = Nucleo(CpuSegundos(servidor.Pid) - antes, opcoes->OciosoSegundos);
    std::printf("server alone: %.4f %% of a core\n", semTelas);
    std::fflush(stdout);
    {
        TSQLConnection mesa;
        mesa.Params = servidor.Parametros();
        for (const int n : opcoes->Telas)
            if (n > 0)
                MedeTelas(servidor, mesa, *opcoes, n, semTelas);
    }
    if (!opcoes->EscritaForcada)
        Executa("gfix", {"-write", "async", "-user", "SYSDBA", "-password", servidor.Senha, servidor.Local()});
    MedeSinais(servidor, *opcoes);
    if (opcoes->Partes)
        MedePartes(servidor, *opcoes);
    return 0;
}
