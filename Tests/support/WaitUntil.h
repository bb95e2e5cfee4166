#pragma once
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>

// Processes events until the condition holds; true when it held. The default limit only guards
// against a hang (a loaded machine may be slow by far more than any expected time); a shorter
// one is for letting time pass before checking that nothing happened.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 5 * 60 * 1000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}
