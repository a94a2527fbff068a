// The server module's ticket operations: what the service desks do with the
// queue. Reads go through the module's data sets; writes through the script
// runner, one statement and its separator.
#include "ufrmDMServer.h"

#include "diagnostics/untLog.h"
#include "platform/SysUtils.h"

namespace {

QString Data(const QDate& p_Data)
{
    // A quoted year/month/day date with "/" as separator, ready to embed in the statements.
    return QuotedStr(DataAnoMesDia("/", p_Data));
}

TField Campo(const TResultado& p_Resultado, int p_Linha, const QString& p_Campo)
{
    // Columns are found by name, so the order of columns in the statement does not matter to
    // callers.
    const int coluna = int(p_Resultado.Campos.indexOf(p_Campo));
    return TField(p_Campo, p_Resultado.Linhas[size_t(p_Linha)][size_t(coluna)]);
}

QString Texto(const TResultado& p_Resultado, int p_Linha, const QString& p_Campo)
{
    return Campo(p_Resultado, p_Linha, p_Campo).AsString();
}

// Runs one statement in a write transaction of its own: false (rolled back,
// nothing shown) when it lost to another transaction; other errors travel on.
bool EscreveNaDisputa(TSQLConnection& p_Conexao, const QString& p_SQL)
{
    try {
        // The separator ends the single statement handed to the script runner.
        return TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(p_SQL + RetornaSeparador(), p_Conexao, true).Sucesso;
    } catch (const EDatabaseError& e) {
        // Only a conflict between transactions counts as a lost race; any other database error is
        // rethrown.
        if (EhConflitoEntreTransacoes(e.Codigo()))
            return false;
        throw;
    }
}

} // namespace

QList<TSenhaAguardando> TDMServer::RetornaSenhasParaAtendimento_Rozerero(const QString& p_NomeTerminal,
                                                                         const QDate& p_Data,
                                                                         bool p_RetornaTempoAguardando)
{
    // One row per ticket type the terminal serves, each with that type's serving mode in
    // ATENDIMENTO.
    const TResultado configuracao = ExecutaProvedor(
        "DSPConsulta3", "SELECT TT.TITULO, TT.SIGLA, TM.ATENDIMENTO FROM ATEND_TERMINAL TM JOIN ATEND_CONFIG_TERM CT ON "
                        "(TM.CODATEND_TERM = CT.CODATEND_TERM) JOIN ATEND_TIPO TT ON (CT.CODATEND_TIPO = "
                        "TT.CODATEND_TIPO) WHERE TM.NOME_TERM = "
                            + QuotedStr(p_NomeTerminal));
    // The calling order comes from the first configuration row only. With no row it stays empty,
    // which sorts by type and key alone.
    const QString ordem = configuracao.Linhas.empty() ? QString() : Texto(configuracao, 0, "ATENDIMENTO");
    // The comma belongs to the waiting-time column: without it the list ends here.
    QString sql = "SELECT A.CODATEND_SENHA, A.SIGLA_SENHA, A.NUMERO_SENHA, A.PREFERENCIAL ";
    if (p_RetornaTempoAguardando)
        sql += ", (SELECT HORA_TIME FROM SP_CONV_NUM_TIME(CURRENT_TIME - A.HORA_SENHA)) AS TEMPO_AGUARDANDO ";
    sql += "FROM ATEND_SENHA A WHERE (A.STATUS = 'A') AND (A.DATA_SENHA = " + Data(p_Data)
           + ") AND (A.CODATEND_TERM IS NULL) ";
    // PN sorts PREFERENCIAL ascending, so preferential tickets (stored as "0") come first within a
    // type; NP puts them last.
    if (ordem == "PN")
        sql += " ORDER BY A.SIGLA_SENHA, A.PREFERENCIAL, A.CODATEND_SENHA";
    else if (ordem == "NP")
        sql += " ORDER BY A.SIGLA_SENHA, A.PREFERENCIAL DESC, A.CODATEND_SENHA";
    else
        sql += " ORDER BY A.SIGLA_SENHA, A.CODATEND_SENHA";
    const TResultado senhas = ExecutaProvedor("DSPConsulta4", sql);

    QList<TSenhaAguardando> resultado;
    for (int i = 0; i < int(senhas.Linhas.size()); ++i) {
        const QString sigla = Texto(senhas, i, "SIGLA_SENHA");
        int tipo = -1;
        // The ticket's type is looked up among the terminal's rows, and the first match wins.
        for (int j = 0; j < int(configuracao.Linhas.size()) && tipo < 0; ++j)
            if (Texto(configuracao, j, "SIGLA") == sigla)
                tipo = j;
        if (tipo < 0)
            continue; // a type this terminal does not serve
        const QString atendimento = Texto(configuracao, tipo, "ATENDIMENTO");
        const QString preferencial = Texto(senhas, i, "PREFERENCIAL");
        // SP skips non-preferential tickets ("1") and SN skips preferential ones ("0"), so the
        // terminal serves one kind of that type. Any other mode serves both.
        if ((atendimento == "SP" && preferencial == "1") || (atendimento == "SN" && preferencial == "0"))
            continue;
        TSenhaAguardando senha;
        senha.Chave = Campo(senhas, i, "CODATEND_SENHA").AsInteger();
        senha.Sigla = sigla.trimmed();
        senha.Numero = Campo(senhas, i, "NUMERO_SENHA").AsInteger();
        // PREFERENCIAL "0" means preferential, matching what EmiteSenha stores.
        senha.Preferencial = preferencial == "0";
        if (p_RetornaTempoAguardando)
            senha.TempoAguardando = Campo(senhas, i, "TEMPO_AGUARDANDO").AsDateTime().time();
        resultado << senha;
    }
    return resultado;
}

