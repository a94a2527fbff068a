/*
 * Decides whether the workstation's clock should be set from a time read off the server, and logs
 * each reading. DecideAcertoRelogio makes the decision from the difference and the network-sync
 * flag alone. AcertaRelogioPeloServidor reads the local time from TSistema and asks for that
 * decision. It changes the clock only in the Acertar case, then writes one log line whatever the
 * outcome.
 */
#include "untAcertoRelogio.h"

#include "diagnostics/untLog.h"
#include "platform/Sistema.h"

#include <cstdlib>

TAcertoRelogio DecideAcertoRelogio(qint64 p_DiferencaMs, bool p_SincronizadoPelaRede)
{
    // Network time is checked first, so it wins even when the clocks are far apart.
    if (p_SincronizadoPelaRede)
        return TAcertoRelogio::SincronizadoPelaRede;
    // The bound is inclusive and llabs treats ahead and behind alike: 2000 or -2000 ms keeps the
    // clock, 2001 sets it.
    if (std::llabs(p_DiferencaMs) <= ToleranciaRelogioMs)
        return TAcertoRelogio::DentroDaTolerancia;
    return TAcertoRelogio::Acertar;
}

namespace {

QString Segundos(qint64 p_Ms)
{
    const QString sinal = p_Ms < 0 ? "-" : "+";
    const qint64 ms = std::llabs(p_Ms);
    // The sign is always shown and milliseconds are zero-padded: -1234 gives "-1,234 s", 5 gives
    // "+0,005 s".
    return sinal + QString::number(ms / 1000) + "," + QString::number(ms % 1000).rightJustified(3, '0') + " s";
}

} // namespace

void AcertaRelogioPeloServidor(const QDateTime& p_Servidor)
{
    TSistema& sistema = TSistema::Instancia();
    const QDateTime estacao = sistema.Agora();
    // Positive when the server is ahead, that is, when the workstation is behind.
    const qint64 diferenca = estacao.msecsTo(p_Servidor);
    QString resultado;
    switch (DecideAcertoRelogio(diferenca, sistema.RelogioSincronizadoPelaRede())) {
    case TAcertoRelogio::SincronizadoPelaRede:
        resultado = "mantido: sincronizado pela rede (NTP)";
        break;
    case TAcertoRelogio::DentroDaTolerancia:
        resultado = "mantido: diferença de até " + QString::number(ToleranciaRelogioMs / 1000) + " s";
        break;
    case TAcertoRelogio::Acertar:
        // A refusal to change the clock only changes the logged text; nothing is thrown.
        resultado = sistema.AjustaRelogio(p_Servidor) ? "acertado pelo servidor"
                                                      : "não acertado: o sistema não permitiu mudar o relógio";
        break;
    }
    const QString formato = "dd/MM/yyyy hh:mm:ss,zzz";
    try {
        GravaLog("Relógio da estação " + estacao.toString(formato) + ", do servidor " + p_Servidor.toString(formato)
                     + ", diferença " + Segundos(diferenca) + ": " + resultado,
                 "S");
    } catch (const std::exception&) {
        // An unwritable log must not cost the display its server date.
    }
}
