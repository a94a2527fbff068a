#include "untErros_E_Excecoes.h"

#include "untFalhaBanco.h"
#include "untMensagem.h"
#include "untLog.h"
#include "platform/ScriptPrivado.h"
#include "platform/SinaisEncerramento.h"
#include "platform/Sistema.h"
#include "platform/SysUtils.h"
#include "platform/TentativasPartida.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <mutex>

std::atomic<bool> gv_ReiniciarSistema{false};

namespace {

// The new copy starts as soon as the old one has ended: a pause here would be
// a black screen in the waiting room.
constexpr int EsperaReinicioPadraoMs = 0;
const QString LogLido = "Remote error: Error reading data from the connection";

// Set while a recognised failure is handled or queued for the window thread.
std::atomic<bool> EmTratamento{false};

std::mutex TravaAviso;
std::function<void()> AvisoDeReinicio;
std::function<void()> AvisoDeFalha;

void Avisa(const std::function<void()>& p_Aviso)
{
    std::function<void()> aviso;
    {
        std::lock_guard trava(TravaAviso);
        aviso = p_Aviso;
    }
    if (!aviso)
        return;
    try {
        aviso();
    } catch (const std::exception& e) {
        qWarning().noquote() << "Aviso não dado:" << e.what();
    }
}

void AvisaReinicio()
{
    Avisa(AvisoDeReinicio);
}

QString Mensagem(const std::exception& p_E)
{
    if (const auto* erro = dynamic_cast<const Exception*>(&p_E))
        return erro->Message();
    return QString::fromLocal8Bit(p_E.what());
}

// The reason the screen gives, in Portuguese: the one the database's error
// code names, or else the one the failure's kind implies.
QString MotivoNaTela(TCasoExcecao p_Caso, const std::exception& p_E)
{
    const auto* banco = dynamic_cast<const EDatabaseError*>(&p_E);
    const QString motivo = banco ? TextoMotivoFalha(banco->Motivo()) : QString();
    if (!motivo.isEmpty())
        return motivo;
    return TextoMotivoFalha(p_Caso == TCasoExcecao::ConexaoRecusada ? TMotivoFalhaBanco::ServidorInacessivel
                                                                     : TMotivoFalhaBanco::ConexaoPerdida);
}

} // namespace

TCasoExcecao TErros_E_Excecoes::Classifica(const std::exception& p_E)
{
    if (dynamic_cast<const EServicoExterno*>(&p_E))
        return TCasoExcecao::Nenhum;
    const QString mensagem = Mensagem(p_E);
    const auto* banco = dynamic_cast<const EDatabaseError*>(&p_E);
    if ((banco && banco->ConexaoPerdida()) || mensagem.contains("Unable to complete network"))
        return TCasoExcecao::ConexaoPerdida;
    if (mensagem.contains(LogLido))
        return TCasoExcecao::LeituraRemota;
    if (mensagem.contains("Connection refused"))
        return TCasoExcecao::ConexaoRecusada;
    return TCasoExcecao::Nenhum;
}

void TErros_E_Excecoes::ManipulaExcecoes(QObject*, const std::exception& p_E)
{
    // While the program ends on a signal, closed connections are its own doing.
    if (SinaisEncerramento::Recebido())
        return;
    const TCasoExcecao caso = Classifica(p_E);
    if (caso == TCasoExcecao::Nenhum || EmTratamento.exchange(true))
        return;
    // The server's own words (and code) for the log and the message's details.
    const QString detalhes = TextoFalhaParaLog(p_E);
    const QString motivo = MotivoNaTela(caso, p_E);
    QCoreApplication* aplicacao = QCoreApplication::instance();
    if (!aplicacao || QThread::currentThread() == aplicacao->thread()) {
        Trata(caso, motivo, detalhes);
        return;
    }
    // The caller (the poller) goes on; the window thread shows, logs and restarts.
    QMetaObject::invokeMethod(
        aplicacao,
        [caso, motivo, detalhes] {
            try {
                Trata(caso, motivo, detalhes);
            } catch (const std::exception& e) {
                // Nobody above to tell: the next failure tries again.
                qWarning().noquote() << "Reinício não realizado:" << Mensagem(e);
            }
        },
        Qt::QueuedConnection);
}

