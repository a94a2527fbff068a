/*
 * Lists the office's screens from their ATEND_PAINEL rows as a padded text table, or deletes every
 * row of one screen name. Executa reads the arguments and sends them to Lista or Esquece. Each of
 * these first calls TemTabela, which looks the table up in the database catalog and prints how to
 * create it when it is absent. An exception from a database call becomes exit code 1 through
 * Falha. Arguments that match no form print the help text and give code 2.
 */
#include "TPaineis.h"

#include "data/untSQLConnection.h"

#include <QVariant>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// Exit code when at least one screen is past the silence limit, kept apart from 1 (failure) and 2
// (wrong usage).
constexpr int SaidaSemSinal = 3;

const QString TextoAjuda =
    "paineis [--sem-sinal-apos SEGUNDOS]\n"
    "  As telas do cartório: nome, máquina, versão, estado, última chamada exibida\n"
    "  e há quanto tempo veio o último sinal. Uma tela sem sinal há mais de três\n"
    "  minutos (ou SEGUNDOS) aparece como \"sem sinal\" e o código de saída é 3.\n"
    "paineis --esquecer NOME\n"
    "  Apaga a tela NOME da lista (uma tela retirada). Uma tela que ainda funciona\n"
    "  volta à lista no seu próximo sinal.\n";

// The password reaches isql-fb through its environment or a prompt, never a
// command line that ps shows.
const QString ComoCriar = "o banco não tem a tabela ATEND_PAINEL. Crie-a com tavor_criar_banco (pode ser executado "
                          "mais de uma vez; a senha vem de ISC_PASSWORD ou é pedida):\n"
                          "  tavor_criar_banco SERVIDOR:BANCO";

// Both ages are counted in seconds by the database against its own CURRENT_TIMESTAMP, so the clock
// of the machine running the tool plays no part; Lista reads the seven columns by position, 0 to
// 6.
const QString ConsultaPaineis =
    "SELECT NOME_PAINEL, HOST_PAINEL, VERSAO, ESTADO, ULTIMA_CHAMADA, "
    "DATEDIFF(SECOND FROM ULTIMA_CHAMADA_EM TO CURRENT_TIMESTAMP), "
    "DATEDIFF(SECOND FROM ULTIMO_SINAL TO CURRENT_TIMESTAMP) "
    "FROM ATEND_PAINEL ORDER BY NOME_PAINEL, HOST_PAINEL, PASTA_PAINEL";

using TLinha = std::array<QString, 6>;

// Columns padded to their widest cell.
void EscreveTabela(QTextStream& p_Saida, const std::vector<TLinha>& p_Linhas)
{
    // The first pass finds each column's widest cell, header row included, so the header widens a
    // column too.
    std::array<qsizetype, 6> larguras{};
    for (const TLinha& linha : p_Linhas)
        for (size_t i = 0; i < linha.size(); ++i)
            larguras[i] = std::max(larguras[i], linha[i].size());
    for (const TLinha& linha : p_Linhas) {
        QString texto;
        for (size_t i = 0; i < linha.size(); ++i)
            texto += i + 1 < linha.size() ? linha[i].leftJustified(larguras[i] + 2) : linha[i];
        p_Saida << texto.trimmed() << "\n";
    }
}

} // namespace

// Negative ages are shown as 0, and each unit is truncated: 59 gives "59 s", 119 gives "1 min",
// 7199 gives "1 h", 90000 gives "1 d".
QString TextoIdade(qint64 p_Segundos)
{
    const qint64 s = std::max<qint64>(p_Segundos, 0);
    if (s < 60)
        return QString("%1 s").arg(s);
    if (s < 3600)
        return QString("%1 min").arg(s / 60);
    if (s < 86400)
        return QString("%1 h").arg(s / 3600);
    return QString("%1 d").arg(s / 86400);
}

TPaineis::TPaineis(TSQLConnection& p_Conexao, QTextStream& p_Saida, QTextStream& p_Erros)
    : FConexao(p_Conexao), FSaida(p_Saida), FErros(p_Erros)
{
}

QString TPaineis::Ajuda()
{
    return TextoAjuda;
}

bool TPaineis::TrataAjuda(const QStringList& p_Argumentos, QTextStream& p_Saida, int& p_Codigo)
{
    // "--help" anywhere in the arguments is enough; any other arguments are left to Executa.
    if (!p_Argumentos.contains("--help"))
        return false;
    p_Saida << TextoAjuda;
    p_Codigo = 0;
    return true;
}

