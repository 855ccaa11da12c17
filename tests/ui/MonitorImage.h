#pragma once

// Reading the monitor's image back in the monitor tests: a copy taken under the monitor's
// lock, since the capture thread draws into it while a take runs, and the columns a colour
// stands in.
#include "ui/MonitorGlobals.h"

#include <QImage>

#include <mutex>
#include <set>

inline QImage MonitorImage() {
    const std::lock_guard lock(g_mtxMonitor);
    return g_imgMonitor.copy();
}

// The columns that hold any pixel of colour.
inline std::set<int> ColumnsWith(const QImage& image, QRgb colour) {
    std::set<int> columns;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == colour) {
                columns.insert(x);
            }
        }
    }
    return columns;
}
