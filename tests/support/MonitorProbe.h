#pragma once

#include "ui/MonitorGlobals.h"

#include <QTest>

#include <mutex>

// Waits (handling events) until the monitor has drawn at least samples of the running take:
// sound has reached it. False after timeoutMs.
inline bool MonitorHasDrawn(int samples = 2000, int timeoutMs = 5000) {
    return QTest::qWaitFor(
        [samples] {
            const std::lock_guard lock(g_mtxMonitor);
            return g_nMonitorPos >= samples;
        },
        timeoutMs);
}
