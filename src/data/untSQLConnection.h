// One Firebird attachment, configured the way the connection factory sets it
// up (a list of "name=value" parameters) and used by one thread at a time.
#pragma once

#include "untPrazoComandos.h"
#include "platform/SysUtils.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

// The rows of one query, fetched whole. Values: QString (text), qint64
// (integers), double (floating and scaled numbers), QDate, QTime, QDateTime,
// bool, QByteArray (binary blobs); an invalid QVariant is NULL.
struct TResultado
{
    QStringList Campos;
    std::vector<std::vector<QVariant>> Linhas;
};

class TTransacaoEscrita;

namespace Firebird {
class IAttachment;
class IEventCallback;
class IEvents;
} // namespace Firebird

class TSQLConnection
{
    friend class TTransacaoEscrita;

public:
    TSQLConnection();
    ~TSQLConnection();
    TSQLConnection(const TSQLConnection&) = delete;
    TSQLConnection& operator=(const TSQLConnection&) = delete;

    QString ConnectionName;
    QString DriverName;
    QString GetDriverFunc;
    QString LibraryName;
    QString VendorLib;
    bool LoginPrompt = false;
    bool KeepConnection = true;
    QStringList Params;
    // How long one call on the attachment may take (a statement, a fetch, a
    // commit, a ping); zero: TPrazoComando::PrazoPadrao(). A call past it is
    // cancelled from outside and the attachment counts as lost: it is let go
    // and the error raised is a lost connection.
    std::chrono::milliseconds Prazo{0};

    // The value of one "name=value" line of Params (name without regard to case).
    QString ParamValue(const QString& p_Nome) const;

    // Attaches with the parameters; throws EDatabaseError with Firebird's text.
    void Open();
    void Close();
    // Closes like Close, the detach (which a silent network holds for the
    // deadline) on a thread of its own: the caller never waits.
    void FechaAParte();
    bool Connected() const;

    // Runs a query in its own read-only, read-committed transaction, committed
    // once the rows are fetched. Attaches first when not attached.
    // p_Escrita: a read-write transaction, for procedures that also write.
    TResultado Consulta(const QString& p_SQL, bool p_Escrita = false);
    // Runs the statements in one read-write, read-committed, waiting
    // transaction: committed when all succeed, rolled back at the first error,
    // which is then thrown.
    void ExecutaEmTransacao(const QStringList& p_Comandos);

    // Asks the engine whether the attachment still works; throws
    // EDatabaseError when it does not (a lost one is let go, as after a query).
    void Verifica();
    // Registers p_Retorno for the events of an event parameter block; the
    // caller releases (or cancels) what it gets. Throws EDatabaseError.
    Firebird::IEvents* RegistraEventos(Firebird::IEventCallback* p_Retorno, const QByteArray& p_Bloco);
    // From any thread: breaks off the attachment, so that a call another
    // thread waits in (on a server that stopped answering) fails at once with
    // a network error. Nothing happens when not attached.
    void Interrompe();
    // From any thread: cancels the statement another thread waits for (it
    // fails with Firebird's cancel error); the attachment stays. Nothing
    // happens when not attached.
    void Cancela();

    // Held by callers that must run several steps on this attachment without
    // another thread between them.
    std::recursive_mutex& Trava() { return FTrava; }

private:
    struct TAnexo;
    void GaranteAberta();
    // p_Prazo: the call's deadline, when it ran under one; a call that passed
    // it raises a lost connection whatever Firebird answered.
    [[noreturn]] void LancaErro(const void* p_Status, const TPrazoComando* p_Prazo = nullptr);
    // Raises a lost connection (and lets the attachment go) when the call
    // ended after its deadline, successfully or not.
    void VerificaPrazo(const TPrazoComando& p_Prazo, const QString& p_Erro = QString());
    // A deadline for one call on this connection.
    TPrazoComando Vigia();
    std::chrono::milliseconds PrazoEmVigor() const;
    // Runs p_Chamada(status wrapper, attachment) on the open attachment, with
    // Firebird's errors raised as for a query.
    template <typename TChamada>
    auto NoAnexo(TChamada p_Chamada);
    // Detaches p_Anexo within p_Prazo; a broken one is just let go.
    static void Desanexa(Firebird::IAttachment* p_Anexo, std::chrono::milliseconds p_Prazo);
    // Takes the attachment out of the wrapper, for the caller to end.
    Firebird::IAttachment* TiraAnexo();

    mutable std::recursive_mutex FTrava;
    // Held while the attachment pointer changes and while Interrompe uses it:
    // Interrompe never waits for FTrava.
    std::mutex FTravaAnexo;
    std::unique_ptr<TAnexo> FAnexo;
};

// A read-write, read-committed, waiting transaction on one connection, held
// for the connection's other users until it ends. Rolled back when it is
// destroyed still open.
class TTransacaoEscrita
{
public:
    explicit TTransacaoEscrita(TSQLConnection& p_Conexao);
    ~TTransacaoEscrita();
    TTransacaoEscrita(const TTransacaoEscrita&) = delete;
    TTransacaoEscrita& operator=(const TTransacaoEscrita&) = delete;

    // Throws EDatabaseError; the transaction stays open for the caller to end.
    void Executa(const QString& p_SQL);
    // The same with values for the statement's "?" markers, in order: text
    // (QString), integers, binary data (QByteArray, for BLOB columns too);
    // an invalid QVariant is NULL.
    void Executa(const QString& p_SQL, const QList<QVariant>& p_Parametros);
    // The same, the statement kept prepared on the attachment for the next
    // runs of the same text, until the attachment goes: a statement run again
    // and again is parsed and compiled by the server once. One that fails
    // (but for a lost connection, which lets everything go) is prepared anew.
    void ExecutaPreparado(const QString& p_SQL, const QList<QVariant>& p_Parametros);
    void Confirma();
    void Desfaz();
    bool Ativa() const { return FTransacao != nullptr; }

private:
    void ExecutaComValores(const QString& p_SQL, const QList<QVariant>& p_Parametros, bool p_Guarda);

    TSQLConnection& FConexao;
    std::unique_lock<std::recursive_mutex> FTrava;
    void* FTransacao = nullptr;
};

// A query data set of a module: a command text run over the module's connection.
class TSQLDataSet
{
public:
    explicit TSQLDataSet(const QString& p_Nome) : Name(p_Nome) {}
    QString Name;
    QString CommandText;
    bool Active = false;
    void Close() { Active = false; }
};

// True for the Firebird error codes that mean the attachment is gone (network
// failures, a server that shut down).
bool EhErroDeConexaoPerdida(long p_Codigo);
// True for the Firebird error codes of a write that lost to another
// transaction at the same moment: a concurrent update of the same row, a lock
// conflict, a value another transaction has just stored in a unique index.
// The same write may succeed when tried again.
bool EhConflitoEntreTransacoes(long p_Codigo);
// The error the gateway raises for Firebird's text and first error code,
// marked as a lost connection when the code says so, with the code's reason
// (MotivoFirebird).
EDatabaseError ErroFirebird(const QString& p_Mensagem, long p_Codigo);

// The Firebird library answers SIGTERM and SIGINT by shutting its engine down
// under the program, which then stays alive with broken connections. This
// refuses that shutdown and hands the signal to SinaisEncerramento (installed
// by the program) for an orderly end instead.
void EncerraAplicacaoAoSinal();