int TPaineis::Executa(const QStringList& p_Argumentos)
{
    try {
        if (p_Argumentos.isEmpty())
            return Lista(SemSinalPadraoSegundos);
        // "--esquecer" with a blank name fails this test and ends in the usage message.
        if (p_Argumentos.size() == 2 && p_Argumentos[0] == "--esquecer" && !p_Argumentos[1].trimmed().isEmpty())
            return Esquece(p_Argumentos[1].trimmed());
        bool numero = false;
        // value(1) yields an empty string when there is no second argument, so numero is false;
        // "0", negative or non-numeric seconds also end in usage, code 2.
        const int segundos = p_Argumentos.value(1).toInt(&numero);
        if (p_Argumentos.size() == 2 && p_Argumentos[0] == "--sem-sinal-apos" && numero && segundos > 0)
            return Lista(segundos);
    } catch (const std::exception& e) {
        return Falha(QString::fromStdString(e.what()).trimmed());
    }
    FErros << "tavor_mesa: argumentos inválidos\n\nUso: " << TextoAjuda;
    return 2;
}

int TPaineis::Lista(int p_SemSinalSegundos)
{
    if (!TemTabela())
        return 1;
    const TResultado resultado = FConexao.Consulta(ConsultaPaineis);
    // With no rows the exit code is 0, not 3.
    if (resultado.Linhas.empty()) {
        FSaida << "Nenhuma tela registrada.\n";
        return 0;
    }
    std::vector<TLinha> linhas{{"TELA", "MÁQUINA", "VERSÃO", "ESTADO", "ÚLTIMA CHAMADA", "SINAL"}};
    bool algumaSemSinal = false;
    for (const std::vector<QVariant>& linha : resultado.Linhas) {
        const QString chamada = linha[4].toString().trimmed();
        // An empty last call shows "-"; the age in brackets is added only when column 5 holds a
        // valid value.
        const QString ultimaChamada =
            chamada.isEmpty() ? "-" : chamada + (linha[5].isValid() ? " (há " + TextoIdade(linha[5].toLongLong()) + ")" : "");
        const qint64 silencio = linha[6].toLongLong();
        // The test is strict: with the default of 180, a beat 180 s old still counts as live and
        // one 181 s old does not.
        const bool semSinal = silencio > p_SemSinalSegundos;
        algumaSemSinal = algumaSemSinal || semSinal;
        linhas.push_back({linha[0].toString().trimmed(), linha[1].toString().trimmed(), linha[2].toString().trimmed(),
                          linha[3].toString().trimmed(), ultimaChamada,
                          (semSinal ? "sem sinal há " : "há ") + TextoIdade(silencio)});
    }
    EscreveTabela(FSaida, linhas);
    FSaida.flush();
    return algumaSemSinal ? SaidaSemSinal : 0;
}

int TPaineis::Esquece(const QString& p_Nome)
{
    if (!TemTabela())
        return 1;
    // The name is compared here and goes to the DELETE as a value: no text
    // typed by a user becomes SQL.
    const TResultado nomes = FConexao.Consulta("SELECT NOME_PAINEL FROM ATEND_PAINEL");
    // Names are compared after trimming, exact and case-sensitive, against every row.
    const bool existe = std::any_of(nomes.Linhas.begin(), nomes.Linhas.end(), [&](const std::vector<QVariant>& linha) {
        return linha.at(0).toString().trimmed() == p_Nome;
    });
    if (!existe)
        return Falha("nenhuma tela chamada \"" + p_Nome + "\"");
    TTransacaoEscrita transacao(FConexao);
    // Deletes every row with this name, whatever its host or folder.
    transacao.Executa("DELETE FROM ATEND_PAINEL WHERE NOME_PAINEL = ?", {p_Nome});
    transacao.Confirma();
    FSaida << "Tela \"" << p_Nome << "\" esquecida.\n";
    return 0;
}

bool TPaineis::TemTabela()
{
    const TResultado resultado =
        FConexao.Consulta("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'ATEND_PAINEL'");
    // A COUNT of zero, or no row at all, counts as a missing table.
    if (!resultado.Linhas.empty() && resultado.Linhas.front().at(0).toLongLong() > 0)
        return true;
    Falha(ComoCriar);
    return false;
}

// Returns 1 so that callers can return its result as their exit code.
int TPaineis::Falha(const QString& p_Mensagem)
{
    FErros << "tavor_mesa: " << p_Mensagem << "\n";
    FErros.flush();
    return 1;
}
