#pragma once
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>

// How long a test waits for a condition before giving up: a guard against a hang only, far
// beyond what a loaded machine needs (ctest's time-out is the last guard). A test waits for a
// condition, never for a time.
constexpr int kHangGuardMs = 5 * 60 * 1000;

// Processes events until the condition holds; true when it held. A shorter limit than the
// default is for letting time pass before checking that nothing happened.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = kHangGuardMs)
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
