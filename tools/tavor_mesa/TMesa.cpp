/*
 * The tavor_mesa command line: each run carries out one command on the ticket queue through
 * TDMServer and returns an exit code (0 done, 1 failed, 2 wrong usage). Executa first lets
 * TrataAjuda answer help and unknown commands, then finds the method and its allowed argument
 * count in a table and calls it, turning a thrown std::exception into a failure. Results are
 * written to FSaida; every error goes through Falha to FErros. Emitir and Chamar retry writes lost
 * to other desks up to 30 times with a TRecuo wait between rounds, logging each retry through
 * RegistraNovaTentativa.
 */
#include "TMesa.h"
#include "TRecuo.h"

#include "data/ufrmDMServer.h"
#include "data/untInfoConexao.h"
#include "diagnostics/untLog.h"
#include "platform/Sistema.h"
#include "platform/SysUtils.h"

#include <algorithm>

namespace {

// The commands TrataAjuda accepts, each with its usage line first and its description after; each
// key here must also be in Executa's table.
const QMap<QString, QString> AjudaComandos = {
    {"emitir", "emitir SIGLA [--preferencial]\n  Emite para hoje uma senha nova desse tipo; mostra a senha e a sua chave."},
    {"listar", "listar TERMINAL\n  As senhas que o terminal pode chamar, na ordem em que as chama: chave,\n"
               "  senha, preferencial, tempo de espera."},
    {"chamar", "chamar TERMINAL [CHAVE]\n  Chama no terminal a primeira senha da lista (a seguinte, quando outra mesa\n"
               "  a chamou antes), ou a senha dada, para que o painel a mostre."},
    {"atender", "atender CHAVE TERMINAL\n  O cliente chegou: a senha está em atendimento."},
    {"finalizar", "finalizar CHAVE\n  O atendimento terminou."},
    {"ausente", "ausente CHAVE TERMINAL\n  O cliente não compareceu."},
    {"liberar", "liberar CHAVE\n  Devolve a senha à fila."},
    {"excluir", "excluir CHAVE\n  Exclui a senha."},
    {"status", "status CHAVE\n  Mostra a letra da situação da senha."},
    {"ultima", "ultima TERMINAL\n  A última senha chamada hoje nesse terminal."},
};

// How often a desk tries again a write that lost to other desks.
constexpr int TentativasNaDisputa = 30;

} // namespace

// Keeps references only: the server and both streams must outlive the object.
TMesa::TMesa(TDMServer& p_Servidor, QTextStream& p_Saida, QTextStream& p_Erros)
    : FServidor(p_Servidor), FSaida(p_Saida), FErros(p_Erros)
{
}

// QMap iterates in key order, so commands are listed alphabetically, each by its usage line only.
QString TMesa::Ajuda()
{
    QString texto = "tavor_mesa: as mesas de atendimento na fila de senhas.\n\nUso: tavor_mesa COMANDO ARGUMENTOS\n"
                    "     tavor_mesa COMANDO --help\n\nComandos:\n";
    for (const QString& ajuda : AjudaComandos)
        texto += "  " + ajuda.section('\n', 0, 0) + "\n";
    // The screens' command (TPaineis) is one of the tool's as well.
    texto += "  paineis [--sem-sinal-apos SEGUNDOS | --esquecer NOME]\n";
    return texto + "\nO banco de dados é o indicado no TAVOR_CLIENTE.INI ao lado do programa, ou na\n"
                   "pasta de dados que a instalação indica (TAVOR_INSTALACAO.INI ao lado dele).\n";
}

// Flushes at once, so the message is out even when the process ends right after; returning 1 lets
// a caller write return Falha(…).
int TMesa::Falha(const QString& p_Mensagem)
{
    FErros << "tavor_mesa: " << p_Mensagem << "\n";
    FErros.flush();
    return 1;
}

// Reads the log switch from the INI beside the executable on each call and decides with
// CalculaLogAtivo, using the switch, its date and today. The "tavor_mesa " prefix is what the load
// test's log count looks for.
void TMesa::RegistraNovaTentativa(const QString& p_Texto)
{
    const QString arquivo = PastaDoExecutavel() + "TAVOR_CLIENTE.INI";
    const QString logAtivo =
        TInfoConexao::CalculaLogAtivo(LeIni(arquivo, "GERAL", "LOG_ATIVO", "N"),
                                      LeIni(arquivo, "GERAL", "DATA_LOG_ATIVO", "0"), TSistema::Instancia().Agora().date());
    // A failure to write the log line is swallowed, so the retry goes on.
    try {
        GravaLog("tavor_mesa " + p_Texto, logAtivo);
    } catch (const Exception&) {
        // A diagnostic line that cannot be written does not stop the desk.
    }
}

