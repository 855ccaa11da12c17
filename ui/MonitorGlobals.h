#pragma once

#include <QImage>
#include <QRgb>

#include <atomic>
#include <mutex>

// The state of the waveform monitor. The capture thread and the user-interface thread
// both draw, so every routine below that touches this state runs with g_mtxMonitor held;
// the drawing goes into the backing image g_imgMonitor, which only the monitor widget
// shows on screen.

// A rectangle as left, top, right, bottom; right and bottom lie just outside it.
struct MonitorRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

constexpr int g_nMonitorCapacity = 216000; // samples in one sweep: 432 columns of 500
constexpr int kMonitorSamplesPerColumn = 500;
constexpr QRgb kMonitorPanelColour = 0xffc0c0c0; // RGB(192, 192, 192)
extern const QRgb g_penGrid;                     // the level lines, RGB(27, 146, 209)
extern const QRgb g_penTrace;                    // the trace, RGB(0, 255, 0)

extern int g_nMonitorPos;         // index of the next sample in the store
extern double* g_pMonitorSamples; // the sample store: heights above the centre line
extern MonitorRect g_rcMonitor;   // the panel as the last redraw read it
extern QImage g_imgMonitor;       // what the monitor widget shows
extern std::mutex g_mtxMonitor;

// Allocates the sample store once for the whole run; false when it cannot be had, and
// then the monitor stays blank.
bool AllocateMonitorStore();

// Gives the backing image the size of the monitor's client area and redraws it.
void ResizeMonitorImage(int width, int height);
// The panel in its light grey with the level lines, and the stored trace up to the
// current position on top.
void RedrawMonitorImage();
// Stores the samples at the current position and draws them as the trace, 500 samples
// per pixel column; after the last sample of a sweep the panel is cleared and the sweep
// starts again at the left edge.
void DrawMonitorSamples(const short* samples, unsigned count);
