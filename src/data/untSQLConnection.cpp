/*
 * Runs SQL on a Firebird attachment through the Firebird object interface, with Qt types at the
 * edges. Open turns the Params lines into a DPB and attaches on a thread of its own under a
 * deadline. Consulta runs one statement in its own read-committed transaction and turns each row
 * into QVariants. TTransacaoEscrita keeps one write transaction across several Executa calls and
 * can reuse statements cached on the attachment. Each engine call is bracketed by a TPrazoComando
 * from Vigia, which cancels the attachment when the deadline passes; VerificaPrazo and LancaErro
 * then drop the attachment so that the next call attaches again. FTrava serialises whole calls,
 * while FTravaAnexo guards only FAnexo, so a cancel can reach the attachment while a call holds
 * FTrava.
 */
#include "untSQLConnection.h"

#include "untMotivoFirebird.h"

#include "platform/SinaisEncerramento.h"
#include "platform/TrabalhoAParte.h"

#include <csignal>

#include <firebird/Interface.h>
#include <ibase.h>
#include <iberror.h>

#include <QCoreApplication>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <map>
#include <thread>
#include <type_traits>
#include <utility>

using namespace Firebird;

namespace {

IMaster* Master()
{
    // Fetched once, on first use, through a function-local static and then shared by every caller.
    static IMaster* master = fb_get_master_interface();
    return master;
}

// Releases (or disposes of) a Firebird interface unless it was handed on
// (set to nullptr).
template <typename T>
struct TLiberador
{
    T* p = nullptr;
    ~TLiberador()
    {
        if (!p)
            return;
        // IStatus and IXpbBuilder derive from IDisposable and are disposed. Attachments,
        // statements, cursors, blobs, transactions and providers are reference counted and are
        // released.
        if constexpr (std::is_base_of_v<IDisposable, T>)
            p->dispose();
        else
            p->release();
    }
    T* operator->() const { return p; }
};

// Firebird character set names to Qt codecs; NONE and the Latin ones read as
// ISO-8859-1, which never fails.
QByteArray CodecDe(const QString& p_CharSet)
{
    // The name is trimmed and upper-cased first, so " utf8 " maps to UTF-8. Any name not listed
    // here, WIN1251 for instance, falls back to ISO-8859-1.
    const QString nome = p_CharSet.trimmed().toUpper();
    if (nome == "UTF8" || nome == "UNICODE_FSS")
        return "UTF-8";
    if (nome == "WIN1252")
        return "windows-1252";
    return "ISO-8859-1";
}

// In seconds, sent as isc_dpb_connect_timeout. It bounds only the connect itself; the wait on the
// whole attach uses PrazoEmVigor.
constexpr int TimeoutConexaoSegundos = 10;

// From the watcher's thread while another thread waits in a call on the
// attachment: a cancel the engine raises in that call, or, when it did not
// return within the grace (a network that passes nothing carries no cancel
// either), the attachment's link broken off so that the call fails at once.
void CancelaAnexo(IAttachment* p_Anexo, TCancelamento p_Como)
{
    // The cancel gets its own status and a CheckStatusWrapper, so a failed cancel (nothing
    // running, or the link already gone) never throws on the watcher's thread. The result is not
    // examined.
    IStatus* status = Master()->getStatus();
    CheckStatusWrapper verifica(status);
    p_Anexo->cancelOperation(&verifica, p_Como == TCancelamento::Interrompe ? fb_cancel_raise : fb_cancel_abort);
    status->dispose();
}

// An attach that a network gone silent would hold for minutes (the connect
// timeout covers only the connect itself): made on a thread of its own and
// given up after the deadline. One that still comes is let go there.
struct TAnexacao
{
    // Trava guards every field below. The worker sets Pronta with its result, and the waiter sets
    // Abandonada once the deadline passes; whichever side comes second sees the other's flag.
    std::mutex Trava;
    std::condition_variable Sinal;
    bool Pronta = false;
    bool Abandonada = false;
    IAttachment* Anexo = nullptr;
    IStatus* Erro = nullptr;
};

// The attachment, or nullptr with p_Erro set (Firebird's error, for the
// caller to raise and dispose of), or nullptr alone past the deadline.
IAttachment* AnexaComPrazo(const QByteArray& p_Banco, const QByteArray& p_Parametros,
                           std::chrono::milliseconds p_Prazo, IStatus*& p_Erro)
{
    // Shared between the waiter and the detached thread, so the state lives until whichever of the
    // two finishes last.
    auto estado = std::make_shared<TAnexacao>();
    // The database name and DPB are captured by value because the caller may return, on timeout,
    // while this thread is still attaching.
    std::thread([estado, p_Banco, p_Parametros] {
        IStatus* status = Master()->getStatus();
        ThrowStatusWrapper st(status);
        IAttachment* anexo = nullptr;
        IStatus* erro = nullptr;
        try {
            IProvider* provedor = Master()->getDispatcher();
            TLiberador<IProvider> liberaProvedor{provedor};
            anexo = provedor->attachDatabase(&st, p_Banco.constData(), unsigned(p_Parametros.size()),
                                             reinterpret_cast<const unsigned char*>(p_Parametros.constData()));
        } catch (const FbException& e) {
            // The wrapper's status is disposed just below, so its errors are copied into a fresh
            // status that the waiter, or this thread if abandoned, disposes of.
            erro = Master()->getStatus();
            erro->setErrors(e.getStatus()->getErrors());
        }
        status->dispose();
        std::lock_guard trava(estado->Trava);
        // The waiter has already given up, so nobody else will see this result; a late attachment
        // is released here and a late error disposed.
        if (estado->Abandonada) {
            if (anexo)
                anexo->release();
            if (erro)
                erro->dispose();
            return;
        }
        estado->Anexo = anexo;
        estado->Erro = erro;
        estado->Pronta = true;
        estado->Sinal.notify_all();
    }).detach();
    std::unique_lock trava(estado->Trava);
    // The predicate covers spurious wakeups. The wait returns false only when the deadline passed
    // with Pronta still false, and Abandonada is set under the same lock, so the worker cannot
    // publish a result after this point.
    if (!estado->Sinal.wait_for(trava, p_Prazo, [&] { return estado->Pronta; })) {
        estado->Abandonada = true;
        return nullptr;
    }
    // p_Erro is written only when the attach finished in time. On timeout it stays as the caller
    // set it, which is nullptr in Open.
    p_Erro = estado->Erro;
    return estado->Anexo;
}

} // namespace

