#include "ui/CWaveMonitor.h"

#include "ui/MonitorGlobals.h"

#include <QMetaObject>
#include <QPainter>
#include <QResizeEvent>

#include <atomic>

namespace {

// Set when the drawing routines changed the image and a repaint is on its way.
std::atomic<bool> g_bRepaintRequested{false};

} // namespace

CWaveMonitor::CWaveMonitor(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CWaveMonitor::RequestRepaint() {
    if (!g_bRepaintRequested.exchange(true)) {
        QMetaObject::invokeMethod(this, qOverload<>(&QWidget::update), Qt::QueuedConnection);
    }
}

void CWaveMonitor::paintEvent(QPaintEvent*) {
    // A paint the drawing routines asked for finds the image current; any other paint
    // (the window uncovered, restored, shown) replays the stored trace first.
    const bool imageCurrent = g_bRepaintRequested.exchange(false);
    QPainter painter(this);
    const std::lock_guard lock(g_mtxMonitor);
    if (!imageCurrent) {
        RedrawMonitorImage();
    }
    painter.drawImage(0, 0, g_imgMonitor);
}

void CWaveMonitor::resizeEvent(QResizeEvent* event) {
    const std::lock_guard lock(g_mtxMonitor);
    ResizeMonitorImage(event->size().width(), event->size().height());
}
