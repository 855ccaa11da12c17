#pragma once

#include "ui/CMonitorTrace.h"
#include "ui/CRecordDlg.h"

#include <QApplication>
#include <QTest>

#include <memory>
#include <mutex>

// What the tests do to a monitor's trace that the program never does: paint over its image,
// and take its sample store away (as when none could be had) and give it back.
struct MonitorTraceProbe {
    static void FillImage(CMonitorTrace& trace, QRgb colour) {
        const std::lock_guard lock(trace.m_lock);
        trace.m_image.fill(colour);
    }
    static std::unique_ptr<double[]> TakeStore(CMonitorTrace& trace) {
        const std::lock_guard lock(trace.m_lock);
        return std::move(trace.m_pSamples);
    }
    static void GiveStore(CMonitorTrace& trace, std::unique_ptr<double[]> store) {
        const std::lock_guard lock(trace.m_lock);
        trace.m_pSamples = std::move(store);
    }
};

// The trace of the open main dialog's monitor, or null.
inline CMonitorTrace* OpenDialogTrace() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<CRecordDlg*>(window)) {
            return &dialog->m_wndMonitor.Trace();
        }
    }
    return nullptr;
}

// Waits (handling events) until the main dialog's monitor has drawn at least samples of the
// running take: sound has reached it. False after timeoutMs.
inline bool MonitorHasDrawn(int samples = 2000, int timeoutMs = 5000) {
    return QTest::qWaitFor(
        [samples] {
            const CMonitorTrace* trace = OpenDialogTrace();
            return trace && trace->Position() >= samples;
        },
        timeoutMs);
}