bool EhErroDeConexaoPerdida(long p_Codigo)
{
    // LancaErro drops the attachment for these codes, and ErroFirebird marks the error as a lost
    // connection. VerificaPrazo reports a timeout as isc_net_read_err so that it lands here too.
    switch (p_Codigo) {
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_network_error:
    case isc_net_connect_err:
    case isc_net_connect_listen_err:
    case isc_lost_db_connection:
    case isc_conn_lost:
    case isc_att_shutdown:
    case isc_shutdown:
    case isc_unavailable:
    case isc_net_event_connect_err:
    case isc_net_event_listen_err:
    case isc_net_lookup_err:
        return true;
    default:
        return false;
    }
}

bool EhConflitoEntreTransacoes(long p_Codigo)
{
    // Classifies errors caused by another transaction: lock and update conflicts and duplicate or
    // unique-key violations.
    switch (p_Codigo) {
    case isc_deadlock: // what a waiting write reports when the other transaction committed first
    case isc_update_conflict:
    case isc_lock_conflict:
    case isc_no_dup:
    case isc_unique_key_violation:
        return true;
    default:
        return false;
    }
}

EDatabaseError ErroFirebird(const QString& p_Mensagem, long p_Codigo)
{
    return EDatabaseError(p_Mensagem, p_Codigo, EhErroDeConexaoPerdida(p_Codigo), MotivoFirebird(p_Codigo));
}

namespace {

struct TSolta
{
    // A deleter for unique_ptr that releases one reference instead of deleting.
    void operator()(IReferenceCounted* p_Interface) const { p_Interface->release(); }
};

// A statement prepared on an attachment, with its input's layout.
struct TPreparado
{
    // Members are destroyed in reverse order, so Entrada is released before Comando.
    std::unique_ptr<IStatement, TSolta> Comando;
    std::unique_ptr<IMessageMetadata, TSolta> Entrada;
};

} // namespace

struct TSQLConnection::TAnexo
{
    IAttachment* Anexo = nullptr;
    // The Qt codec chosen from ServerCharSet. It encodes SQL text and parameters and decodes every
    // non-OCTETS string and text blob read back.
    QByteArray Codec;
    // Statements kept prepared on Anexo (TTransacaoEscrita::ExecutaPreparado),
    // by their text; released before the attachment is.
    std::map<QByteArray, TPreparado> Preparados;
};

TSQLConnection::TSQLConnection() = default;

TSQLConnection::~TSQLConnection()
{
    Close();
}

// Params holds lines of the form Name=Value. The name is compared case-insensitively and the first
// match wins; the value is everything after the first '=', so "Password=a=b" gives "a=b". A
// missing name gives an empty string.
QString TSQLConnection::ParamValue(const QString& p_Nome) const
{
    for (const QString& linha : Params) {
        const int igual = linha.indexOf('=');
        if (igual >= 0 && linha.left(igual).compare(p_Nome, Qt::CaseInsensitive) == 0)
            return linha.mid(igual + 1);
    }
    return {};
}

bool TSQLConnection::Connected() const
{
    // Open and GaranteAberta reach this while their caller already holds FTrava.
    std::lock_guard trava(FTrava);
    return FAnexo && FAnexo->Anexo;
}

void TSQLConnection::LancaErro(const void* p_Status, const TPrazoComando* p_Prazo)
{
    const IStatus* status = static_cast<const IStatus*>(p_Status);
    char texto[2048] = {};
    // One byte of the buffer is kept back, so the zero-filled text is always terminated even when
    // formatStatus fills it.
    Master()->getUtilInterface()->formatStatus(texto, sizeof texto - 1, const_cast<IStatus*>(status));
    const intptr_t* erros = const_cast<IStatus*>(status)->getErrors();
    long codigo = 0;
    // The code is taken only when the vector starts with isc_arg_gds; otherwise it stays 0, which
    // is neither a lost connection nor a conflict.
    if (erros && erros[0] == isc_arg_gds)
        codigo = long(erros[1]);
    QString mensagem = QString::fromLocal8Bit(texto).trimmed();
    mensagem.replace('\n', "\r\n");
    // The deadline is checked first: an error caused by the watcher's cancel is reported as "sem
    // resposta", with the engine's text appended.
    if (p_Prazo)
        VerificaPrazo(*p_Prazo, mensagem);
    if (EhErroDeConexaoPerdida(codigo)) {
        // The attachment is dead: drop it so that the next query attaches again.
        if (IAttachment* anexo = TiraAnexo())
            anexo->release();
    }
    // Always throws, so every caller can treat this as the end of its path.
    throw ErroFirebird(mensagem, codigo);
}

