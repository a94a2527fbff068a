/*
 * Runs the load test of several desks on one queue and judges it. Executa starts one thread per
 * desk; each TMesaSimulada repeatedly launches the tavor_mesa program (issue, call, then release,
 * absent, or attend and finish) and records every run as a TComando timed from one shared start.
 * Once all threads have joined, the desks' records are merged: Conta tallies them, Posses rebuilds
 * when each desk held each ticket, and ConfereNumeros, ConfereBanco and ConfereMesas look for a
 * number issued or stored twice and for a ticket held by two desks at once. The retry count comes
 * from the program's log, read before and after the run.
 */
#include "TCargaMesas.h"

#include "data/untSQLConnection.h"
#include "platform/SysUtils.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <map>
#include <thread>
#include <vector>

namespace {

using TRelogio = std::chrono::steady_clock;

// One run of the program, its times in seconds from the start of the load.
struct TComando
{
    int Mesa = 0;
    QStringList Argumentos;
    // Stays -1 when the process did not end in time or did not exit normally, so such a run never
    // counts as a success.
    int Codigo = -1;
    QString Saida;
    QString Erros;
    // Seconds since the start of the whole load, the same origin for every desk, so times from
    // different desks can be compared.
    double Inicio = 0;
    double Fim = 0;
};

// A ticket in a desk's hands: from the end of its call to the start of the
// command that gives it up (finish, release, absent). Between those two
// moments no other desk may hold it.
struct TPosse
{
    int Mesa = 0;
    int Chave = 0;
    double Inicio = 0;
    // A ticket never given up before the run ended stays held to infinity, so it overlaps any
    // later holding by another desk.
    double Fim = std::numeric_limits<double>::infinity();
};

// Only this many failures are kept as text; Falhas still counts them all.
constexpr int LimiteExemplos = 10;

double Segundos(TRelogio::time_point p_Inicio)
{
    return std::chrono::duration<double>(TRelogio::now() - p_Inicio).count();
}

// One instance per desk, used by one thread only; the configuration is shared read-only, and the
// record is read only after the thread has joined.
class TMesaSimulada
{
public:
    // A securely seeded generator for each desk, so the threads do not share one random sequence.
    TMesaSimulada(const TConfiguracaoCarga& p_Configuracao, int p_Mesa, TRelogio::time_point p_Inicio)
        : FConfiguracao(p_Configuracao), FMesa(p_Mesa), FInicio(p_Inicio), FAleatorio(QRandomGenerator::securelySeeded())
    {
    }

    // Works the queue until the time is up (the command running then ends first).
    void Trabalha()
    {
        const QString terminal = FConfiguracao.Terminais[FMesa];
        // The configured duration as seconds in a double, to compare with Segundos.
        const double fim = std::chrono::duration<double>(FConfiguracao.Duracao).count();
        // Pulls the key number out of the "(chave N)" that emitir and chamar print.
        static const QRegularExpression chave("\\(chave (\\d+)\\)");
        // The time is checked only at the start of a round, so the last round runs to its end past
        // the duration.
        while (Segundos(FInicio) < fim) {
            QStringList emitir{"emitir", FConfiguracao.Sigla};
            // One issue in four is preferential.
            if (FAleatorio.bounded(4) == 0)
                emitir << "--preferencial";
            Roda(emitir);
            const TComando chamada = Roda({"chamar", terminal});
            const QRegularExpressionMatch achada = chave.match(chamada.Saida);
            // A failed call, or one whose output has no key (nothing waiting), goes straight to
            // the next round and its new issue.
            if (chamada.Codigo != 0 || !achada.hasMatch())
                continue;
            const QString senha = achada.captured(1);
            // Values 0 and 1 each take a quarter of the rounds; 2 and 3 fall to the default, so
            // half the called tickets are attended and finished.
            switch (FAleatorio.bounded(4)) {
            case 0: Roda({"liberar", senha}); break;
            case 1: Roda({"ausente", senha, terminal}); break;
            default:
                Roda({"atender", senha, terminal});
                Roda({"finalizar", senha});
            }
        }
    }

