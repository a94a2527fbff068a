// The tests' application: where the program would end its process from
// inside the event loop (a timer that restarts it), the tests' stand-in
// throws; it ends here, as the process would, instead of unwinding through the
// event loop, and is counted (EncerramentosNoLaco).
#pragma once

#include "SistemaTeste.h"

#include <QApplication>

class TAplicacaoTeste : public QApplication
{
public:
    using QApplication::QApplication;
    bool notify(QObject* p_Receptor, QEvent* p_Evento) override
    {
        try {
            return QApplication::notify(p_Receptor, p_Evento);
        } catch (const TEncerramentoTeste&) {
            ++EncerramentosNoLaco;
            return true;
        }
    }
};