std::optional<TSenha> TDMServer::UltimaSenhaChamadaNesteTerminal(int p_CodTerminal, const QDate& p_Data)
{
    // The highest key among the terminal's tickets of the day that are waiting (A) or in service
    // (E) counts as the last one called.
    const TResultado r = ExecutaProvedor(
        "DSPConsulta3", "SELECT FIRST 1 SIGLA_SENHA, NUMERO_SENHA, PREFERENCIAL FROM ATEND_SENHA WHERE DATA_SENHA = "
                            + Data(p_Data) + " AND (STATUS IN ('A', 'E')) AND CODATEND_TERM = "
                            + QString::number(p_CodTerminal) + " ORDER BY CODATEND_SENHA DESC");
    if (r.Linhas.empty())
        return std::nullopt;
    return TSenha{Texto(r, 0, "SIGLA_SENHA"), Campo(r, 0, "NUMERO_SENHA").AsInteger(),
                  Texto(r, 0, "PREFERENCIAL") == "0"};
}

bool TDMServer::AtualizaStatusSenha(int p_CodSenha, const QString& p_NovoStatus, int p_CodAtendTerm)
{
    const QString chave = QString::number(p_CodSenha);
    const TResultado atual = ExecutaProvedor(
        "DSPConsulta3", "SELECT STATUS, CODATEND_TERM FROM ATEND_SENHA WHERE CODATEND_SENHA = " + chave);
    if (atual.Linhas.empty())
        return false;
    const QString status = Texto(atual, 0, "STATUS");
    // The second column is CODATEND_TERM; an invalid value there means no terminal holds the
    // ticket.
    const bool semTerminal = !atual.Linhas[0][1].isValid();
    const QString final = "UPDATE ATEND_SENHA SET STATUS = 'F' WHERE CODATEND_SENHA = " + chave;
    const QString simples = "UPDATE ATEND_SENHA SET STATUS = " + QuotedStr(p_NovoStatus) + " WHERE CODATEND_SENHA = " + chave;
    QString comando;
    // X closes any existing ticket as F, whatever its current status.
    if (p_NovoStatus == "X") {
        comando = final;
    } else if (status == "A" && (p_NovoStatus == "E" || p_NovoStatus == "8")) {
        const TResultado hora = ExecutaProvedor("DSPConsulta3", "SELECT CURRENT_TIME AS HORA FROM RDB$DATABASE");
        comando = "UPDATE ATEND_SENHA SET STATUS = " + QuotedStr(p_NovoStatus)
                  + ", HORA_ATEND = " + QuotedStr(Texto(hora, 0, "HORA"));
        if (semTerminal && p_CodAtendTerm > 0)
            comando += ", CODATEND_TERM = " + QString::number(p_CodAtendTerm);
        comando += " WHERE CODATEND_SENHA = " + chave;
    } else if (status == "E" || status == "C" || status == "8") {
        comando = simples;
    } else if (status == "A" && p_NovoStatus == "R") {
        comando = simples;
    } else if (status == "R" && p_NovoStatus == "E") {
        comando = "UPDATE ATEND_SENHA SET STATUS = 'E' WHERE CODATEND_SENHA = " + chave;
    } else if (status == "R" && p_NovoStatus == "F") {
        comando = final;
    } else {
        // Any other pair, such as F to E, changes nothing and returns false.
        return false;
    }
    // The single statement plus its separator goes through the script runner, which shows any
    // failure.
    return DMS_ExecutaScriptNoBanco(comando + RetornaSeparador(), true).Sucesso;
}

bool TDMServer::LiberaSenhaParaNovoAtendimento(int p_CodSenha)
{
    // Puts the ticket back in the queue, with status A, no terminal and no service time, so any
    // desk can call it again.
    return DMS_ExecutaScriptNoBanco("UPDATE ATEND_SENHA SET CODATEND_TERM = NULL, HORA_ATEND = NULL, STATUS = 'A' "
                                    "WHERE CODATEND_SENHA = "
                                        + QString::number(p_CodSenha) + RetornaSeparador(),
                                    true)
        .Sucesso;
}

