/*
 * Keeps the waveform as pixel heights in a sample store and draws it into a backing image. New
 * samples are stored and drawn in one pass at a shared write position; when the store is full, the
 * position returns to 0 and the image goes back to its bare grid. A resize or redraw rebuilds the
 * image from the heights stored before that position. The store must be allocated first, as
 * drawing and redrawing return early without it.
 */
#include "ui/MonitorGlobals.h"

#include "ui/CMonitorDC.h"

#include <cmath>
#include <cstdlib>

const QRgb g_penGrid = qRgb(27, 146, 209);
const QRgb g_penTrace = qRgb(0, 255, 0);

int g_nMonitorPos = 0;
double* g_pMonitorSamples = nullptr;
MonitorRect g_rcMonitor;
QImage g_imgMonitor;
std::mutex g_mtxMonitor;

namespace {

// The level lines in dB, drawn above and below the centre line. The two lowest levels
// lie on the centre line itself.
constexpr double kLevels[] = {0, -6, -12, -18, -9999, -9999};
constexpr double kFullScaleHeight = 127.0; // pixels above the centre line at full scale

double SampleHeight(short sample) {
    return sample * kFullScaleHeight / 32767.0;
}

int CentreLine() {
    return g_rcMonitor.bottom / 2;
}

void DrawGrid(CMonitorDC& dc) {
    dc.SelectObject(g_penGrid);
    dc.FillSolidRect(g_rcMonitor, kMonitorPanelColour);
    const int mid = g_rcMonitor.top + (g_rcMonitor.bottom - g_rcMonitor.top) / 2;
    for (const double level : kLevels) {
        // -6 dB gives 127 × 0.501 = 63.65, so with mid at 100 the lines fall on rows 163 and 36.
        // -9999 dB underflows to 0, which puts both lines on mid.
        const double offset = kFullScaleHeight * std::pow(10.0, level / 20.0);
        for (const double y : {mid + offset, mid - offset}) {
            dc.MoveTo(g_rcMonitor.left, static_cast<int>(y));
            dc.LineTo(g_rcMonitor.right, static_cast<int>(y));
        }
    }
}

void ReplayTrace(CMonitorDC& dc) {
    dc.SelectObject(g_penTrace);
    dc.MoveTo(0, CentreLine());
    // Entries from the write position on are stale or were never written, so the replay stops
    // before it.
    for (int i = 0; i < g_nMonitorPos; ++i) {
        dc.LineTo(i / kMonitorSamplesPerColumn,
                  static_cast<int>(CentreLine() - g_pMonitorSamples[i]));
    }
}

} // namespace

bool AllocateMonitorStore() {
    if (g_pMonitorSamples == nullptr) {
        // Lives until the process ends: the capture thread may draw until the very end.
        g_pMonitorSamples = static_cast<double*>(std::malloc(sizeof(double) * g_nMonitorCapacity));
    }
    return g_pMonitorSamples != nullptr;
}

void ResizeMonitorImage(int width, int height) {
    g_imgMonitor = QImage(width, height, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, and the redraw below returns early while there is no
    // store.
    g_imgMonitor.fill(kMonitorPanelColour);
    g_rcMonitor = {0, 0, width, height};
    RedrawMonitorImage();
}

void RedrawMonitorImage() {
    if (g_pMonitorSamples == nullptr || g_imgMonitor.isNull()) {
        return;
    }
    g_rcMonitor = {0, 0, g_imgMonitor.width(), g_imgMonitor.height()};
    CMonitorDC dc(g_imgMonitor);
    DrawGrid(dc);
    if (g_nMonitorPos > 0) {
        ReplayTrace(dc);
    }
}

void DrawMonitorSamples(const short* samples, unsigned count) {
    if (g_pMonitorSamples == nullptr) {
        return;
    }
    CMonitorDC dc(g_imgMonitor);
    dc.SelectObject(g_penTrace);
    dc.MoveTo(g_nMonitorPos / kMonitorSamplesPerColumn, CentreLine());
    for (unsigned i = 0; i < count; ++i) {
        const double height = SampleHeight(samples[i]);
        g_pMonitorSamples[g_nMonitorPos] = height;
        dc.LineTo(g_nMonitorPos / kMonitorSamplesPerColumn,
                  static_cast<int>(CentreLine() - height));
        if (++g_nMonitorPos == g_nMonitorCapacity) {
            // The reset must precede the redraw, which then finds nothing to replay and leaves
            // only the grid; the other order would draw the full trace again.
            g_nMonitorPos = 0;
            RedrawMonitorImage();
            dc.MoveTo(0, CentreLine());
        }
    }
}
