#include "ui/CWaveMonitor.h"

#include <QMetaObject>
#include <QPainter>
#include <QResizeEvent>
#include <QThread>

#include <utility>

CWaveMonitor::CWaveMonitor(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_paceTimer.setTimerType(Qt::PreciseTimer);
    m_paceTimer.setInterval(kPaintInterval);
    connect(&m_paceTimer, &QTimer::timeout, this, &CWaveMonitor::OnPaceTick);
    connect(&m_overview, &CTakeOverview::Changed, this, [this] {
        if (m_bOverview) {
            update();
        }
    });
}

void CWaveMonitor::ShowOverview(bool on) {
    if (std::exchange(m_bOverview, on) != on) {
        update(); // a paint not asked for by the trace: it replays the trace when it shows
    }
}

void CWaveMonitor::RequestRepaint(const QRect& changed) {
    if (QThread::currentThread() == thread()) {
        // Drawn at the display's pace already (the recorder's looks): shown with the next paint.
        m_bRepaintRequested = true;
        update(changed.isEmpty() ? rect() : changed);
        return;
    }
    m_bChanged = true;
    if (!m_bPacing.exchange(true)) {
        QMetaObject::invokeMethod(this, &CWaveMonitor::StartPacing, Qt::QueuedConnection);
    }
}

void CWaveMonitor::StartPacing() {
    m_paceTimer.start();
    OnPaceTick();
}

void CWaveMonitor::OnPaceTick() {
    if (m_bChanged.exchange(false)) {
        m_bRepaintRequested = true;
        update();
        return;
    }
    m_paceTimer.stop();
    m_bPacing = false;
    // A request that came since the check found the timer running and started nothing.
    if (m_bChanged.load() && !m_bPacing.exchange(true)) {
        m_paceTimer.start();
    }
}

void CWaveMonitor::paintEvent(QPaintEvent*) {
    // A paint the drawing routines asked for finds the image current; any other paint
    // (the window uncovered, restored, shown) replays the stored trace first.
    const bool imageCurrent = std::exchange(m_bRepaintRequested, false);
    QPainter painter(this);
    if (m_bOverview) {
        m_overview.Paint(painter, width(), height());
        return;
    }
    m_trace.Paint(painter, imageCurrent);
}

void CWaveMonitor::resizeEvent(QResizeEvent* event) {
    m_trace.Resize(event->size().width(), event->size().height());
}
