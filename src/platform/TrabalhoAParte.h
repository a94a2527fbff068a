// Work that may wait on the network (a query, a detach, a listener's stop),
// run on a thread of its own that the window thread never waits for. The
// process's end lets it finish for a moment, then ends without meeting it.
#pragma once

#include <QCoreApplication>
#include <QPointer>

#include <functional>
#include <memory>

void ExecutaAParte(std::function<void()> p_Trabalho);

// Runs p_Trabalho apart and hands what it returns to p_AoFim(*p_Dono, result)
// on the application's thread, unless p_Dono is gone by then (it is looked
// at only there, where it lives and dies).
template <typename TDono, typename TTrabalho, typename TAoFim>
void ExecutaAParteEDevolve(TDono* p_Dono, TTrabalho p_Trabalho, TAoFim p_AoFim)
{
    ExecutaAParte([dono = QPointer<TDono>(p_Dono), trabalho = std::move(p_Trabalho), aoFim = std::move(p_AoFim)] {
        auto resultado = std::make_shared<decltype(trabalho())>(trabalho());
        if (QCoreApplication* aplicacao = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                aplicacao,
                [dono, resultado, aoFim] {
                    if (dono)
                        aoFim(*dono, *resultado);
                },
                Qt::QueuedConnection);
    });
}
bool TrabalhoAParteEmCurso();
// True when none runs any more, waiting at most p_Ms for them.
bool EsperaTrabalhoAParte(int p_Ms);
