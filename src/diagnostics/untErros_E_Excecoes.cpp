#include "untErros_E_Excecoes.h"

#include "untMensagem.h"
#include "untLog.h"
#include "data/untSQLConnection.h"
#include "platform/ScriptPrivado.h"
#include "platform/Sistema.h"
#include "platform/SysUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>

std::atomic<bool> gv_ReiniciarSistema{false};

namespace {

constexpr int EsperaMensagemMs = 8000;
constexpr int EsperaReinicioPadraoMs = 10000;
const QString LogLido = "Remote error: Error reading data from the connection";

QString Mensagem(const std::exception& p_E)
{
    if (const auto* erro = dynamic_cast<const Exception*>(&p_E))
        return erro->Message();
    return QString::fromLocal8Bit(p_E.what());
}

} // namespace

int TErros_E_Excecoes::Classifica(const std::exception& p_E)
{
    if (dynamic_cast<const EServicoExterno*>(&p_E))
        return 0;
    const QString mensagem = Mensagem(p_E);
    const auto* banco = dynamic_cast<const EDatabaseError*>(&p_E);
    // Firebird reports a server that went away by code, in its own words.
    if ((banco && EhErroDeConexaoPerdida(banco->Codigo())) || mensagem.contains("Unable to complete network"))
        return 1;
    if (mensagem.contains(LogLido))
        return 2;
    if (mensagem.contains("Connection refused"))
        return 3;
    return 0;
}

void TErros_E_Excecoes::ManipulaExcecoes(QObject*, const std::exception& p_E)
{
    const int caso = Classifica(p_E);
    if (caso == 0)
        return;
    const QString mensagem = Mensagem(p_E);
    if (qApp && QThread::currentThread() != qApp->thread())
        QMetaObject::invokeMethod(qApp, [this, caso, mensagem] { Trata(caso, mensagem); },
                                  Qt::BlockingQueuedConnection);
    else
        Trata(caso, mensagem);
}

void TErros_E_Excecoes::Trata(int p_Caso, const QString& p_Mensagem)
{
    QString texto;
    QString linhaLog = "Connection refused: " + p_Mensagem;
    if (p_Caso == 1)
        texto = "A conexão com o Servidor foi perdida.\r\nVerifique sua conexão de rede e tente novamente.\r\n\r\n"
                + p_Mensagem;
    else if (p_Caso == 3)
        texto = "Não foi possível se conectar com o servidor.\r\nVerifique sua conexão de rede e se o servidor está "
                "em execução.\r\n\r\n"
                + p_Mensagem;
    else
        linhaLog = LogLido;
    if (!texto.isEmpty())
        ExibeMensagem(0, texto, TIconeMensagem::Erro | TBotoesMensagem::Ok, QString(), QString(), EsperaMensagemMs, QStringList(), TBotaoPadrao::Primeiro, true);
    try {
        GravaLog(linhaLog, "S");
    } catch (const std::exception&) {
        // An unwritable log must not keep the display from restarting.
    }
    if (gv_ReiniciarSistema)
        ForcaReiniciarSistema();
    else
        FinalizaProcesso(TSistema::Instancia().CaminhoExecutavel());
}

int TErros_E_Excecoes::EsperaReinicioMs()
{
    bool ok = false;
    const int espera = qEnvironmentVariableIntValue("TAVOR_ESPERA_REINICIO_MS", &ok);
    return ok && espera >= 0 ? espera : EsperaReinicioPadraoMs;
}

QStringList TErros_E_Excecoes::LinhasScriptReinicio(qint64 p_IdProcesso, const QString& p_PastaPrograma,
                                                    const QString& p_NomeExecutavel, const QString& p_Script)
{
    return {
        "#!/bin/sh",
        "# Restarts " + p_NomeExecutavel.toUpper() + " once the old copy has ended, then removes itself.",
        LinhaEsperaFimProcesso(p_IdProcesso),
        "cd " + AspasShell(p_PastaPrograma) + " || exit 1",
        AspasShell("./" + p_NomeExecutavel) + " >/dev/null 2>&1 &",
        "rm -f " + AspasShell(p_Script),
    };
}

void TErros_E_Excecoes::ForcaReiniciarSistema()
{
    TSistema& sistema = TSistema::Instancia();
    const QString executavel = sistema.CaminhoExecutavel();
    const QString pastaPrograma = QFileInfo(executavel).absolutePath();

    // A fresh name of four hexadecimal digits in the current folder.
    const QString pastaAtual = QDir::currentPath();
    if (pastaAtual.isEmpty())
        throw Exception("A pasta atual não existe mais: o arquivo de reinício não pode ser gravado");
    QFile script;
    for (int tentativa = 0; tentativa < 65536 && !script.isOpen(); ++tentativa) {
        const QString nome =
            QString("%1").arg(QRandomGenerator::global()->bounded(0x10000), 4, 16, QChar('0')).toUpper() + ".sh";
        script.setFileName(QDir(pastaAtual).absoluteFilePath(nome));
        script.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    }
    if (!script.isOpen())
        throw Exception("Não foi possível gravar o arquivo de reinício em " + pastaAtual + ": "
                        + script.errorString());
    const QString caminho = QFileInfo(script).absoluteFilePath();
    const QStringList linhas = LinhasScriptReinicio(sistema.IdProcesso(), pastaPrograma,
                                                    QFileInfo(executavel).fileName(), caminho);
    const QByteArray conteudo = (linhas.join('\n') + '\n').toUtf8();
    const bool gravado = script.write(conteudo) == conteudo.size();
    script.close();
    if (!gravado) {
        script.remove();
        throw Exception("Não foi possível gravar o arquivo de reinício " + caminho);
    }
    if (!QDir::setCurrent(pastaPrograma))
        throw Exception("Não foi possível tornar " + pastaPrograma + " a pasta atual");
    sistema.Dorme(EsperaReinicioMs());
    // By its full path, so that the restart works from any current folder.
    sistema.IniciaDestacado("/bin/sh", {caminho}, pastaPrograma);
    FinalizaProcesso(executavel);
}
