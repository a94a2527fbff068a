// A display's heartbeat: one row about itself in the office database
// (ATEND_PAINEL), so that the desks can tell which screens show calls. Written
// from a thread of its own, on an attachment of its own, in one short
// transaction: at start, at each change of state and once a period otherwise.
// A failed beat never stops the display; a database without the table is
// told once in the log and left alone.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

enum class TEstadoPainel
{
    Exibindo,     // showing calls
    Reconectando, // the connection failed, or the display restarts itself: it will be back
    Atualizando,  // a newer release is being installed
    Encerrando,   // the display is ending (day end, shutdown, window closed)
};

// The state as stored in ATEND_PAINEL.ESTADO ("EXIBINDO", ...).
QString TextoEstadoPainel(TEstadoPainel p_Estado);
// The state for a stored text; none for a text this program does not write.
std::optional<TEstadoPainel> EstadoPainelDoTexto(const QString& p_Texto);

// Who the screen is: its row is found by host and data folder (two displays
// on one machine run from two folders), the rest is written at each beat.
struct TIdentidadePainel
{
    QString Nome; // NOME_PAINEL of TAVOR_CLIENTE.INI, or the workstation identification
    QString Host;
    QString Pasta;
    QString Identificacao;
    QString Versao;
    QSize Tela;
};

// The identity of this display: the workstation facts of TInfoConexao, the
// name from TAVOR_CLIENTE.INI (section GERAL, key NOME_PAINEL) in its folder.
TIdentidadePainel IdentidadeDestePainel(const QSize& p_Tela);

struct TTemposSinalPainel
{
    // Between two beats when nothing changes.
    std::chrono::milliseconds Intervalo{60000};
    // How long Para lets a last beat run before breaking off the attachment.
    std::chrono::milliseconds EsperaFim{500};

    // The defaults, with the interval from TAVOR_SINAL_PAINEL_MS when set
    // (tests and benchmarks beat faster).
    static TTemposSinalPainel DoAmbiente();
};

class TSinalPainel
{
public:
    // The table's name, for the log and the desk tool.
    static constexpr const char* Tabela = "ATEND_PAINEL";

    // p_Params: the program connection's parameter list (TSQLConnection::Params).
    TSinalPainel(const QStringList& p_Params, const TIdentidadePainel& p_Identidade,
                 const TTemposSinalPainel& p_Tempos = {});
    // Stops (see Para).
    ~TSinalPainel();
    TSinalPainel(const TSinalPainel&) = delete;
    TSinalPainel& operator=(const TSinalPainel&) = delete;

    // Starts beating in p_Estado; returns at once.
    void Inicia(TEstadoPainel p_Estado = TEstadoPainel::Exibindo);
    // A new state is written at once (by the thread); the same state again
    // changes nothing.
    void DefineEstado(TEstadoPainel p_Estado);
    // The call on the screen now ("F-12 Mesa 02"), written with the next beat.
    void ChamadaExibida(const QString& p_Chamada);
    // Writes a state change still pending, for at most EsperaFim, then ends
    // the thread. From any thread but the window's own event handling.
    void Para();
    // The last word of a process about to end by itself (a restart): p_Estado
    // is written at once, waited for at most p_Espera, and the beating goes
    // on. True when the row holds it. A silent server holds no one up.
    bool DefineEstadoEAguarda(TEstadoPainel p_Estado, std::chrono::milliseconds p_Espera);

    // Beats written so far.
    quint64 Sinais() const;
    // Whether the database lacks the table (beating then stopped).
    bool TabelaAusente() const;

private:
    struct TEstado;
    class TBatedor;
    std::shared_ptr<TEstado> FEstado;
    std::thread FThread;
};
