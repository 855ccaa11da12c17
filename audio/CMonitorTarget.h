#pragma once

#include <atomic>

// What the capture thread draws on: the waveform monitor's routines. The main dialog
// implements them and publishes itself in g_pRecordDlg once it has initialised; before
// that, and in the headless take, g_pRecordDlg is null and nothing is drawn.
// Both routines may run on any thread; the implementation serialises them.
class CMonitorTarget {
public:
    virtual ~CMonitorTarget() = default;

    // Sets the drawing position to 0 and redraws the grid (the start of a take).
    virtual void RestartMonitor() = 0;
    // Stores and draws one buffer of 16-bit samples at the drawing position.
    virtual void DrawSamples(const short* samples, unsigned count) = 0;
};

extern std::atomic<CMonitorTarget*> g_pRecordDlg;
