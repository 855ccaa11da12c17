#pragma once

#include "ui/CMonitorDC.h"

// The monitor's level lines (0, -6, -12 and -18 dB above and below the centre line, and the
// centre line) across rect, in the grid's pen: the same scale under the live trace and under
// a finished take's waveform.
void DrawLevelLines(CMonitorDC& dc, const MonitorRect& rect);