std::chrono::milliseconds TSQLConnection::PrazoEmVigor() const
{
    // A zero or negative Prazo means the default from TPrazoComando.
    return Prazo.count() > 0 ? Prazo : TPrazoComando::PrazoPadrao();
}

TPrazoComando TSQLConnection::Vigia()
{
    return TPrazoComando(PrazoEmVigor(), [this](TCancelamento p_Como) {
        // Never FTrava: the late call holds it.
        std::lock_guard travaAnexo(FTravaAnexo);
        // The cancel acts on whatever attachment FAnexo holds at that moment and does nothing if
        // the attachment has already been taken out.
        if (FAnexo && FAnexo->Anexo)
            CancelaAnexo(FAnexo->Anexo, p_Como);
    });
}

void TSQLConnection::VerificaPrazo(const TPrazoComando& p_Prazo, const QString& p_Erro)
{
    // Nothing happens while the deadline has not run out, so calling this after a successful call
    // is cheap.
    if (!p_Prazo.Expirou())
        return;
    // Cancelled, or broken off: either way a later call could meet what is
    // left of the cancel. The next call attaches again.
    if (IAttachment* anexo = TiraAnexo())
        anexo->release();
    // With a 15000 ms deadline the message reads "...em 15000 ms...". It carries isc_net_read_err,
    // so the caller sees a lost connection.
    QString mensagem = QString("Sem resposta do banco de dados em %1 ms: a conexão foi dada como perdida.")
                           .arg(PrazoEmVigor().count());
    if (!p_Erro.isEmpty())
        mensagem += "\r\n" + p_Erro;
    throw ErroFirebird(mensagem, isc_net_read_err);
}

void TSQLConnection::Open()
{
    std::lock_guard trava(FTrava);
    // Checked again under FTrava, because GaranteAberta tests Connected before it takes the lock.
    if (Connected())
        return;
    IStatus* status = Master()->getStatus();
    ThrowStatusWrapper st(status);
    TLiberador<IStatus> liberaStatus{status};
    IUtil* util = Master()->getUtilInterface();
    try {
        const QByteArray codec = CodecDe(ParamValue("ServerCharSet"));
        TLiberador<IXpbBuilder> dpb{util->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0)};
        dpb->insertString(&st, isc_dpb_user_name, ParamValue("User_Name").toUtf8().constData());
        dpb->insertString(&st, isc_dpb_password, ParamValue("Password").toUtf8().constData());
        const QString charset = ParamValue("ServerCharSet").trimmed();
        // The connection character set is sent only when one is configured; with none, the
        // engine's default applies, but decoding still uses ISO-8859-1 from CodecDe.
        if (!charset.isEmpty())
            dpb->insertString(&st, isc_dpb_lc_ctype, charset.toLatin1().constData());
        const QString papel = ParamValue("rolename");
        // An empty value and the literal "RoleName" both leave the role out of the DPB.
        if (!papel.isEmpty() && papel != "RoleName")
            dpb->insertString(&st, isc_dpb_sql_role_name, papel.toUtf8().constData());
        dpb->insertInt(&st, isc_dpb_connect_timeout, TimeoutConexaoSegundos);
        // The database path is encoded with the connection's codec, not as UTF-8 or Latin-1 like
        // the other DPB strings.
        const QByteArray banco = QStringEncoder(codec.constData()).encode(ParamValue("Database"));
        // The DPB bytes are copied because the builder is disposed when this scope ends, while the
        // attach thread may still be using them.
        const QByteArray parametros(reinterpret_cast<const char*>(dpb->getBuffer(&st)),
                                    qsizetype(dpb->getBufferLength(&st)));
        IStatus* erro = nullptr;
        IAttachment* anexo = AnexaComPrazo(banco, parametros, PrazoEmVigor(), erro);
        if (erro) {
            TLiberador<IStatus> liberaErro{erro};
            // liberaErro disposes of the copied status while LancaErro's exception unwinds.
            LancaErro(erro);
        }
        // A nullptr with no error means the deadline passed before the attach returned.
        if (!anexo)
            throw ErroFirebird(QString("Sem resposta do banco de dados em %1 ms ao conectar: a conexão foi dada "
                                       "como perdida.")
                                   .arg(PrazoEmVigor().count()),
                               isc_net_connect_err);
        auto novo = std::make_unique<TAnexo>();
        novo->Anexo = anexo;
        novo->Codec = codec;
        // FAnexo is replaced under FTravaAnexo, so a concurrent cancel sees either the old entry
        // or the new one, never a half-built one.
        std::lock_guard travaAnexo(FTravaAnexo);
        FAnexo = std::move(novo);
    } catch (const FbException& e) {
        // Reached only from FbExceptions thrown while the DPB is being built; attach errors travel
        // in erro.
        LancaErro(e.getStatus());
    }
}

void TSQLConnection::Close()
{
    // The attachment leaves FAnexo before the detach starts, so other threads no longer find it.
    // The detach itself waits for the engine, up to the deadline.
    std::lock_guard trava(FTrava);
    if (IAttachment* anexo = TiraAnexo())
        Desanexa(anexo, PrazoEmVigor());
}

