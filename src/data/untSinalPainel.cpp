#include "untSinalPainel.h"

#include "diagnostics/untLog.h"
#include "platform/Sistema.h"
#include "platform/SysUtils.h"
#include "untFioConexao.h"
#include "untInfoConexao.h"
#include "untSQLConnection.h"

#include <QVariant>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace {

using TRelogio = std::chrono::steady_clock;

// The table and the procedure that writes a beat (db/paineis.sql).
const QString TabelaExiste =
    "SELECT (SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'ATEND_PAINEL') + (SELECT COUNT(*) FROM "
    "RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'SP_SINAL_PAINEL') FROM RDB$DATABASE";

// A procedure, not a MERGE: its plan is made once on the server, so a beat
// costs little more than its short transaction. The moments the display
// knows by its own clock go as their age, so that a workstation clock that
// is off changes nothing.
const QString Batida = "EXECUTE PROCEDURE SP_SINAL_PAINEL(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

struct TTextoEstado
{
    TEstadoPainel Estado;
    const char* Texto;
};

constexpr TTextoEstado TextosEstado[] = {
    {TEstadoPainel::Exibindo, "EXIBINDO"},
    {TEstadoPainel::Reconectando, "RECONECTANDO"},
    {TEstadoPainel::Atualizando, "ATUALIZANDO"},
    {TEstadoPainel::Encerrando, "ENCERRANDO"},
};

// A beat on an attachment that failed sooner than this is tried once more on
// a new one.
constexpr std::chrono::seconds TentaOutroAnexoAte{1};

qint64 IdadeMs(TRelogio::time_point p_Momento)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(TRelogio::now() - p_Momento).count();
}

void RegistraNoLog(const QString& p_Texto)
{
    try {
        GravaLog(p_Texto, "S");
    } catch (const Exception&) {
        // An unwritable log must not stop the beating.
    }
}

} // namespace

QString TextoEstadoPainel(TEstadoPainel p_Estado)
{
    for (const TTextoEstado& texto : TextosEstado)
        if (texto.Estado == p_Estado)
            return texto.Texto;
    return {};
}

std::optional<TEstadoPainel> EstadoPainelDoTexto(const QString& p_Texto)
{
    for (const TTextoEstado& texto : TextosEstado)
        if (p_Texto.trimmed() == texto.Texto)
            return texto.Estado;
    return std::nullopt;
}

TIdentidadePainel IdentidadeDestePainel(const QSize& p_Tela)
{
    const TInfoConexao& info = TInfoConexao::GetInstance();
    const QString nome =
        LeIni(info.PastaSistema + "TAVOR_CLIENTE.INI", "GERAL", "NOME_PAINEL", QString()).trimmed();
    return {nome.isEmpty() ? info.IdentificacaoEstacao : nome,
            info.NomeEstacao,
            info.PastaSistema,
            info.IdentificacaoEstacao,
            info.VersaoSistema,
            p_Tela};
}

TTemposSinalPainel TTemposSinalPainel::DoAmbiente()
{
    TTemposSinalPainel tempos;
    bool ok = false;
    const int intervalo = qEnvironmentVariableIntValue("TAVOR_SINAL_PAINEL_MS", &ok);
    if (ok && intervalo > 0)
        tempos.Intervalo = std::chrono::milliseconds(intervalo);
    return tempos;
}

struct TSinalPainel::TEstado : TParadaFio
{
    QStringList Params;
    TIdentidadePainel Identidade;
    TTemposSinalPainel Tempos;
    TRelogio::time_point Inicio = TRelogio::now();

    bool Mudou = false; // a state to write at once
    TEstadoPainel Estado = TEstadoPainel::Exibindo;
    // Each change of state is numbered: the last one a beat tried to write,
    // and the last one written.
    quint64 Mudanca = 0;
    quint64 MudancaTentada = 0;
    quint64 MudancaGravada = 0;
    QString Chamada;
    std::optional<TRelogio::time_point> ChamadaEm;

    std::atomic<quint64> Sinais{0};
    std::atomic<bool> TabelaAusente{false};
};

// The thread's work: wait for a change or the period, beat, again.
class TSinalPainel::TBatedor
{
public:
    explicit TBatedor(std::shared_ptr<TEstado> p_Estado) : FEstado(std::move(p_Estado)), FConexao(FEstado->Conexao)
    {
        FConexao.Params = FEstado->Params;
    }

    ~TBatedor() { FConexao.Close(); }