    const std::vector<TComando>& Registro() const { return FRegistro; }

private:
    // Runs the program once, synchronously, and returns and records its exit code, output and
    // error text with start and end times.
    TComando Roda(const QStringList& p_Argumentos)
    {
        TComando comando;
        comando.Mesa = FMesa;
        comando.Argumentos = p_Argumentos;
        comando.Inicio = Segundos(FInicio);
        QProcess processo;
        processo.setProcessEnvironment(FConfiguracao.Ambiente);
        processo.start(FConfiguracao.Programa, p_Argumentos);
        // After 120000 ms the process is killed and waited for, and the note stands first in
        // Erros; Codigo stays -1.
        if (!processo.waitForFinished(120000)) {
            processo.kill();
            processo.waitForFinished();
            comando.Erros = "did not end within 120 s: " + processo.errorString();
        } else if (processo.exitStatus() == QProcess::NormalExit) {
            comando.Codigo = processo.exitCode();
        }
        comando.Fim = Segundos(FInicio);
        // Output is read only after the process has ended, so it is the whole of it.
        comando.Saida = QString::fromUtf8(processo.readAllStandardOutput());
        comando.Erros += QString::fromUtf8(processo.readAllStandardError());
        FRegistro.push_back(comando);
        return comando;
    }

    const TConfiguracaoCarga& FConfiguracao;
    const int FMesa;
    const TRelogio::time_point FInicio;
    QRandomGenerator FAleatorio;
    std::vector<TComando> FRegistro;
};

// The lines the desks wrote to their log when they tried again.
std::pair<int, int> NovasTentativas(const QString& p_Programa)
{
    // The LOG folder beside the program, where the desks write their log files.
    const QDir log(QFileInfo(p_Programa).absoluteDir().filePath("LOG"));
    std::pair<int, int> contagem{0, 0};
    // Every Log_*.txt is counted in full, so Executa takes the difference between a count before
    // and one after the run.
    for (const QString& nome : log.entryList({"Log_*.txt"}, QDir::Files)) {
        QFile arquivo(log.filePath(nome));
        if (!arquivo.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& linha : arquivo.readAll().split('\n')) {
            if (!linha.contains("nova tentativa"))
                continue;
            // These texts match what TMesa::RegistraNovaTentativa writes: "tavor_mesa " followed
            // by the command and its message.
            if (linha.contains("tavor_mesa emitir"))
                ++contagem.first;
            else if (linha.contains("tavor_mesa chamar"))
                ++contagem.second;
        }
    }
    return contagem;
}

QString Descricao(const TComando& p_Comando, const TConfiguracaoCarga& p_Configuracao)
{
    // For example "Mesa 1: chamar Mesa 1: exit -1: did not end within 120 s: …".
    return p_Configuracao.Terminais[p_Comando.Mesa] + ": " + p_Comando.Argumentos.join(' ') + ": exit "
           + QString::number(p_Comando.Codigo) + ": " + p_Comando.Erros.trimmed();
}

// Counts each command by what it did; a failure is a command that did not
// succeed (other than a call with nothing waiting) or that wrote errors.
void Conta(const TComando& p_Comando, const TConfiguracaoCarga& p_Configuracao, TResultadoCarga& p_Resultado)
{
    ++p_Resultado.Comandos;
    const double duracao = p_Comando.Fim - p_Comando.Inicio;
    // A running mean: after durations 1 and 3 it is 1, then 1 + (3 − 1) / 2 = 2.
    p_Resultado.DuracaoMedia += (duracao - p_Resultado.DuracaoMedia) / p_Resultado.Comandos;
    p_Resultado.DuracaoMaxima = std::max(p_Resultado.DuracaoMaxima, duracao);
    // Never empty: every command Roda runs has its name first.
    const QString& nome = p_Comando.Argumentos.front();
    // Success needs exit code 0 and nothing on standard error; atender and the others not named
    // here count only in Comandos.
    if (p_Comando.Codigo == 0 && p_Comando.Erros.isEmpty()) {
        if (nome == "emitir")
            ++p_Resultado.Emissoes;
        else if (nome == "chamar")
            ++p_Resultado.Chamadas;
        else if (nome == "finalizar")
            ++p_Resultado.Finalizadas;
        else if (nome == "liberar")
            ++p_Resultado.Liberadas;
        else if (nome == "ausente")
            ++p_Resultado.Ausentes;
        return;
    }
    // Chamar's refusal for an empty queue: exit 1 and a single error line that begins with that
    // text; any further line of errors makes it a failure.
    if (nome == "chamar" && p_Comando.Codigo == 1 && p_Comando.Erros.startsWith("tavor_mesa: nenhuma senha aguardando")
        && p_Comando.Erros.count('\n') == 1) {
        ++p_Resultado.FilaVazia;
        return;
    }
    ++p_Resultado.Falhas;
    if (p_Resultado.ExemplosFalhas.size() < LimiteExemplos)
        p_Resultado.ExemplosFalhas << Descricao(p_Comando, p_Configuracao);
}

// Each desk's tickets from its call to the command that gave them up.
std::vector<TPosse> Posses(const std::vector<TComando>& p_Registro)
{
    // Records are scanned in their order, so a give-up always comes after the call it closes; one
    // desk's record at a time keeps another desk's commands from closing its holdings.
    static const QRegularExpression chave("\\(chave (\\d+)\\)");
    std::vector<TPosse> posses;
    // A key being held right now by this desk, mapped to its entry in posses.
    std::map<int, size_t> abertas; // key -> index in posses
    for (const TComando& comando : p_Registro) {
        const QString& nome = comando.Argumentos.front();
        // A successful call opens a holding from the moment the call ended.
        if (nome == "chamar" && comando.Codigo == 0) {
            const QRegularExpressionMatch achada = chave.match(comando.Saida);
            if (!achada.hasMatch())
                continue;
            const int numero = achada.captured(1).toInt();
            abertas[numero] = posses.size();
            posses.push_back({comando.Mesa, numero, comando.Fim});
        } else if (nome == "finalizar" || nome == "liberar" || nome == "ausente") {
            // finalizar, liberar and ausente all take the key as their first argument; atender is
            // not a give-up, so the holding runs on to finalizar.
            const auto aberta = abertas.find(comando.Argumentos[1].toInt());
            // A give-up of a key this desk has not called opens nothing and is skipped.
            if (aberta == abertas.end())
                continue;
            // The holding ends when the give-up command starts, so the window covers only the time
            // the desk surely had the ticket.
            posses[aberta->second].Fim = comando.Inicio;
            abertas.erase(aberta);
        }
    }
    return posses;
}

void ConfereNumeros(const std::vector<TComando>& p_Todos, const TConfiguracaoCarga& p_Configuracao,
                    TResultadoCarga& p_Resultado)
{
    // Takes the leading "SIGLA-NUMBER" of emitir's output, so "F-12" and "F-12 Preferencial" count
    // as the same number.
    static const QRegularExpression senha("^(\\S+-\\d+)");
    std::map<QString, int> emitidas; // ticket -> desk
    for (const TComando& comando : p_Todos) {
        if (comando.Argumentos.front() != "emitir" || comando.Codigo != 0)
            continue;
        const QString texto = senha.match(comando.Saida).captured(1);
        // emplace keeps the first desk's entry, so a repeat is reported against the desk that
        // issued the number first.
        const auto [anterior, nova] = emitidas.emplace(texto, comando.Mesa);
        if (!nova)
            p_Resultado.NumerosRepetidos << texto + " issued to " + p_Configuracao.Terminais[anterior->second]
                                                + " and to " + p_Configuracao.Terminais[comando.Mesa];
    }
}

// Connects as SYSDBA with p_Senha and looks for any date, type and number stored in more than one
// row of the whole table, not only this run's rows.
void ConfereBanco(const QString& p_Banco, const QString& p_Senha, TResultadoCarga& p_Resultado)
{
    TSQLConnection conexao;
    conexao.Params = {"Database=" + p_Banco, "User_Name=SYSDBA", "Password=" + p_Senha, "ServerCharSet=ISO8859_1"};
    const TResultado repetidas =
        conexao.Consulta("SELECT DATA_SENHA, SIGLA_SENHA, NUMERO_SENHA, COUNT(*) FROM ATEND_SENHA "
                         "GROUP BY DATA_SENHA, SIGLA_SENHA, NUMERO_SENHA HAVING COUNT(*) > 1");
    for (const auto& linha : repetidas.Linhas)
        p_Resultado.NumerosRepetidos << linha[1].toString().trimmed() + "-" + linha[2].toString() + " stored "
                                            + linha[3].toString() + " times on " + linha[0].toDate().toString(Qt::ISODate);
}

// Groups holdings by key and compares each pair from different desks; the pointers stay valid
// because p_Posses is not changed while this runs.
void ConfereMesas(const std::vector<TPosse>& p_Posses, const TConfiguracaoCarga& p_Configuracao,
                  TResultadoCarga& p_Resultado)
{
    std::map<int, std::vector<const TPosse*>> porChave;
    for (const TPosse& posse : p_Posses)
        porChave[posse.Chave].push_back(&posse);
    for (const auto& [chave, posses] : porChave)
        for (size_t i = 0; i < posses.size(); ++i)
            for (size_t j = i + 1; j < posses.size(); ++j) {
                const TPosse& a = *posses[i];
                const TPosse& b = *posses[j];
                // Two intervals overlap when each starts before the other ends; one ending exactly
                // as the other starts is not a clash, and pairs from the same desk are skipped.
                if (a.Mesa != b.Mesa && a.Inicio < b.Fim && b.Inicio < a.Fim)
                    p_Resultado.SenhasEmDuasMesas << QString("key %1 held by %2 from %3 s and by %4 from %5 s")
                                                         .arg(chave)
                                                         .arg(p_Configuracao.Terminais[a.Mesa])
                                                         .arg(a.Inicio, 0, 'f', 2)
                                                         .arg(p_Configuracao.Terminais[b.Mesa])
                                                         .arg(b.Inicio, 0, 'f', 2);
            }
}

} // namespace

