#include "untErros_E_Excecoes.h"

#include "untMensagem.h"
#include "untLog.h"
#include "platform/ScriptPrivado.h"
#include "platform/SinaisEncerramento.h"
#include "platform/Sistema.h"
#include "platform/SysUtils.h"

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

constexpr int EsperaReinicioPadraoMs = 10000;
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
    const QString mensagem = Mensagem(p_E);
    QCoreApplication* aplicacao = QCoreApplication::instance();
    if (!aplicacao || QThread::currentThread() == aplicacao->thread()) {
        Trata(caso, mensagem);
        return;
    }
    // The caller (the poller) goes on; the window thread shows, logs and restarts.
    QMetaObject::invokeMethod(
        aplicacao,
        [caso, mensagem] {
            try {
                Trata(caso, mensagem);
            } catch (const std::exception& e) {
                // Nobody above to tell: the next failure tries again.
                qWarning().noquote() << "Reinício não realizado:" << Mensagem(e);
            }
        },
        Qt::QueuedConnection);
}

void TErros_E_Excecoes::Trata(TCasoExcecao p_Caso, const QString& p_Mensagem)
{
    const auto libera = qScopeGuard([] { EmTratamento = false; });
    Avisa(AvisoDeFalha);
    QString texto;
    QString linhaLog = "Connection refused: " + p_Mensagem;
    if (p_Caso == TCasoExcecao::ConexaoPerdida)
        texto = "A conexão com o Servidor foi perdida.\r\nVerifique sua conexão de rede e tente novamente.\r\n\r\n"
                + p_Mensagem;
    else if (p_Caso == TCasoExcecao::ConexaoRecusada)
        texto = "Não foi possível se conectar com o servidor.\r\nVerifique sua conexão de rede e se o servidor está "
                "em execução.\r\n\r\n"
                + p_Mensagem;
    else
        linhaLog = LogLido;
    if (!texto.isEmpty())
        ExibeMensagem(0, texto, TIconeMensagem::Erro | TBotoesMensagem::Ok, QString(), QString(), EsperaMensagemMs,
                      QStringList(), TBotaoPadrao::Primeiro, true);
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

QStringList TErros_E_Excecoes::LinhasScriptReinicio(qint64 p_IdProcesso, const QString& p_PastaPrograma,
                                                    const QString& p_NomeExecutavel, const QString& p_Script,
                                                    int p_EsperaMs)
{
    return {
        "#!/bin/sh",
        "# Restarts " + p_NomeExecutavel.toUpper()
            + " after the wait, once the old copy has ended, then removes itself.",
        "sleep " + QString::number(std::max(0, p_EsperaMs) / 1000.0, 'f', 3),
        LinhaEsperaFimProcesso(p_IdProcesso),
        "cd " + AspasShell(p_PastaPrograma) + " || exit 1",
        AspasShell("./" + p_NomeExecutavel) + " >/dev/null 2>&1 &",
        "rm -f " + AspasShell(p_Script),
    };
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
    const QString script = GravaScriptPrivado([&](const QString& p_Caminho) {
        return LinhasScriptReinicio(id, pastaPrograma, QFileInfo(executavel).fileName(), p_Caminho, espera);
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
