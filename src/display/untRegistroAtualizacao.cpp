/*
 * Writes the update's log lines with any std::exception from the log swallowed. It also shows the
 * notice for an update that cannot be made: a log line, then an error message with an OK button
 * and the wait below.
 */
#include "untRegistroAtualizacao.h"

#include "diagnostics/untLog.h"
#include "diagnostics/untMensagem.h"

#include <QStringList>

namespace {

// Milliseconds, so 8 seconds, passed to ExibeMensagem as the notice's wait.
constexpr int EsperaAvisoMs = 8000;

} // namespace

void RegistraAtualizacao(const QString& p_Linha)
{
    try {
        GravaLog(p_Linha, "S");
    } catch (const std::exception&) {
        // The display goes on without its log.
    }
}

void AvisaAtualizacaoNaoRealizada(const QString& p_Motivo)
{
    RegistraAtualizacao("Atualização não realizada: " + p_Motivo);
    ExibeMensagem(0,
                  "Não foi possível atualizar o sistema:\r\n" + p_Motivo
                      + "\r\n\r\nO sistema continua na versão atual e tentará de novo no próximo início.",
                  TIconeMensagem::Erro | TBotoesMensagem::Ok, QString(), QString(), EsperaAvisoMs, QStringList(),
                  TBotaoPadrao::Primeiro, true);
}