// One ticket type with code 1 and the run's type letter, and for desk i a terminal with code i +
// 1, its name, desk number i + 1 and a link to type 1. QuotedStr doubles any apostrophe in a name.
// The 'PN' order is neither of the "SP" and "SN" that TMesa::RecusaChamada restricts.
QStringList TCargaMesas::Preparacao(const TConfiguracaoCarga& p_Configuracao)
{
    QStringList comandos{"INSERT INTO ATEND_TIPO (CODATEND_TIPO, TITULO, SIGLA) VALUES (1, 'Carga', "
                         + QuotedStr(p_Configuracao.Sigla) + ")"};
    for (int i = 0; i < p_Configuracao.Terminais.size(); ++i) {
        const QString codigo = QString::number(i + 1);
        comandos << "INSERT INTO ATEND_TERMINAL (CODATEND_TERM, NOME_TERM, ATENDIMENTO, NUMERO_MESA, LOCAL_ATEND) "
                    "VALUES (" + codigo + ", " + QuotedStr(p_Configuracao.Terminais[i]) + ", 'PN', '" + codigo
                        + "', 'Mesa')"
                 << "INSERT INTO ATEND_CONFIG_TERM (CODATEND_TERM, CODATEND_TIPO) VALUES (" + codigo + ", 1)";
    }
    return comandos;
}

