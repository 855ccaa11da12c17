#pragma once

#include "ui/CMonitorTrace.h"
#include "ui/CTakeOverview.h"

#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>

// The waveform monitor panel (control 1023). It shows its trace's backing image, which the
// drawing routines fill from any thread; when the window system asks for a repaint it
// replays the stored trace into the image first.
class CWaveMonitor : public QWidget {
    Q_OBJECT

public:
    explicit CWaveMonitor(QWidget* parent = nullptr);

    // Asks for a repaint from any thread; the image is already current, so the paint only
    // shows it. On the panel's thread the request is shown with the next paint, which shows
    // only changed (the whole panel when it is empty). From another thread the first request
    // is shown at once; while requests keep coming the panel repaints once every
    // kPaintInterval, showing all that was drawn meanwhile.
    void RequestRepaint(const QRect& changed = {});

    // The samples and the image the panel shows; drawn on from any thread.
    CMonitorTrace& Trace() { return m_trace; }
    // The finished take the panel shows instead of the trace while ShowOverview is on.
    // User-interface thread.
    CTakeOverview& Overview() { return m_overview; }
    void ShowOverview(bool on);
    bool ShowsOverview() const { return m_bOverview; }

    // At most 30 paints a second: the pace of a display, slower than the buffers arrive.
    static constexpr std::chrono::milliseconds kPaintInterval{34};

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // User-interface thread: the first request after a pause.
    void StartPacing();
    // User-interface thread, once every kPaintInterval while the drawing goes on: repaints
    // when the image changed since the last tick, and stops once it did not.
    void OnPaceTick();

    std::atomic<bool> m_bChanged{false}; // the drawing routines changed the image since the tick
    std::atomic<bool> m_bPacing{false};  // the pace timer runs, or its start is on its way
    bool m_bRepaintRequested = false;    // a paint asked for by the tick is on its way
    QTimer m_paceTimer;
    CMonitorTrace m_trace;
    CTakeOverview m_overview;
    bool m_bOverview = false;
};