// No arguments prints the help with code 2; --help or -h first prints it with 0; an unknown
// command prints an error and the help with 2; --help anywhere after a known command prints that
// command's usage with 0. Returns false only when the command should run.
bool TMesa::TrataAjuda(const QStringList& p_Argumentos, QTextStream& p_Saida, QTextStream& p_Erros, int& p_Codigo)
{
    if (p_Argumentos.isEmpty() || p_Argumentos.front() == "--help" || p_Argumentos.front() == "-h") {
        p_Saida << Ajuda();
        p_Codigo = p_Argumentos.isEmpty() ? 2 : 0;
        return true;
    }
    const QString comando = p_Argumentos.front();
    if (!AjudaComandos.contains(comando)) {
        p_Erros << "tavor_mesa: comando desconhecido '" << comando << "'\n\n" << Ajuda();
        p_Codigo = 2;
        return true;
    }
    // Matches a whole argument, as in "chamar Mesa1 --help".
    if (p_Argumentos.mid(1).contains("--help")) {
        p_Saida << AjudaComandos.value(comando) << "\n";
        p_Codigo = 0;
        return true;
    }
    return false;
}

int TMesa::Executa(const QStringList& p_Argumentos)
{
    int codigo = 0;
    if (TrataAjuda(p_Argumentos, FSaida, FErros, codigo))
        return codigo;
    const QString comando = p_Argumentos.front();
    const QStringList args = p_Argumentos.mid(1);
    using TComando = int (TMesa::*)(const QStringList&);
    // Each command's method and its least and greatest argument count, for example chamar with 1
    // to 2.
    const QMap<QString, std::pair<TComando, std::pair<int, int>>> comandos = {
        {"emitir", {&TMesa::Emitir, {1, 2}}},    {"listar", {&TMesa::Listar, {1, 1}}},
        {"chamar", {&TMesa::Chamar, {1, 2}}},    {"atender", {&TMesa::Atender, {2, 2}}},
        {"finalizar", {&TMesa::Finalizar, {1, 1}}}, {"ausente", {&TMesa::Ausente, {2, 2}}},
        {"liberar", {&TMesa::Liberar, {1, 1}}},  {"excluir", {&TMesa::Excluir, {1, 1}}},
        {"status", {&TMesa::Status, {1, 1}}},    {"ultima", {&TMesa::Ultima, {1, 1}}},
    };
    const auto& [metodo, faixa] = comandos.value(comando);
    if (args.size() < faixa.first || args.size() > faixa.second) {
        FErros << "tavor_mesa: argumentos errados\n\nUso: " << AjudaComandos.value(comando) << "\n";
        return 2;
    }
    // Only std::exception is caught; on success the output is flushed before the code is returned.
    try {
        const int codigo = (this->*metodo)(args);
        FSaida.flush();
        return codigo;
    } catch (const std::exception& e) {
        return Falha(QString::fromStdString(e.what()).trimmed());
    }
}

// Writes the error itself and returns 0 for an unknown name, so callers read 0 as not found and
// just return 1.
int TMesa::Terminal(const QString& p_Nome)
{
    const TResultado r = FServidor.ExecutaProvedor(
        "DSPConsulta5", "SELECT CODATEND_TERM FROM ATEND_TERMINAL WHERE NOME_TERM = " + QuotedStr(p_Nome));
    if (r.Linhas.empty()) {
        Falha("terminal desconhecido '" + p_Nome + "'");
        return 0;
    }
    return int(r.Linhas.front().front().toLongLong());
}

// Accepts only a positive integer; with p_ConfereSenha an empty status from the server means no
// ticket has that key.
bool TMesa::Chave(const QString& p_Texto, int& p_Chave, bool p_ConfereSenha)
{
    bool ok = false;
    p_Chave = p_Texto.toInt(&ok);
    if (!ok || p_Chave <= 0) {
        Falha("'" + p_Texto + "' não é uma chave de senha");
        return false;
    }
    if (p_ConfereSenha && FServidor.RetornaStatusSenha(p_Chave).isEmpty()) {
        Falha("não há senha com a chave " + p_Texto);
        return false;
    }
    return true;
}

// Empty when no ticket has the key; a PREFERENCIAL of 0 is read as preferential.
QString TMesa::Senha(int p_Chave)
{
    const TResultado r = FServidor.ExecutaProvedor(
        "DSPConsulta5", "SELECT SIGLA_SENHA, NUMERO_SENHA, PREFERENCIAL FROM ATEND_SENHA WHERE CODATEND_SENHA = "
                            + QString::number(p_Chave));
    if (r.Linhas.empty())
        return {};
    const auto& linha = r.Linhas.front();
    return TextoSenha({linha[0].toString(), int(linha[1].toLongLong()), linha[2].toLongLong() == 0});
}

