#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

// Waits for a condition while the main thread's events run; false after timeoutMs.
template <class Condition> bool WaitFor(Condition condition, int timeoutMs = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return true;
}
