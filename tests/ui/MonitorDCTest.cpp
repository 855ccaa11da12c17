#include "ui/CMonitorDC.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// A trace-like path (mostly vertical lines, a step to the next column now and then, new
// starts on the centre line, points above and below the image) drawn with one device
// context must give the pixels that drawing every line on a fresh one gives.
TEST(MonitorDC, ManyLinesOnOneContextDrawWhatEachLineDrawsOnItsOwn) {
    QImage together(12, 40, QImage::Format_RGB32);
    QImage alone = together;
    together.fill(Qt::white);
    alone.fill(Qt::white);
    CMonitorDC dc(together);
    dc.SelectObject(qRgb(0, 255, 0));
    std::mt19937 random(3);
    std::uniform_int_distribution<int> height(-10, 50);
    int x = 0, y = 20;
    dc.MoveTo(x, y);
    for (int i = 0; i < 400; ++i) {
        const int pick = i % 23;
        const int nextX = pick == 0 ? x + 1 : x;
        const int nextY = height(random);
        if (pick == 11) {
            dc.MoveTo(x, 20);
            y = 20;
            continue;
        }
        CMonitorDC single(alone);
        single.SelectObject(qRgb(0, 255, 0));
        single.MoveTo(x, y);
        single.LineTo(nextX, nextY);
        dc.LineTo(nextX, nextY);
        x = nextX;
        y = nextY;
    }
    EXPECT_EQ(together, alone);
}

TEST(MonitorDC, ALineLeavesOutItsLastPixelAndNothingOutsideTheImageIsTouched) {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    CMonitorDC dc(image);
    dc.SelectObject(qRgb(0, 0, 255));
    dc.MoveTo(1, -5);
    dc.LineTo(1, 2); // rows 0 and 1 of column 1
    dc.MoveTo(-3, 3);
    dc.LineTo(10, 3); // the whole of row 3
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const bool drawn = (x == 1 && y < 2) || y == 3;
            EXPECT_EQ(image.pixel(x, y), drawn ? qRgb(0, 0, 255) : qRgb(255, 255, 255))
                << x << "," << y;
        }
    }
}

} // namespace