// Overwrites the INI with CRLF lines, an empty server and p_Banco; LOG_ATIVO=S with today's date
// is what TMesa::RegistraNovaTentativa reads to decide whether to log. Returns false when the file
// cannot be opened, nothing is written or the flush fails.
bool TCargaMesas::EscreveConexao(const QString& p_Pasta, const QString& p_Banco)
{
    QFile ini(QDir(p_Pasta).filePath("TAVOR_CLIENTE.INI"));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QString texto = QString("[CLIENTE]\r\nSERVIDOR=\r\nBANCO=%1\r\n[GERAL]\r\nLOG_ATIVO=S\r\nDATA_LOG_ATIVO=%2\r\n")
                              .arg(p_Banco, QDate::currentDate().toString("dd/MM/yyyy"));
    return ini.write(texto.toUtf8()) > 0 && ini.flush();
}

TResultadoCarga TCargaMesas::Executa(const TConfiguracaoCarga& p_Configuracao, const QString& p_Banco,
                                     const QString& p_Senha)
{
    // Counted before the desks start, so log lines left by earlier runs drop out of the
    // difference.
    const std::pair<int, int> tentativasAntes = NovasTentativas(p_Configuracao.Programa);
    const TRelogio::time_point inicio = TRelogio::now();
    std::vector<std::unique_ptr<TMesaSimulada>> mesas;
    for (int i = 0; i < p_Configuracao.Terminais.size(); ++i)
        mesas.push_back(std::make_unique<TMesaSimulada>(p_Configuracao, i, inicio));
    {
        // Each std::jthread joins when this block ends, so every desk has finished before any
        // record is read.
        std::vector<std::jthread> linhas;
        for (auto& mesa : mesas)
            linhas.emplace_back([&mesa] { mesa->Trabalha(); });
    }
    TResultadoCarga resultado;
    // Measured after the join, so it includes the last commands running past the duration.
    resultado.Segundos = Segundos(inicio);
    std::vector<TComando> todos;
    std::vector<TPosse> posses;
    for (const auto& mesa : mesas) {
        todos.insert(todos.end(), mesa->Registro().begin(), mesa->Registro().end());
        // Holdings are rebuilt per desk and only then merged, because a key is given up by the
        // desk that called it.
        const std::vector<TPosse> daMesa = Posses(mesa->Registro());
        posses.insert(posses.end(), daMesa.begin(), daMesa.end());
    }
    for (const TComando& comando : todos)
        Conta(comando, p_Configuracao, resultado);
    const std::pair<int, int> tentativasDepois = NovasTentativas(p_Configuracao.Programa);
    resultado.NovasTentativasEmissao = tentativasDepois.first - tentativasAntes.first;
    resultado.NovasTentativasChamada = tentativasDepois.second - tentativasAntes.second;
    ConfereNumeros(todos, p_Configuracao, resultado);
    // The database is read only after every desk process has ended.
    ConfereBanco(p_Banco, p_Senha, resultado);
    ConfereMesas(posses, p_Configuracao, resultado);
    return resultado;
}