bool TDMServer::MarcarSenhaComoNaoCompareceu(int p_CodSenha, int p_CodTerminal)
{
    // The time is read from the database, so HORA_ATEND follows the server's clock, not the
    // workstation's.
    const TResultado hora = ExecutaProvedor("DSPConsulta3", "SELECT CURRENT_TIME AS HORA FROM RDB$DATABASE");
    // Status N records the no-show together with the terminal and the time.
    return DMS_ExecutaScriptNoBanco("UPDATE ATEND_SENHA SET CODATEND_TERM = " + QString::number(p_CodTerminal)
                                        + ", HORA_ATEND = " + QuotedStr(Texto(hora, 0, "HORA")) + ", STATUS = 'N'"
                                        + "WHERE CODATEND_SENHA = " + QString::number(p_CodSenha) + RetornaSeparador(),
                                    true)
        .Sucesso;
}

bool TDMServer::ExcluirSenha(int p_CodSenha)
{
    return DMS_ExecutaScriptNoBanco(
               "DELETE FROM ATEND_SENHA WHERE CODATEND_SENHA = " + QString::number(p_CodSenha) + RetornaSeparador(), true)
        .Sucesso;
}

QString TDMServer::RetornaStatusSenha(int p_CodSenha)
{
    const TResultado r = ExecutaProvedor(
        "DSPConsulta3", "SELECT A.STATUS FROM ATEND_SENHA A WHERE A.CODATEND_SENHA = " + QString::number(p_CodSenha));
    // An unknown key gives an empty string.
    return r.Linhas.empty() ? QString() : Texto(r, 0, "STATUS");
}

// The terminal argument plays no part: the total is summed over all active types with that sigla.
int TDMServer::RetornaContadorAtendimento_Rozerero(int, const QString& p_SiglaSenha)
{
    const TResultado r = ExecutaProvedor(
        "DSPConsulta3",
        "SELECT SUM(T.CONTADOR_ATENDIMENTO) AS TOTAL FROM ATEND_TIPO T WHERE T.STATUS = 'A' AND T.SIGLA = "
            + QuotedStr(p_SiglaSenha));
    return r.Linhas.empty() ? 0 : TField("TOTAL", r.Linhas.front().front()).AsInteger();
}

bool TDMServer::ChamaSenhaNoTerminal(int p_CodSenha, int p_CodTerminal)
{
    const QString chave = QString::number(p_CodSenha);
    const QString terminal = QString::number(p_CodTerminal);
    // Only while it waits: of two desks at the same moment, one changes the
    // row and the other finds it changed (or meets the concurrent update).
    EscreveNaDisputa(SQLConnectionServer, "UPDATE ATEND_SENHA SET CODATEND_TERM = " + terminal
                                              + ", HORA_ATEND = CURRENT_TIME WHERE CODATEND_SENHA = " + chave
                                              + " AND STATUS = 'A' AND CODATEND_TERM IS NULL");
    // The write's own result is not used; this count alone decides. A lost race and a ticket taken
    // by another desk both give false, while a waiting ticket this terminal already holds gives
    // true.
    const TResultado r = ExecutaProvedor("DSPConsulta3", "SELECT COUNT(*) AS CHAMADA FROM ATEND_SENHA WHERE CODATEND_SENHA = "
                                                             + chave + " AND STATUS = 'A' AND CODATEND_TERM = " + terminal);
    // COUNT always returns one row, so front() has a row to read.
    return TField("CHAMADA", r.Linhas.front().front()).AsInteger() > 0;
}

std::optional<int> TDMServer::EmiteSenha(int p_Chave, const QString& p_Sigla, bool p_Preferencial, const QDate& p_Data)
{
    const QString chave = QString::number(p_Chave);
    const QString data = Data(p_Data);
    // The number is MAX+1 over the same day and type: with F-1 to F-4 already issued today, the
    // new ticket is F-5. COALESCE gives the first ticket of the day 1. Preferential tickets are
    // stored with "0".
    const QString sigla = QuotedStr(p_Sigla);
    // The number is taken in the same statement that stores it; a desk that
    // stores the same number at the same moment makes one of the two fail on
    // the unique index of the day's numbers.
    const bool emitida = EscreveNaDisputa(
        SQLConnectionServer,
        "INSERT INTO ATEND_SENHA (CODATEND_SENHA, DATA_SENHA, HORA_SENHA, SIGLA_SENHA, NUMERO_SENHA, PREFERENCIAL, "
        "STATUS) SELECT "
            + chave + ", " + data + ", CURRENT_TIME, " + sigla + ", COALESCE(MAX(S.NUMERO_SENHA), 0) + 1, "
            + (p_Preferencial ? "0" : "1") + ", 'A' FROM ATEND_SENHA S WHERE S.DATA_SENHA = " + data
            + " AND S.SIGLA_SENHA = " + sigla);
    // A lost race returns nothing, and the desk issues again on a new attempt.
    if (!emitida)
        return std::nullopt;
    // The number is read back by key because the INSERT computed it inside the database.
    const TResultado r =
        ExecutaProvedor("DSPConsulta3", "SELECT NUMERO_SENHA FROM ATEND_SENHA WHERE CODATEND_SENHA = " + chave);
    if (r.Linhas.empty())
        return std::nullopt; // deleted at once by another desk: issue another one
    return Campo(r, 0, "NUMERO_SENHA").AsInteger();
}
