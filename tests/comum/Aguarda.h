// Waiting for something another thread does. Use it inside EXPECT_TRUE or
// ASSERT_TRUE: QTest's QTRY_* macros only return on a timeout, which a
// GoogleTest program does not count as a failure.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>

// True as soon as the condition holds; false when it did not within the time.
// The calling thread's events run meanwhile.
inline bool Aguarda(const std::function<bool()>& p_Condicao, int p_TimeoutMs = 20000)
{
    const QDeadlineTimer prazo(p_TimeoutMs);
    while (!p_Condicao()) {
        if (prazo.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}
