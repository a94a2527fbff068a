#include "untErros_E_Excecoes.h"

#include <QDebug>

std::atomic<bool> gv_ReiniciarSistema{false};

void TErros_E_Excecoes::ManipulaExcecoes(QObject*, const std::exception& p_E)
{
    // Nothing may block the unattended display: the error is only reported.
    qWarning().noquote() << "Exceção não tratada:" << QString::fromStdString(p_E.what());
}
