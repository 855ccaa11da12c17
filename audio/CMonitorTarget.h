#pragma once

// What a take's sound is drawn on: the waveform monitor's routines. The owner of a recorder
// hands it one (CSoundRecorder::SetMonitor), which the recorder draws on at the display's
// pace on the main thread; without one, as in the headless take, nothing is drawn. Both
// routines may run on any thread; the implementation serialises them.
class CMonitorTarget {
public:
    virtual ~CMonitorTarget() = default;

    // Sets the drawing position to 0 and redraws the grid (the start of a take).
    virtual void RestartMonitor() = 0;
    // Stores and draws one buffer of 16-bit samples at the drawing position.
    virtual void DrawSamples(const short* samples, unsigned count) = 0;
};