void TErros_E_Excecoes::Trata(TCasoExcecao p_Caso, const QString& p_Motivo, const QString& p_Detalhes)
{
    const auto libera = qScopeGuard([] { EmTratamento = false; });
    Avisa(AvisoDeFalha);
    QString texto;
    QString linhaLog = "Connection refused: " + p_Detalhes;
    // On screen the reason in Portuguese; the server's English stays in the
    // log and in the message's details, for support.
    if (p_Caso == TCasoExcecao::ConexaoPerdida)
        texto = "A conexão com o Servidor foi perdida.\r\nVerifique sua conexão de rede e tente novamente.\r\n\r\n"
                + p_Motivo;
    else if (p_Caso == TCasoExcecao::ConexaoRecusada)
        texto = "Não foi possível se conectar com o servidor.\r\nVerifique sua conexão de rede e se o servidor está "
                "em execução.\r\n\r\n"
                + p_Motivo;
    else
        linhaLog = LogLido;
    if (!texto.isEmpty())
        ExibeMensagem(0, texto, TIconeMensagem::Erro | TBotoesMensagem::Ok, QString(), QString(), EsperaMensagemMs,
                      QStringList(), TBotaoPadrao::Primeiro, true, QString(), p_Detalhes);
    try {
        GravaLog(linhaLog, "S");
    } catch (const std::exception&) {
        // An unwritable log must not keep the display from restarting.
    }
    if (SinaisEncerramento::Recebido())
        return; // asked to end meanwhile: no new copy
    if (gv_ReiniciarSistema)
        ForcaReiniciarSistema();
    else
        FinalizaProcesso(TSistema::Instancia().CaminhoExecutavel());
}

bool TErros_E_Excecoes::TratamentoEmCurso()
{
    return EmTratamento;
}

int TErros_E_Excecoes::EsperaReinicioMs()
{
    bool ok = false;
    const int espera = qEnvironmentVariableIntValue("TAVOR_ESPERA_REINICIO_MS", &ok);
    return ok && espera >= 0 ? espera : EsperaReinicioPadraoMs;
}

QStringList TErros_E_Excecoes::LinhasScriptReinicio(const TScriptReinicio& p_Script)
{
    const QString remove = "rm -f " + AspasShell(p_Script.Script);
    QStringList linhas{
        "#!/bin/sh",
        "# Restarts " + p_Script.NomeExecutavel.toUpper()
            + " as soon as the old copy has ended; removes itself once the new copy holds the display's lock.",
    };
    if (p_Script.EsperaMs > 0)
        linhas << "sleep " + QString::number(p_Script.EsperaMs / 1000.0, 'f', 3);
    linhas << LinhaEsperaFimProcesso(p_Script.IdProcesso) << LinhaFuncaoEsperaTrava(p_Script.Trava)
           << "cd " + AspasShell(p_Script.PastaPrograma) + " || { " + remove + "; exit 1; }"
           // The attempt is a number of ours: nothing from outside reaches the command line.
           << QString(TentativasPartida::Variavel) + "=" + QString::number(std::max(1, p_Script.Tentativa)) + " "
                  + AspasShell("./" + p_Script.NomeExecutavel) + " >/dev/null 2>&1 &"
           << "espera_trava $!" << remove;
    return linhas;
}

void TErros_E_Excecoes::ForcaReiniciarSistema()
{
    FinalizaProcesso(IniciaReinicio());
}

QString TErros_E_Excecoes::IniciaReinicio()
{
    TSistema& sistema = TSistema::Instancia();
    const QString executavel = sistema.CaminhoExecutavel();
    const QString pastaPrograma = QFileInfo(executavel).absolutePath();
    const qint64 id = sistema.IdProcesso();
    const int espera = EsperaReinicioMs();
    // Written where only this user can write, and waiting inside itself: nothing
    // is opened again by its name after a wait.
    const int tentativa = TentativasPartida::Proxima();
    const QString script = GravaScriptPrivado([&](const QString& p_Caminho) {
        TScriptReinicio reinicio;
        reinicio.IdProcesso = id;
        reinicio.PastaPrograma = pastaPrograma;
        reinicio.NomeExecutavel = QFileInfo(executavel).fileName();
        reinicio.Script = p_Caminho;
        // The lock lives in the scripts' own folder.
        reinicio.Trava = QFileInfo(p_Caminho).absolutePath() + '/' + NomeTravaExibicao;
        reinicio.Tentativa = tentativa;
        reinicio.EsperaMs = espera;
        return LinhasScriptReinicio(reinicio);
    });
    if (!QDir::setCurrent(pastaPrograma)) {
        QFile::remove(script);
        throw Exception("Não foi possível tornar " + pastaPrograma + " a pasta atual");
    }
    if (!IniciaScriptPrivado(script, pastaPrograma))
        throw Exception("Não foi possível iniciar o script de reinício " + script);
    AvisaReinicio();
    return executavel;
}

void TErros_E_Excecoes::DefineAvisoDeReinicio(std::function<void()> p_Aviso)
{
    std::lock_guard trava(TravaAviso);
    AvisoDeReinicio = std::move(p_Aviso);
}

void TErros_E_Excecoes::DefineAvisoDeFalha(std::function<void()> p_Aviso)
{
    std::lock_guard trava(TravaAviso);
    AvisoDeFalha = std::move(p_Aviso);
}
