#pragma once

// Reading the monitor's image back in the monitor tests: a copy taken under the trace's
// lock, since the capture thread draws into it while a take runs, and the columns a colour
// stands in.
#include "ui/CRecordDlg.h"

#include <QImage>

#include <set>

inline QImage MonitorImage(CRecordDlg& dialog) {
    return dialog.m_wndMonitor.Trace().Image();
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
