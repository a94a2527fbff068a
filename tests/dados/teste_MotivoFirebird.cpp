// Firebird's error codes (from its own headers) read as the waiting room's
// reasons, and how a failure is then shown and kept for support.
#include "data/untMotivoFirebird.h"
#include "data/untSQLConnection.h"
#include "diagnostics/untFalhaBanco.h"

#include <gtest/gtest.h>

#include <ibase.h>
#include <iberror.h>

// Each row pairs a status code with the reason it must map to. Codes for login, I/O, access,
// network, lost connection, shutdown and locking collapse onto one reason per group. Three codes
// from other areas, and zero, fall through to Outro.
TEST(MotivoFirebird, CodigosDoStatusViramMotivos)
{
    using enum TMotivoFalhaBanco;
    const struct
    {
        long Codigo;
        TMotivoFalhaBanco Motivo;
    } casos[] = {
        {isc_login, SenhaRecusada},
        {isc_io_error, BancoNaoEncontrado},
        {isc_conf_access_denied, BancoNaoEncontrado},
        {isc_network_error, ServidorInacessivel},
        {isc_net_connect_err, ServidorInacessivel},
        {isc_net_connect_listen_err, ServidorInacessivel},
        {isc_net_lookup_err, ServidorInacessivel},
        {isc_net_event_connect_err, ServidorInacessivel},
        {isc_net_event_listen_err, ServidorInacessivel},
        {isc_unavailable, ServidorInacessivel},
        {isc_net_read_err, ConexaoPerdida},
        {isc_net_write_err, ConexaoPerdida},
        {isc_lost_db_connection, ConexaoPerdida},
        {isc_conn_lost, ConexaoPerdida},
        {isc_att_shutdown, ConexaoPerdida},
        {isc_shutdown, BancoDesligado},
        {isc_shutinprog, BancoDesligado},
        {isc_lock_conflict, ConflitoDeBloqueio},
        {isc_deadlock, ConflitoDeBloqueio},
        {isc_update_conflict, ConflitoDeBloqueio},
        {isc_lock_timeout, ConflitoDeBloqueio},
        {isc_dsql_field_err, Outro},
        {isc_bad_db_format, Outro},
        {isc_no_dup, Outro},
        {0, Outro},
    };
    for (const auto& caso : casos) {
        // Streaming the code names the failing row in the output, since every row runs through the
        // same two expectations.
        EXPECT_EQ(MotivoFirebird(caso.Codigo), caso.Motivo) << caso.Codigo;
        // The gateway's error carries the reason beside the code.
        const EDatabaseError erro = ErroFirebird("texto do servidor", caso.Codigo);
        // ErroFirebird must give the same reason as MotivoFirebird for every code, so the error
        // object and the free mapping cannot disagree.
        EXPECT_EQ(erro.Motivo(), caso.Motivo) << caso.Codigo;
        // The code is kept as given, zero included, which the second test relies on to tell the
        // program's own errors apart.
        EXPECT_EQ(erro.Codigo(), caso.Codigo);
    }
}

namespace {

// Builds the last line of every expected details text. The details read: server text, then "\r\n",
// then this line, or this line alone when the screen already shows the server text.
QString Codigo(long p_Codigo)
{
    return "Código do erro no Firebird: " + QString::number(p_Codigo);
}

} // namespace

// Three shapes are checked. A code with a known reason gets a fixed Portuguese sentence on screen
// and "server text\r\nCode line" in the details. A code that maps to Outro shows the server text
// itself, with only the code line in the details. An EDatabaseError built without a code shows its
// message and leaves the details empty.
TEST(MotivoFirebird, NaTelaEmPortuguesComOTextoDoServidorNosDetalhes)
{
    const struct
    {
        EDatabaseError Erro;
        QString Tela;
        QString Detalhes;
    } casos[] = {
        {ErroFirebird("Your user name and password are not defined. Ask your database administrator to set up a "
                      "Firebird login.",
                      isc_login),
         "O servidor recusou o usuário ou a senha do banco de dados.",
         "Your user name and password are not defined. Ask your database administrator to set up a Firebird "
         "login.\r\n" + Codigo(isc_login)},
        {ErroFirebird("I/O error during \"open\" operation for file \"/x/ROZERERO.FDB\"", isc_io_error),
         "O banco de dados não foi encontrado no caminho configurado (ou não pôde ser aberto).",
         "I/O error during \"open\" operation for file \"/x/ROZERERO.FDB\"\r\n" + Codigo(isc_io_error)},
        {ErroFirebird("Unable to complete network request to host \"srv\".", isc_network_error),
         "Não foi possível alcançar o servidor do banco de dados.",
         "Unable to complete network request to host \"srv\".\r\n" + Codigo(isc_network_error)},
        {ErroFirebird("Error reading data from the connection.", isc_net_read_err),
         "A conexão com o servidor do banco de dados foi interrompida.",
         "Error reading data from the connection.\r\n" + Codigo(isc_net_read_err)},
        {ErroFirebird("database /x/ROZERERO.FDB shutdown", isc_shutdown),
         "O banco de dados está desligado para manutenção.",
         "database /x/ROZERERO.FDB shutdown\r\n" + Codigo(isc_shutdown)},
        {ErroFirebird("lock conflict on no wait transaction", isc_lock_conflict),
         "Conflito de bloqueio: outra estação está alterando os mesmos dados.",
         "lock conflict on no wait transaction\r\n" + Codigo(isc_lock_conflict)},
        // A rarer failure keeps the database's words; the code goes to the details.
        {ErroFirebird("Column unknown\r\nNAO_EXISTE", isc_dsql_field_err), "Column unknown\r\nNAO_EXISTE",
         Codigo(isc_dsql_field_err)},
        // The program's own words, without a code: as they are.
        {EDatabaseError("A data do servidor não foi obtida."), "A data do servidor não foi obtida.", QString()},
    };
    for (const auto& caso : casos) {
        // DescreveFalha splits one error into what the screen shows and what goes to the details.
        const TFalhaDescrita falha = DescreveFalha(caso.Erro);
        EXPECT_EQ(falha.Tela, caso.Tela) << caso.Erro.what();
        EXPECT_EQ(falha.Detalhes, caso.Detalhes) << caso.Erro.what();
        // The log has the server's text and the code, whatever the screen says.
        EXPECT_TRUE(TextoFalhaParaLog(caso.Erro).startsWith(caso.Erro.Message())) << caso.Erro.what();
        // Only errors with a nonzero code must end with the number. The program's own error has
        // code 0 and is checked just for its message prefix.
        if (caso.Erro.Codigo() != 0)
            EXPECT_TRUE(TextoFalhaParaLog(caso.Erro).endsWith(QString::number(caso.Erro.Codigo())));
    }
    // Any other failure: its text, nothing more.
    const std::runtime_error outro("qualquer");
    // A plain std::runtime_error carries no code, so its text goes to the screen and the details
    // stay empty.
    EXPECT_EQ(DescreveFalha(outro).Tela, "qualquer");
    EXPECT_EQ(DescreveFalha(outro).Detalhes, QString());
}