// Hands the detach to ExecutaAParte, so this call does not wait for the engine. Because the
// attachment is already out of FAnexo, a later Open can attach afresh at once.
void TSQLConnection::FechaAParte()
{
    std::lock_guard trava(FTrava);
    if (IAttachment* anexo = TiraAnexo())
        ExecutaAParte([anexo, prazo = PrazoEmVigor()] { Desanexa(anexo, prazo); });
}

namespace {

// One more reference to an attachment, for as long as something outside its
// owner's call may still use it.
class TReferenciaAnexo
{
public:
    // Adds a reference on construction and drops it on destruction; copying is deleted so the
    // count stays balanced.
    explicit TReferenciaAnexo(IAttachment* p_Anexo) : FAnexo(p_Anexo) { FAnexo->addRef(); }
    ~TReferenciaAnexo() { FAnexo->release(); }
    TReferenciaAnexo(const TReferenciaAnexo&) = delete;
    TReferenciaAnexo& operator=(const TReferenciaAnexo&) = delete;

private:
    IAttachment* FAnexo;
};

} // namespace

void TSQLConnection::Desanexa(IAttachment* p_Anexo, std::chrono::milliseconds p_Prazo)
{
    IStatus* status = Master()->getStatus();
    ThrowStatusWrapper st(status);
    TLiberador<IStatus> liberaStatus{status};
    // Out of FAnexo already: the deadline cancels through the pointer itself.
    // A successful detach (or the release after a failed one) drops the
    // owner's reference while the deadline still watches, and a cancel
    // started just before may still run: this reference, declared before the
    // deadline and so dropped after it has ended (no cancel runs any more),
    // keeps the interface alive for it. A cancel of a detached attachment
    // only fails.
    const TReferenciaAnexo referencia(p_Anexo);
    TPrazoComando prazo(p_Prazo, [p_Anexo](TCancelamento p_Como) { CancelaAnexo(p_Anexo, p_Como); });
    try {
        p_Anexo->detach(&st);
    } catch (const FbException&) {
        // A connection that is already broken cannot be detached: just let go.
        p_Anexo->release();
    }
}

IAttachment* TSQLConnection::TiraAnexo()
{
    std::lock_guard travaAnexo(FTravaAnexo);
    // Returns nullptr when nothing was ever attached. Otherwise the caller takes over the returned
    // reference and must detach or release it.
    if (!FAnexo)
        return nullptr;
    // Their release touches no network (the client defers the free): a dead
    // attachment lets them go at once.
    FAnexo->Preparados.clear();
    // FAnexo itself stays, with a null Anexo and its Codec, until Open replaces it.
    return std::exchange(FAnexo->Anexo, nullptr);
}

// Aborts the running operation at once with fb_cancel_abort, without waiting for a grace period,
// and does nothing when there is no attachment.
void TSQLConnection::Interrompe()
{
    std::lock_guard travaAnexo(FTravaAnexo);
    if (!FAnexo || !FAnexo->Anexo)
        return;
    IStatus* status = Master()->getStatus();
    CheckStatusWrapper verifica(status);
    FAnexo->Anexo->cancelOperation(&verifica, fb_cancel_abort);
    status->dispose();
}

// Asks for a raised cancel, which makes the running call fail while the attachment stays usable.
void TSQLConnection::Cancela()
{
    std::lock_guard travaAnexo(FTravaAnexo);
    if (FAnexo && FAnexo->Anexo)
        CancelaAnexo(FAnexo->Anexo, TCancelamento::Interrompe);
}

void TSQLConnection::GaranteAberta()
{
    // This test runs before FTrava is taken; Open tests again under the lock.
    if (!Connected())
        Open();
}

namespace {

ITransaction* IniciaTransacao(ThrowStatusWrapper& st, IAttachment* p_Anexo, bool p_Leitura)
{
    TLiberador<IXpbBuilder> tpb{Master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0)};
    // Reads run read-only and nowait, so a lock conflict fails at once. Writes wait for the
    // conflicting transaction to end. Both modes use read committed with record versions.
    tpb->insertTag(&st, p_Leitura ? isc_tpb_read : isc_tpb_write);
    tpb->insertTag(&st, isc_tpb_read_committed);
    tpb->insertTag(&st, isc_tpb_rec_version);
    tpb->insertTag(&st, p_Leitura ? isc_tpb_nowait : isc_tpb_wait);
    return p_Anexo->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
}

// Rolls a transaction back without raising: the error that led here is the
// one to report. On success the transaction is gone (p_Transacao cleared).
void DesfazQuieto(ITransaction*& p_Transacao)
{
    // A transaction that was never started, or is already gone, is skipped.
    if (!p_Transacao)
        return;
    IStatus* status = Master()->getStatus();
    CheckStatusWrapper verifica(status);
    p_Transacao->rollback(&verifica);
    // If the rollback fails the pointer stays set, so the caller can still release the interface.
    if (!(verifica.getState() & IStatus::STATE_ERRORS))
        p_Transacao = nullptr;
    status->dispose();
}

QString Texto(const QByteArray& p_Codec, const char* p_Bytes, int p_Tamanho)
{
    // A fresh decoder for each value, so no decoding state carries over from one column to the
    // next.
    QStringDecoder decodificador(p_Codec.constData());
    return decodificador.decode(QByteArrayView(p_Bytes, p_Tamanho));
}