QString TMesa::TextoSenha(const TSenha& p_Senha)
{
    return p_Senha.Texto() + (p_Senha.Preferencial ? " Preferencial" : "");
}

// The server's date, so every desk agrees on what today is whatever its own clock says.
QDate TMesa::Hoje()
{
    // On the attachment the command already has: a look-up through the client
    // module would attach twice more.
    return FServidor.RetornaData_HoraServidor().date();
}

// The type is upper-cased; a second argument other than exactly --preferencial is refused.
int TMesa::Emitir(const QStringList& p_Args)
{
    const QString sigla = p_Args[0].toUpper();
    const bool preferencial = p_Args.size() > 1 && p_Args[1] == "--preferencial";
    if (p_Args.size() > 1 && !preferencial)
        return Falha("opção desconhecida '" + p_Args[1] + "'");
    const TResultado tipo = FServidor.ExecutaProvedor(
        "DSPConsulta5", "SELECT COUNT(*) FROM ATEND_TIPO WHERE STATUS = 'A' AND SIGLA = " + QuotedStr(sigla));
    // COUNT(*) always returns one row, so front() is there; only active types (STATUS 'A') count.
    if (tipo.Linhas.front().front().toLongLong() == 0)
        return Falha("não há tipo de senha '" + p_Args[0] + "'");
    const QDate hoje = Hoje();
    // Desks issuing the same type at the same moment take the same number:
    // one of them stores it, the others wait a little and take the next.
    TRecuo recuo;
    for (int tentativa = 1; tentativa <= TentativasNaDisputa; ++tentativa) {
        // Every try takes a fresh key from the generator.
        const qint64 chave = FServidor.RetornaValorGenerator("GEN_ATEND_SENHA", 1);
        if (chave <= 0)
            return Falha("nenhuma chave de senha pôde ser gerada");
        // EmiteSenha gives no number when another desk stored the same number first; the printed
        // "F-12  (chave 40)" form is what the load test parses.
        if (const std::optional<int> numero = FServidor.EmiteSenha(int(chave), sigla, preferencial, hoje)) {
            FSaida << sigla << "-" << *numero << (preferencial ? " Preferencial" : "") << "  (chave " << chave
                   << ")\n";
            return 0;
        }
        RegistraNovaTentativa("emitir " + sigla + ": número emitido ao mesmo tempo por outra mesa, nova tentativa ("
                              + QString::number(tentativa) + ")");
        recuo.Espera();
    }
    // Reached only after 30 lost tries, each followed by a wait.
    return Falha("a senha não pôde ser emitida: outras mesas emitiram o mesmo número "
                 + QString::number(TentativasNaDisputa) + " vezes");
}

// Prints the terminal's waiting tickets as padded columns, the wait in the long time format.
int TMesa::Listar(const QStringList& p_Args)
{
    if (Terminal(p_Args[0]) == 0)
        return 1;
    const QDate hoje = Hoje();
    const QList<TSenhaAguardando> senhas = FServidor.RetornaSenhasParaAtendimento_Rozerero(p_Args[0], hoje, true);
    if (senhas.isEmpty()) {
        FSaida << "Nenhuma senha aguardando para " << p_Args[0] << ".\n";
        return 0;
    }
    FSaida << "CHAVE  SENHA     PREFERENCIAL  AGUARDANDO\n";
    for (const TSenhaAguardando& senha : senhas)
        FSaida << QString::number(senha.Chave).leftJustified(6) << " " << senha.Texto().leftJustified(9) << " "
               << (senha.Preferencial ? QString("sim") : QString("não")).leftJustified(13) << " "
               << senha.TempoAguardando.toString(FormatSettings().LongTimeFormat) << "\n";
    return 0;
}

