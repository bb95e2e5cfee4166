#pragma once
// Drives a modal dialog from inside its own exec(): the test says what to do with the next
// dialog of a class, then starts the command that opens it. Nested dialogs chain: the action
// of one dialog arranges for the next before it presses the button that opens it.
#include "WaitUntil.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

template <class TDialog>
void WhenModal(std::function<void(TDialog*)> act, int timeoutMs = kHangGuardMs)
{
    auto* timer = new QTimer(qApp);
    auto* elapsed = new QElapsedTimer;
    elapsed->start();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, elapsed, act, timeoutMs] {
        auto* dialog = qobject_cast<TDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            if (elapsed->elapsed() > timeoutMs) {
                timer->stop();
                timer->deleteLater();
                delete elapsed;
                ADD_FAILURE() << "the expected dialog " << TDialog::staticMetaObject.className() << " never opened";
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        delete elapsed;
        act(dialog);
    });
    timer->start();
}