QByteArray LeBlob(ThrowStatusWrapper& st, IAttachment* p_Anexo, ITransaction* p_Transacao, ISC_QUAD* p_Id)
{
    TLiberador<IBlob> blob{p_Anexo->openBlob(&st, p_Transacao, p_Id, 0, nullptr)};
    QByteArray dados;
    char pedaco[32768];
    for (;;) {
        unsigned lidos = 0;
        // At most 32768 bytes per call. RESULT_SEGMENT marks a piece of a longer segment and is
        // appended like a whole one; any other result ends the loop.
        const int r = blob->getSegment(&st, sizeof pedaco, pedaco, &lidos);
        if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT)
            dados.append(pedaco, int(lidos));
        else
            break;
    }
    blob->close(&st);
    // close also releases the blob, so the pointer is cleared to keep TLiberador from releasing it
    // again.
    blob.p = nullptr;
    return dados;
}

double Escala(qint64 p_Valor, int p_Escala)
{
    // Applies a decimal scale: 12345 with scale -2 gives 123.45, as a double.
    return double(p_Valor) * std::pow(10.0, p_Escala);
}

template <typename T>
QVariant Inteiro(const unsigned char* p_Dado, int p_Escala)
{
    T valor;
    // memcpy reads the value from the message buffer without relying on its alignment.
    std::memcpy(&valor, p_Dado, sizeof valor);
    if (p_Escala < 0)
        return Escala(qint64(valor), p_Escala);
    return QVariant::fromValue(qint64(valor));
}

} // namespace

TResultado TSQLConnection::Consulta(const QString& p_SQL, bool p_Escrita)
{
    std::lock_guard trava(FTrava);
    GaranteAberta();
    IStatus* status = Master()->getStatus();
    ThrowStatusWrapper st(status);
    TLiberador<IStatus> liberaStatus{status};
    IUtil* util = Master()->getUtilInterface();
    // Read while FTrava is held; the codec is copied so a cancel that empties FAnexo mid-query
    // cannot affect decoding.
    IAttachment* anexo = FAnexo->Anexo;
    const QByteArray codec = FAnexo->Codec;
    TResultado resultado;
    TLiberador<ITransaction> transacao;
    // Starts the watch before the transaction, so a start that hangs is cancelled too.
    const TPrazoComando prazo = Vigia();
    try {
        transacao.p = IniciaTransacao(st, anexo, !p_Escrita);
        const QByteArray sql = QStringEncoder(codec.constData()).encode(p_SQL);
        TLiberador<IStatement> comando{anexo->prepare(&st, transacao.p, 0, sql.constData(), SQL_DIALECT_V6,
                                                      IStatement::PREPARE_PREFETCH_METADATA)};
        TLiberador<IMessageMetadata> meta{comando->getOutputMetadata(&st)};
        const unsigned colunas = meta->getCount(&st);
        // Field names are column aliases decoded as UTF-8, independently of the connection codec.
        for (unsigned i = 0; i < colunas; ++i)
            resultado.Campos << QString::fromUtf8(meta->getAlias(&st, i));

        TLiberador<IResultSet> cursor{comando->openCursor(&st, transacao.p, nullptr, nullptr, meta.p, 0)};
        // One buffer of the output message's size is reused for every fetched row.
        std::vector<unsigned char> buffer(meta->getMessageLength(&st));
        while (cursor->fetchNext(&st, buffer.data()) == IStatus::RESULT_OK) {
            std::vector<QVariant> linha(colunas);
            for (unsigned i = 0; i < colunas; ++i) {
                const unsigned char* dado = buffer.data() + meta->getOffset(&st, i);
                short nulo = 0;
                std::memcpy(&nulo, buffer.data() + meta->getNullOffset(&st, i), sizeof nulo);
                // A NULL column keeps its default-constructed, invalid QVariant.
                if (nulo)
                    continue;
                const int escala = meta->getScale(&st, i);
                // The low bit of a type only marks the column as nullable, so it is masked off
                // before the switch.
                switch (meta->getType(&st, i) & ~1u) {
                case SQL_TEXT:
                    // Character set 1 is OCTETS, returned as raw bytes. CHAR values keep their
                    // trailing pad spaces.
                    if (meta->getCharSet(&st, i) == 1) // OCTETS
                        linha[i] = QByteArray(reinterpret_cast<const char*>(dado), int(meta->getLength(&st, i)));
                    else
                        linha[i] = Texto(codec, reinterpret_cast<const char*>(dado), int(meta->getLength(&st, i)));
                    break;
                case SQL_VARYING: {
                    unsigned short tamanho = 0;
                    std::memcpy(&tamanho, dado, sizeof tamanho);
                    // A VARYING field starts with a two-byte length, followed by that many bytes.
                    const char* bytes = reinterpret_cast<const char*>(dado) + 2;
                    if (meta->getCharSet(&st, i) == 1)
                        linha[i] = QByteArray(bytes, tamanho);
                    else
                        linha[i] = Texto(codec, bytes, tamanho);
                    break;
                }
                case SQL_SHORT: linha[i] = Inteiro<ISC_SHORT>(dado, escala); break;
                case SQL_LONG: linha[i] = Inteiro<ISC_LONG>(dado, escala); break;
                case SQL_INT64: linha[i] = Inteiro<ISC_INT64>(dado, escala); break;
                case SQL_FLOAT: {
                    float valor;
                    std::memcpy(&valor, dado, sizeof valor);
                    linha[i] = double(valor);
                    break;
                }
                case SQL_DOUBLE:
                case SQL_D_FLOAT: {
                    double valor;
                    std::memcpy(&valor, dado, sizeof valor);
                    linha[i] = valor;
                    break;
                }
                case SQL_TYPE_DATE: {
                    ISC_DATE data;
                    std::memcpy(&data, dado, sizeof data);
                    unsigned a, m, d;
                    util->decodeDate(data, &a, &m, &d);
                    linha[i] = QDate(int(a), int(m), int(d));
                    break;
                }
                case SQL_TYPE_TIME: {
                    ISC_TIME hora;
                    std::memcpy(&hora, dado, sizeof hora);
                    unsigned h, mi, s, fr;
                    util->decodeTime(hora, &h, &mi, &s, &fr);
                    // The fraction is in ten-thousandths of a second, so fr 12345 gives 1234 ms.
                    linha[i] = QTime(int(h), int(mi), int(s), int(fr / 10));
                    break;
                }
                case SQL_TIMESTAMP: {
                    ISC_TIMESTAMP momento;
                    std::memcpy(&momento, dado, sizeof momento);
                    unsigned a, m, d, h, mi, s, fr;
                    util->decodeDate(momento.timestamp_date, &a, &m, &d);
                    util->decodeTime(momento.timestamp_time, &h, &mi, &s, &fr);
                    linha[i] = QDateTime(QDate(int(a), int(m), int(d)), QTime(int(h), int(mi), int(s), int(fr / 10)));
                    break;
                }
                case SQL_BOOLEAN: linha[i] = bool(*dado); break;
                case SQL_BLOB: {
                    ISC_QUAD id;
                    std::memcpy(&id, dado, sizeof id);
                    const QByteArray bytes = LeBlob(st, anexo, transacao.p, &id);
                    // Sub-type 1 is a text blob, decoded with the codec; any other sub-type is
                    // returned as bytes.
                    if (meta->getSubType(&st, i) == 1)
                        linha[i] = Texto(codec, bytes.constData(), int(bytes.size()));
                    else
                        linha[i] = bytes;
                    break;
                }
                default:
                    break; // types this program never reads stay NULL
                }
            }
            resultado.Linhas.push_back(std::move(linha));
        }
        // Each of these calls also releases its interface, so the pointers are cleared to keep the
        // TLiberadors from releasing them a second time.
        cursor->close(&st);
        cursor.p = nullptr;
        comando->free(&st);
        comando.p = nullptr;
        transacao->commit(&st);
        transacao.p = nullptr;
    } catch (const FbException& e) {
        // The rollback is skipped once the deadline has expired: the attachment was cancelled and
        // LancaErro is about to drop it.
        if (FAnexo && FAnexo->Anexo && !prazo.Expirou())
            DesfazQuieto(transacao.p);
        LancaErro(e.getStatus(), &prazo);
    }
    // A query that completed only after the deadline expired is still reported as a lost
    // connection, and its rows are discarded.
    VerificaPrazo(prazo);
    return resultado;
}