// With a key it calls that one ticket after RecusaChamada's checks; without one it calls the first
// ticket of the terminal's queue it can win.
int TMesa::Chamar(const QStringList& p_Args)
{
    const int terminal = Terminal(p_Args[0]);
    if (terminal == 0)
        return 1;
    const QDate hoje = Hoje();
    const auto chamada = [&](int p_Chave) {
        FSaida << "Chamada: " << Senha(p_Chave) << "  (chave " << p_Chave << ") no terminal " << p_Args[0] << "\n";
        return 0;
    };
    if (p_Args.size() > 1) {
        // Whether the ticket exists is read with the rest of it, in RecusaChamada.
        int chave = 0;
        // Existence is not checked here, so an absent ticket is reported once, by RecusaChamada.
        if (!Chave(p_Args[1], chave, false))
            return 1;
        if (const std::optional<int> recusa = RecusaChamada(p_Args[0], terminal, chave, hoje))
            return *recusa;
        // The text is read before the call, so it can still be shown if another desk deletes the
        // ticket meanwhile.
        const QString senha = Senha(chave);
        if (FServidor.ChamaSenhaNoTerminal(chave, terminal))
            return chamada(chave);
        // The desk asked for this one ticket: say who has it, or that it is gone.
        const TResultado r = FServidor.ExecutaProvedor(
            "DSPConsulta5", "SELECT S.STATUS, T.NOME_TERM FROM ATEND_SENHA S LEFT JOIN ATEND_TERMINAL T "
                            "ON (S.CODATEND_TERM = T.CODATEND_TERM) WHERE S.CODATEND_SENHA = "
                                + QString::number(chave));
        // No row means the ticket was deleted; otherwise a terminal name says where it was called,
        // else its status letter is shown.
        if (r.Linhas.empty())
            return Falha("a senha " + senha + " foi excluída por outra mesa");
        const auto& linha = r.Linhas.front();
        return Falha("a senha " + senha + " não está aguardando: "
                     + (linha[1].isValid() ? "foi chamada em " + linha[1].toString()
                                           : "a sua situação é " + linha[0].toString()));
    }
    // Desks calling at the same moment meet on the first ticket of the queue:
    // one of them gets it, the others take the next waiting one.
    TRecuo recuo;
    // Each round reads the queue again and tries its tickets in order; only when all of them are
    // lost to other desks does it wait and read anew.
    for (int lista = 1; lista <= TentativasNaDisputa; ++lista) {
        const QList<TSenhaAguardando> senhas =
            FServidor.RetornaSenhasParaAtendimento_Rozerero(p_Args[0], hoje, false);
        // This message is the one the load test counts as an empty queue rather than a failure.
        if (senhas.isEmpty())
            return Falha("nenhuma senha aguardando para " + p_Args[0]);
        for (const TSenhaAguardando& senha : senhas) {
            if (FServidor.ChamaSenhaNoTerminal(senha.Chave, terminal))
                return chamada(senha.Chave);
            RegistraNovaTentativa("chamar " + p_Args[0] + ": senha " + senha.Texto()
                                  + " chamada ao mesmo tempo por outra mesa, nova tentativa com a próxima");
        }
        recuo.Espera();
    }
    return Falha("nenhuma senha pôde ser chamada: outras mesas chamaram antes cada senha aguardando, "
                 + QString::number(TentativasNaDisputa) + " vezes");
}

// Returns nothing when the call is allowed, otherwise Falha's 1: the ticket must be today's, of a
// type the terminal serves, and fit an "SP" or "SN" order. For example an "SP" terminal refuses a
// normal ticket.
std::optional<int> TMesa::RecusaChamada(const QString& p_NomeTerminal, int p_Terminal, int p_Chave,
                                        const QDate& p_Hoje)
{
    const TResultado senha = FServidor.ExecutaProvedor(
        "DSPConsulta5", "SELECT DATA_SENHA, SIGLA_SENHA, PREFERENCIAL FROM ATEND_SENHA WHERE CODATEND_SENHA = "
                            + QString::number(p_Chave));
    if (senha.Linhas.empty())
        return Falha("não há senha com a chave " + QString::number(p_Chave));
    const auto& linha = senha.Linhas.front();
    const QDate dia = linha[0].toDate();
    if (dia != p_Hoje)
        return Falha("a senha " + Senha(p_Chave) + " é de " + dia.toString(FormatSettings().ShortDateFormat)
                     + ", não de hoje: só as senhas de hoje são chamadas");
    const QString sigla = linha[1].toString().trimmed();
    // As in Senha, a PREFERENCIAL of 0 means preferential.
    const bool preferencial = linha[2].toLongLong() == 0;
    // The rules of the terminal's listing: the types it serves, and its
    // calling order "SP" (preferential only) or "SN" (normal only).
    const TResultado tipos = FServidor.ExecutaProvedor(
        "DSPConsulta5", "SELECT TT.SIGLA, TM.ATENDIMENTO FROM ATEND_TERMINAL TM JOIN ATEND_CONFIG_TERM CT ON "
                        "(TM.CODATEND_TERM = CT.CODATEND_TERM) JOIN ATEND_TIPO TT ON (CT.CODATEND_TIPO = "
                        "TT.CODATEND_TIPO) WHERE TM.CODATEND_TERM = "
                            + QString::number(p_Terminal));
    // The terminal's row for the ticket's type, compared trimmed; its second column is the calling
    // order.
    const auto servido = std::find_if(tipos.Linhas.begin(), tipos.Linhas.end(),
                                      [&](const auto& p_Tipo) { return p_Tipo[0].toString().trimmed() == sigla; });
    if (servido == tipos.Linhas.end())
        return Falha("o terminal " + p_NomeTerminal + " não atende senhas do tipo " + sigla + ": a senha "
                     + Senha(p_Chave) + " não pode ser chamada nele");
    const QString ordem = (*servido)[1].toString().trimmed();
    if (ordem == "SP" && !preferencial)
        return Falha("o terminal " + p_NomeTerminal + " chama só senhas preferenciais: a senha " + Senha(p_Chave)
                     + " não pode ser chamada nele");
    if (ordem == "SN" && preferencial)
        return Falha("o terminal " + p_NomeTerminal + " chama só senhas normais: a senha " + Senha(p_Chave)
                     + " não pode ser chamada nele");
    return std::nullopt;
}

