#include "ui/MonitorGrid.h"

#include "ui/CMonitorTrace.h"

#include <cmath>

namespace {

// The level lines in dB, drawn above and below the centre line. The two lowest levels
// lie on the centre line itself.
constexpr double kLevels[] = {0, -6, -12, -18, -9999, -9999};

} // namespace

void DrawLevelLines(CMonitorDC& dc, const MonitorRect& rect) {
    dc.SelectObject(kMonitorGridPen);
    const int mid = rect.top + (rect.bottom - rect.top) / 2;
    for (const double level : kLevels) {
        const double offset = kMonitorFullScaleHeight * std::pow(10.0, level / 20.0);
        for (const double y : {mid + offset, mid - offset}) {
            dc.MoveTo(rect.left, static_cast<int>(y));
            dc.LineTo(rect.right, static_cast<int>(y));
        }
    }
}