template <typename TChamada>
auto TSQLConnection::NoAnexo(TChamada p_Chamada)
{
    std::lock_guard trava(FTrava);
    GaranteAberta();
    IStatus* status = Master()->getStatus();
    ThrowStatusWrapper st(status);
    TLiberador<IStatus> liberaStatus{status};
    const TPrazoComando prazo = Vigia();
    try {
        // Picks, at compile time, between calls that return nothing and calls whose value is
        // passed back after the deadline check.
        if constexpr (std::is_void_v<decltype(p_Chamada(st, FAnexo->Anexo))>) {
            p_Chamada(st, FAnexo->Anexo);
            VerificaPrazo(prazo);
        } else {
            auto resultado = p_Chamada(st, FAnexo->Anexo);
            VerificaPrazo(prazo);
            return resultado;
        }
    } catch (const FbException& e) {
        LancaErro(e.getStatus(), &prazo);
    }
}

void TSQLConnection::Verifica()
{
    // A round trip to the server; an error or a missed deadline raises like any other call.
    NoAnexo([](ThrowStatusWrapper& st, IAttachment* anexo) { anexo->ping(&st); });
}

IEvents* TSQLConnection::RegistraEventos(IEventCallback* p_Retorno, const QByteArray& p_Bloco)
{
    return NoAnexo([&](ThrowStatusWrapper& st, IAttachment* anexo) {
        // Registers interest in the events listed in p_Bloco; the caller receives the IEvents and
        // its reference.
        return anexo->queEvents(&st, p_Retorno, unsigned(p_Bloco.size()),
                                reinterpret_cast<const unsigned char*>(p_Bloco.constData()));
    });
}

void TSQLConnection::ExecutaEmTransacao(const QStringList& p_Comandos)
{
    // All commands share one write transaction. If any of them throws, the destructor rolls back
    // and none of them stays.
    TTransacaoEscrita transacao(*this);
    for (const QString& comando : p_Comandos)
        transacao.Executa(comando);
    transacao.Confirma();
}

// FTrava is initialised from the connection's FTrava before GaranteAberta and the transaction
// start run.
TTransacaoEscrita::TTransacaoEscrita(TSQLConnection& p_Conexao) : FConexao(p_Conexao), FTrava(p_Conexao.FTrava)
{
    FConexao.GaranteAberta();
    IStatus* status = Master()->getStatus();
    ThrowStatusWrapper st(status);
    TLiberador<IStatus> liberaStatus{status};
    const TPrazoComando prazo = FConexao.Vigia();
    try {
        FTransacao = IniciaTransacao(st, FConexao.FAnexo->Anexo, false);
    } catch (const FbException& e) {
        FConexao.LancaErro(e.getStatus(), &prazo);
    }
    FConexao.VerificaPrazo(prazo);
}