// The terminal is resolved first; the update to "E" fails in a status that does not allow it, and
// that status is shown.
int TMesa::Atender(const QStringList& p_Args)
{
    int chave = 0;
    const int terminal = Terminal(p_Args[1]);
    if (terminal == 0 || !Chave(p_Args[0], chave))
        return 1;
    if (!FServidor.AtualizaStatusSenha(chave, "E", terminal))
        return Falha("a senha " + Senha(chave) + " não pode ser atendida na situação "
                     + FServidor.RetornaStatusSenha(chave));
    FSaida << "Em atendimento: " << Senha(chave) << "\n";
    return 0;
}

int TMesa::Finalizar(const QStringList& p_Args)
{
    int chave = 0;
    if (!Chave(p_Args[0], chave))
        return 1;
    // Finishing passes terminal 0 to the status update.
    if (!FServidor.AtualizaStatusSenha(chave, "X", 0))
        return Falha("a senha " + Senha(chave) + " não pôde ser finalizada");
    FSaida << "Finalizada: " << Senha(chave) << "\n";
    return 0;
}

int TMesa::Ausente(const QStringList& p_Args)
{
    int chave = 0;
    const int terminal = Terminal(p_Args[1]);
    if (terminal == 0 || !Chave(p_Args[0], chave))
        return 1;
    // A refused mark is reported as a failure with the ticket's text.
    if (!FServidor.MarcarSenhaComoNaoCompareceu(chave, terminal))
        return Falha("a senha " + Senha(chave) + " não pôde ser marcada como ausente");
    FSaida << "Não compareceu: " << Senha(chave) << "\n";
    return 0;
}

int TMesa::Liberar(const QStringList& p_Args)
{
    int chave = 0;
    if (!Chave(p_Args[0], chave))
        return 1;
    // A refused release is reported as a failure with the ticket's text.
    if (!FServidor.LiberaSenhaParaNovoAtendimento(chave))
        return Falha("a senha " + Senha(chave) + " não pôde voltar à fila");
    FSaida << "De volta à fila: " << Senha(chave) << "\n";
    return 0;
}

int TMesa::Excluir(const QStringList& p_Args)
{
    int chave = 0;
    if (!Chave(p_Args[0], chave))
        return 1;
    // Read before deleting, since Senha finds nothing afterwards.
    const QString senha = Senha(chave);
    if (!FServidor.ExcluirSenha(chave))
        return Falha("a senha " + senha + " não pôde ser excluída");
    FSaida << "Excluída: " << senha << "\n";
    return 0;
}

int TMesa::Status(const QStringList& p_Args)
{
    int chave = 0;
    if (!Chave(p_Args[0], chave))
        return 1;
    // Prints the ticket's text and its status letter.
    FSaida << Senha(chave) << ": " << FServidor.RetornaStatusSenha(chave) << "\n";
    return 0;
}

int TMesa::Ultima(const QStringList& p_Args)
{
    const int terminal = Terminal(p_Args[0]);
    if (terminal == 0)
        return 1;
    const QDate hoje = Hoje();
    // Without a ticket called today on this terminal it prints a notice and still exits with 0.
    const std::optional<TSenha> ultima = FServidor.UltimaSenhaChamadaNesteTerminal(terminal, hoje);
    if (!ultima) {
        FSaida << "Nenhuma senha foi chamada hoje em " << p_Args[0] << ".\n";
        return 0;
    }
    FSaida << TextoSenha(*ultima) << "\n";
    return 0;
}