    void Executa()
    {
        while (Bate()) {
            std::unique_lock trava(FEstado->Trava);
            // The minute's wait goes through the platform, which tests shorten.
            TSistema::Instancia().EsperaSinal(FEstado->Sinal, trava, int(FEstado->Tempos.Intervalo.count()),
                                              [this] { return FEstado->Parar || FEstado->Mudou; });
            if (FEstado->Parar && !FEstado->Mudou)
                return;
        }
    }

private:
    // False when beating is over (asked to stop, or no table).
    bool Bate()
    {
        QList<QVariant> valores;
        bool parar;
        quint64 mudanca;
        {
            std::lock_guard trava(FEstado->Trava);
            FEstado->Mudou = false;
            parar = FEstado->Parar;
            mudanca = FEstado->Mudanca;
            const TIdentidadePainel& id = FEstado->Identidade;
            // Cut to the columns' sizes: a long name must not fail every beat.
            valores = {id.Host.left(100),
                       id.Pasta.left(200),
                       id.Nome.left(60),
                       id.Identificacao.left(60),
                       id.Versao.left(20),
                       IdadeMs(FEstado->Inicio),
                       TextoEstadoPainel(FEstado->Estado),
                       FEstado->ChamadaEm ? QVariant(FEstado->Chamada.left(60)) : QVariant(),
                       FEstado->ChamadaEm ? QVariant(IdadeMs(*FEstado->ChamadaEm)) : QVariant(),
                       id.Tela.width(),
                       id.Tela.height()};
        }
        bool gravado = false;
        bool tabela = true;
        try {
            tabela = Grava(valores);
            gravado = tabela;
            if (gravado && std::exchange(FFalhando, false))
                RegistraNoLog("Sinal do painel gravado novamente");
        } catch (const Exception& e) {
            if (!std::exchange(FFalhando, true))
                RegistraNoLog("Sinal do painel não gravado (a exibição continua): " + e.Message());
            FConexao.Close();
        }
        {
            std::lock_guard trava(FEstado->Trava);
            FEstado->MudancaTentada = mudanca;
            if (gravado)
                FEstado->MudancaGravada = mudanca;
        }
        FEstado->Sinal.notify_all();
        return tabela && !parar;
    }

    // One beat, attaching first when needed; false when the database has no
    // table for the beats.
    bool Grava(const QList<QVariant>& p_Valores)
    {
        const bool anexoNovo = !FConexao.Connected();
        if (anexoNovo && !Anexa())
            return false;
        const TRelogio::time_point inicio = TRelogio::now();
        try {
            Escreve(p_Valores);
        } catch (const EDatabaseError& e) {
            // An attachment the server dropped since the last beat (restarted,
            // ended by hand) fails at once: this beat goes on a new one. A
            // silent server, which took the whole deadline, waits for the next.
            if (anexoNovo || !e.ConexaoPerdida() || TRelogio::now() - inicio > TentaOutroAnexoAte)
                throw;
            FConexao.Close();
            if (!Anexa())
                return false;
            Escreve(p_Valores);
        }
        ++FEstado->Sinais;
        return true;
    }

    // The statement stays prepared on the attachment: the server compiles it
    // once, not at every beat.
    void Escreve(const QList<QVariant>& p_Valores)
    {
        TTransacaoEscrita transacao(FConexao);
        transacao.ExecutaPreparado(Batida, p_Valores);
        transacao.Confirma();
    }

    // False when the database has no table for the beats.
    bool Anexa()
    {
        FConexao.Open();
        const TResultado resultado = FConexao.Consulta(TabelaExiste);
        if (!resultado.Linhas.empty() && resultado.Linhas.front().at(0).toLongLong() == 2)
            return true;
        FEstado->TabelaAusente = true;
        RegistraNoLog(QString("Sinal do painel desligado: o banco não tem a tabela %1 (tavor_criar_banco a cria)")
                          .arg(Tabela));
        FConexao.Close();
        return false;
    }

    std::shared_ptr<TEstado> FEstado;
    TSQLConnection& FConexao;
    bool FFalhando = false; // the current outage is in the log
};

TSinalPainel::TSinalPainel(const QStringList& p_Params, const TIdentidadePainel& p_Identidade,
                           const TTemposSinalPainel& p_Tempos)
    : FEstado(std::make_shared<TEstado>())
{
    FEstado->Params = p_Params;
    FEstado->Identidade = p_Identidade;
    FEstado->Tempos = p_Tempos;
}

TSinalPainel::~TSinalPainel()
{
    Para();
}

void TSinalPainel::Inicia(TEstadoPainel p_Estado)
{
    if (FThread.joinable())
        return;
    {
        std::lock_guard trava(FEstado->Trava);
        FEstado->Estado = p_Estado;
        ++FEstado->Mudanca; // the first beat writes it
    }
    FThread = IniciaFio(FEstado, [estado = FEstado] { TBatedor(estado).Executa(); }, "Sinal do painel encerrado: ");
}

void TSinalPainel::DefineEstado(TEstadoPainel p_Estado)
{
    std::lock_guard trava(FEstado->Trava);
    if (FEstado->Estado == p_Estado)
        return;
    FEstado->Estado = p_Estado;
    FEstado->Mudou = true;
    ++FEstado->Mudanca;
    FEstado->Sinal.notify_all();
}

bool TSinalPainel::DefineEstadoEAguarda(TEstadoPainel p_Estado, std::chrono::milliseconds p_Espera)
{
    DefineEstado(p_Estado);
    std::unique_lock trava(FEstado->Trava);
    const quint64 mudanca = FEstado->Mudanca;
    if (!FThread.joinable())
        return false;
    FEstado->Sinal.wait_for(trava, p_Espera,
                            [&] { return FEstado->MudancaTentada >= mudanca || FEstado->Terminou; });
    return FEstado->MudancaGravada >= mudanca;
}

void TSinalPainel::ChamadaExibida(const QString& p_Chamada)
{
    std::lock_guard trava(FEstado->Trava);
    FEstado->Chamada = p_Chamada;
    FEstado->ChamadaEm = TRelogio::now();
}

void TSinalPainel::Para()
{
    EncerraFio(FThread, *FEstado, FEstado->Tempos.EsperaFim);
}

quint64 TSinalPainel::Sinais() const
{
    return FEstado->Sinais;
}

bool TSinalPainel::TabelaAusente() const
{
    return FEstado->TabelaAusente;
}