// Builds the report text; QString::arg fills the lowest-numbered placeholder left, so the 15th and
// 16th calls fill %15 and %16 although they stand earlier in the text.
QString TResultadoCarga::Relatorio() const
{
    QString texto =
        QString("%1 commands in %2 s (%3 a second; one command %15 s on average, %16 s at most)\n"
                "issued %4 (tried again %5 times), called %6 (next ticket tried %7 times), nothing waiting %8\n"
                "finished %9, released %10, absent %11\n"
                "failures %12, numbers issued twice %13, tickets held by two desks %14\n")
            .arg(Comandos)
            .arg(Segundos, 0, 'f', 1)
            .arg(Segundos > 0 ? Comandos / Segundos : 0, 0, 'f', 1)
            .arg(Emissoes)
            .arg(NovasTentativasEmissao)
            .arg(Chamadas)
            .arg(NovasTentativasChamada)
            .arg(FilaVazia)
            .arg(Finalizadas)
            .arg(Liberadas)
            .arg(Ausentes)
            .arg(Falhas)
            .arg(NumerosRepetidos.size())
            .arg(SenhasEmDuasMesas.size())
            .arg(DuracaoMedia, 0, 'f', 2)
            .arg(DuracaoMaxima, 0, 'f', 2);
    // Then the kept failures, the repeated numbers and the double holdings, one per line indented
    // two spaces.
    for (const QStringList* lista : {&ExemplosFalhas, &NumerosRepetidos, &SenhasEmDuasMesas})
        for (const QString& linha : *lista)
            texto += "  " + linha + "\n";
    return texto;
}
