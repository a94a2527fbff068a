#include "TAplicacao.h"

#include "diagnostics/ufrmMensagem.h"
#include "diagnostics/untErros_E_Excecoes.h"
#include "diagnostics/untLog.h"

#include <QThread>

void InstalaMensagensDaExibicao()
{
    bool ok = false;
    const int maxima = qEnvironmentVariableIntValue("TAVOR_ESPERA_MENSAGEM_MS", &ok);
    InstalaJanelaMensagens(EsperaMensagemMs, ok && maxima > 0 ? maxima : 0);
}

TAplicacao::TAplicacao(int& argc, char** argv) : QApplication(argc, argv) {}

bool TAplicacao::notify(QObject* p_Receptor, QEvent* p_Evento)
{
    try {
        return QApplication::notify(p_Receptor, p_Evento);
    } catch (const std::exception& e) {
        // The handler shows windows and lives as long as the window: neither
        // is for another thread, which only leaves a line in the log.
        if (QThread::currentThread() != thread())
            GravaLog(QString("Erro fora da janela: ") + QString::fromUtf8(e.what()), "S");
        else if (FManipulador)
            FManipulador->ManipulaExcecoes(p_Receptor, e);
    } catch (...) {
        // Not an error of ours: dropped, the display goes on.
    }
    return false;
}