TTransacaoEscrita::~TTransacaoEscrita()
{
    Desfaz();
}

void TTransacaoEscrita::Executa(const QString& p_SQL)
{
    // Refuses to run once the transaction was committed or rolled back, or once the attachment was
    // dropped.
    if (!FTransacao || !FConexao.FAnexo || !FConexao.FAnexo->Anexo)
        throw EDatabaseError("Transação encerrada");
    IStatus* status = Master()->getStatus();
    ThrowStatusWrapper st(status);
    TLiberador<IStatus> liberaStatus{status};
    const QByteArray sql = QStringEncoder(FConexao.FAnexo->Codec.constData()).encode(p_SQL);
    const TPrazoComando prazo = FConexao.Vigia();
    try {
        // Runs the text directly, with no parameters and no output message.
        FConexao.FAnexo->Anexo->execute(&st, static_cast<ITransaction*>(FTransacao), 0, sql.constData(),
                                        SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr);
    } catch (const FbException& e) {
        FConexao.LancaErro(e.getStatus(), &prazo);
    }
    FConexao.VerificaPrazo(prazo);
}

namespace {

// Writes one parameter value into the statement's input buffer.
void PreencheParametro(ThrowStatusWrapper& st, IAttachment* p_Anexo, ITransaction* p_Transacao,
                       IMessageMetadata* p_Meta, unsigned p_Indice, const QVariant& p_Valor,
                       const QByteArray& p_Codec, unsigned char* p_Buffer)
{
    // An invalid QVariant is written as NULL, with an indicator of -1, and nothing else is filled
    // in.
    short nulo = p_Valor.isValid() ? 0 : -1;
    std::memcpy(p_Buffer + p_Meta->getNullOffset(&st, p_Indice), &nulo, sizeof nulo);
    if (nulo)
        return;
    unsigned char* dado = p_Buffer + p_Meta->getOffset(&st, p_Indice);
    const unsigned tamanho = p_Meta->getLength(&st, p_Indice);
    // A QByteArray goes in unchanged; any other value becomes a string encoded with the
    // connection's codec.
    const bool binario = p_Valor.typeId() == QMetaType::QByteArray;
    const QByteArray bytes = binario ? p_Valor.toByteArray()
                                     : QStringEncoder(p_Codec.constData()).encode(p_Valor.toString());
    switch (p_Meta->getType(&st, p_Indice) & ~1u) {
    case SQL_BLOB: {
        ISC_QUAD id;
        TLiberador<IBlob> blob{p_Anexo->createBlob(&st, p_Transacao, &id, 0, nullptr)};
        constexpr qsizetype Segmento = 32768;
        // Written in slices of at most 32768 bytes: 70000 bytes go as 32768, 32768 and 4464.
        for (qsizetype feito = 0; feito < bytes.size(); feito += Segmento)
            blob->putSegment(&st, unsigned(std::min(Segmento, bytes.size() - feito)), bytes.constData() + feito);
        blob->close(&st);
        blob.p = nullptr;
        // The buffer receives only the id of the new blob; its contents were written above.
        std::memcpy(dado, &id, sizeof id);
        return;
    }
    case SQL_VARYING: {
        // The limit applies to the encoded bytes, not to the characters.
        if (unsigned(bytes.size()) > tamanho)
            throw EDatabaseError(QString("Valor longo demais para o parâmetro %1").arg(p_Indice + 1));
        const unsigned short comprimento = static_cast<unsigned short>(bytes.size());
        std::memcpy(dado, &comprimento, sizeof comprimento);
        std::memcpy(dado + sizeof comprimento, bytes.constData(), comprimento);
        return;
    }
    case SQL_TEXT:
        if (unsigned(bytes.size()) > tamanho)
            throw EDatabaseError(QString("Valor longo demais para o parâmetro %1").arg(p_Indice + 1));
        // CHAR is fixed length, so the rest of the field is padded with spaces.
        std::memset(dado, ' ', tamanho);
        std::memcpy(dado, bytes.constData(), size_t(bytes.size()));
        return;
    case SQL_SHORT: {
        // The value is narrowed to the column's width by a plain cast.
        const ISC_SHORT valor = ISC_SHORT(p_Valor.toLongLong());
        std::memcpy(dado, &valor, sizeof valor);
        return;
    }
    case SQL_LONG: {
        const ISC_LONG valor = ISC_LONG(p_Valor.toLongLong());
        std::memcpy(dado, &valor, sizeof valor);
        return;
    }
    case SQL_INT64: {
        const ISC_INT64 valor = p_Valor.toLongLong();
        std::memcpy(dado, &valor, sizeof valor);
        return;
    }
    default:
        // Every type not handled above raises, naming the parameter counting from 1.
        throw EDatabaseError(QString("Tipo sem suporte no parâmetro %1").arg(p_Indice + 1));
    }
}

} // namespace

