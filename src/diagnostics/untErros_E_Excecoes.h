// The program's handler for exceptions that nobody else caught.
#pragma once

#include <QObject>

#include <atomic>
#include <exception>

// True: a lost connection restarts the program; false: it ends it.
extern std::atomic<bool> gv_ReiniciarSistema;

class TErros_E_Excecoes
{
public:
    void ManipulaExcecoes(QObject* p_Sender, const std::exception& p_E);
};
