#pragma once

#include "ui/CMonitorDC.h"

#include <QImage>
#include <QRect>
#include <QRgb>

#include <memory>
#include <mutex>

class QPainter;

constexpr int kMonitorCapacity = 216000; // samples in one sweep: 432 columns of 500
constexpr int kMonitorSamplesPerColumn = 500;
constexpr QRgb kMonitorPanelColour = 0xffc0c0c0; // RGB(192, 192, 192)
constexpr QRgb kMonitorGridPen = qRgb(27, 146, 209);
constexpr QRgb kMonitorTracePen = qRgb(0, 255, 0);
constexpr double kMonitorFullScaleHeight = 127.0; // pixels above the centre line at full scale

// What the waveform monitor shows: the samples of the current sweep and the backing image
// they are drawn into over a grid of level lines. The capture thread and the user-interface
// thread both draw, so every operation takes the trace's lock; only the monitor widget shows
// the image on screen.
class CMonitorTrace {
public:
    // Allocates the sample store; false when it cannot be had, and then the monitor stays
    // blank.
    bool AllocateStore();
    // Gives the backing image this size and redraws it.
    void Resize(int width, int height);
    // The panel in its light grey with the level lines, and the stored trace up to the
    // current position on top.
    void Redraw();
    // Sets the drawing position to 0 and redraws: the grid alone.
    void Restart();
    // Stores the samples at the current position and draws them as the trace, 500 samples
    // per pixel column; after the last sample of a sweep the panel is cleared and the sweep
    // starts again at the left edge. Returns the part of the image it changed: the columns
    // drawn, or the whole image when a sweep started again.
    QRect Draw(const short* samples, unsigned count);
    // Paints the image at the painter's origin; imageCurrent: the image shows every sample
    // stored, otherwise it is redrawn first.
    void Paint(QPainter& painter, bool imageCurrent);

    // The index of the next sample in the store, the height stored for sample index (below
    // Position) and a copy of the image.
    int Position() const;
    double StoredHeight(int index) const;
    QImage Image() const;

private:
    // The tests' way to spoil the image or take the store away (tests/support/MonitorProbe.h).
    friend struct MonitorTraceProbe;

    void RedrawLocked();
    int CentreLine() const { return m_rc.bottom / 2; }
    void DrawGrid(CMonitorDC& dc) const;
    void ReplayTrace(CMonitorDC& dc) const;

    mutable std::mutex m_lock;
    int m_nPos = 0;                       // index of the next sample in the store
    std::unique_ptr<double[]> m_pSamples; // heights above the centre line
    MonitorRect m_rc;                     // the panel as the last redraw read it
    QImage m_image;
};
