#pragma once

#include <QTest>

// Waits for a condition while the thread's events run; false after timeoutMs.
template <class Condition> bool WaitFor(Condition condition, int timeoutMs = 10000) {
    return QTest::qWaitFor(condition, timeoutMs);
}