namespace {

TPreparado Prepara(ThrowStatusWrapper& st, IAttachment* p_Anexo, ITransaction* p_Transacao, const QByteArray& p_SQL)
{
    TPreparado preparado;
    preparado.Comando.reset(p_Anexo->prepare(&st, p_Transacao, 0, p_SQL.constData(), SQL_DIALECT_V6,
                                             IStatement::PREPARE_PREFETCH_INPUT_PARAMETERS));
    // Owned by TPreparado with the statement; it gives the buffer layout used by
    // ExecutaComParametros.
    preparado.Entrada.reset(preparado.Comando->getInputMetadata(&st));
    return preparado;
}

void ExecutaComParametros(ThrowStatusWrapper& st, IAttachment* p_Anexo, ITransaction* p_Transacao,
                          const TPreparado& p_Preparado, const QList<QVariant>& p_Parametros,
                          const QByteArray& p_Codec)
{
    IMessageMetadata* meta = p_Preparado.Entrada.get();
    // Three markers given two values raises "espera 3 parâmetros e recebeu 2" before anything is
    // executed.
    if (meta->getCount(&st) != unsigned(p_Parametros.size()))
        throw EDatabaseError(
            QString("O comando espera %1 parâmetros e recebeu %2").arg(meta->getCount(&st)).arg(p_Parametros.size()));
    // The vector starts zero-filled, so every unused byte of the input message is zero.
    std::vector<unsigned char> buffer(meta->getMessageLength(&st));
    for (unsigned i = 0; i < unsigned(p_Parametros.size()); ++i)
        PreencheParametro(st, p_Anexo, p_Transacao, meta, i, p_Parametros[qsizetype(i)], p_Codec, buffer.data());
    p_Preparado.Comando->execute(&st, p_Transacao, meta, buffer.data(), nullptr, nullptr);
}

} // namespace

void TTransacaoEscrita::Executa(const QString& p_SQL, const QList<QVariant>& p_Parametros)
{
    // Prepares the statement afresh on every call and frees it afterwards.
    ExecutaComValores(p_SQL, p_Parametros, false);
}

void TTransacaoEscrita::ExecutaPreparado(const QString& p_SQL, const QList<QVariant>& p_Parametros)
{
    // Keeps the prepared statement on the attachment for reuse by later calls with the same text.
    ExecutaComValores(p_SQL, p_Parametros, true);
}

void TTransacaoEscrita::ExecutaComValores(const QString& p_SQL, const QList<QVariant>& p_Parametros, bool p_Guarda)
{
    if (!FTransacao || !FConexao.FAnexo || !FConexao.FAnexo->Anexo)
        throw EDatabaseError("Transação encerrada");
    IStatus* status = Master()->getStatus();
    ThrowStatusWrapper st(status);
    TLiberador<IStatus> liberaStatus{status};
    IAttachment* anexo = FConexao.FAnexo->Anexo;
    auto* transacao = static_cast<ITransaction*>(FTransacao);
    const QByteArray codec = FConexao.FAnexo->Codec;
    const QByteArray sql = QStringEncoder(codec.constData()).encode(p_SQL);
    std::map<QByteArray, TPreparado>& preparados = FConexao.FAnexo->Preparados;
    const TPrazoComando prazo = FConexao.Vigia();
    try {
        if (!p_Guarda) {
            TPreparado avulso = Prepara(st, anexo, transacao, sql);
            ExecutaComParametros(st, anexo, transacao, avulso, p_Parametros, codec);
            avulso.Comando->free(&st);
            (void)avulso.Comando.release(); // free() released it as well
        } else {
            // The cache key is the encoded text, so only byte-identical SQL reuses an entry. The
            // cache lasts until TiraAnexo clears it, across transactions on the same attachment.
            auto guardado = preparados.find(sql);
            if (guardado == preparados.end())
                guardado = preparados.emplace(sql, Prepara(st, anexo, transacao, sql)).first;
            ExecutaComParametros(st, anexo, transacao, guardado->second, p_Parametros, codec);
        }
    } catch (const FbException& e) {
        if (p_Guarda && FConexao.FAnexo)
            FConexao.FAnexo->Preparados.erase(sql);
        FConexao.LancaErro(e.getStatus(), &prazo);
    }
    FConexao.VerificaPrazo(prazo);
}

void TTransacaoEscrita::Confirma()
{
    if (!FTransacao)
        return;
    IStatus* status = Master()->getStatus();
    ThrowStatusWrapper st(status);
    TLiberador<IStatus> liberaStatus{status};
    const TPrazoComando prazo = FConexao.Vigia();
    try {
        static_cast<ITransaction*>(FTransacao)->commit(&st);
        // Cleared only after the commit succeeds. A failed commit leaves FTransacao set, and the
        // destructor's rollback then applies.
        FTransacao = nullptr;
    } catch (const FbException& e) {
        FConexao.LancaErro(e.getStatus(), &prazo);
    }
    FConexao.VerificaPrazo(prazo);
}

void TTransacaoEscrita::Desfaz()
{
    if (!FTransacao)
        return;
    auto* transacao = static_cast<ITransaction*>(FTransacao);
    DesfazQuieto(transacao);
    // A rollback that failed leaves the interface in place, so it is released here; on success
    // DesfazQuieto has already cleared it.
    if (transacao)
        transacao->release();
    FTransacao = nullptr;
}

namespace {

int RespostaAoDesligamento(const int p_Motivo, const int, void*)
{
    // Only a shutdown caused by a signal is acted on; every other reason gets 0 back.
    if (p_Motivo != fb_shutrsn_signal)
        return 0;
    // The program ends in its own order; the engine keeps its attachments
    // meanwhile, so that no query fails with "connection shutdown" and is
    // taken for a lost server.
    SinaisEncerramento::Avisa(SIGTERM);
    return 1;
}

} // namespace

void EncerraAplicacaoAoSinal()
{
    ISC_STATUS_ARRAY status = {};
    // Registers the callback for the shutdown confirmation phase. The status array is not examined
    // afterwards.
    fb_shutdown_callback(status, RespostaAoDesligamento, fb_shut_confirmation, nullptr);
}
