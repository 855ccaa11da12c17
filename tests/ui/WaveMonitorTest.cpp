#include "MonitorImage.h"
#include "RecordDlgFixture.h"
#include "tests/support/PaintCounter.h"

#include "tests/support/MonitorProbe.h"

#include <QCoreApplication>

#include <cmath>
#include <set>
#include <thread>
#include <vector>

namespace {

// The rows of column x in colour, from top to bottom.
std::vector<int> RowsIn(const QImage& image, int x, QRgb colour) {
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixel(x, y) == colour) {
            rows.push_back(y);
        }
    }
    return rows;
}

std::vector<int> Span(int from, int to) {
    std::vector<int> rows;
    for (int y = from; y <= to; ++y) {
        rows.push_back(y);
    }
    return rows;
}

// Lets the repaints that the drawing routines asked for happen, so that the next paint
// is one the window system asks for.
void SettleRepaints() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

class WaveMonitorTest : public RecordDlgTest {
protected:
    CMonitorTrace& Trace() { return Dialog().m_wndMonitor.Trace(); }
};

TEST_F(WaveMonitorTest, GridLinesLieAtTheLevelOffsetsOverTheLightGreyPanel) {
    Dialog().RestartMonitor();
    const QImage image = MonitorImage(Dialog());
    ASSERT_EQ(image.size(), QSize(434, 301));
    const std::set<int> gridRows = {23, 86, 118, 134, 150, 165, 181, 213, 277};
    for (int y = 0; y < image.height(); ++y) {
        const QRgb expected = gridRows.count(y) ? kMonitorGridPen : kMonitorPanelColour;
        for (int x = 0; x < image.width(); ++x) {
            ASSERT_EQ(image.pixel(x, y), expected) << x << "," << y;
        }
    }
}

TEST_F(WaveMonitorTest, SamplesAreDrawnAtTheirHeightAboveTheCentreLine) {
    struct Case {
        short sample;
        double stored;
        int top, bottom; // the trace's rows in column 0
    };
    const Case cases[] = {
        {0, 0.0, 150, 150},
        {32767, 127.0, 23, 150},
        {-32768, -32768 * 127.0 / 32767.0, 150, 277},
    };
    for (const Case& c : cases) {
        Dialog().RestartMonitor();
        const std::vector<short> buffer(1000, c.sample);
        Dialog().DrawSamples(buffer.data(), buffer.size());
        EXPECT_EQ(Trace().Position(), 1000);
        EXPECT_DOUBLE_EQ(Trace().StoredHeight(999), c.stored) << c.sample;
        const QImage image = MonitorImage(Dialog());
        EXPECT_EQ(RowsIn(image, 0, kMonitorTracePen), Span(c.top, c.bottom)) << c.sample;
        EXPECT_EQ(ColumnsWith(image, kMonitorTracePen), std::set<int>{0}) << c.sample;
    }
}

TEST_F(WaveMonitorTest, TheSweepWrapsAfter216000SamplesOntoAClearedPanel) {
    Dialog().RestartMonitor();
    const std::vector<short> buffer(1000, 32767);
    // The capture thread draws; the user-interface thread only repaints.
    CMonitorTarget& monitor = Dialog();
    std::thread capture([&] {
        for (int i = 0; i < 216; ++i) {
            monitor.DrawSamples(buffer.data(), buffer.size());
        }
    });
    capture.join();
    EXPECT_EQ(Trace().Position(), 0);
    EXPECT_TRUE(ColumnsWith(MonitorImage(Dialog()), kMonitorTracePen).empty());

    Dialog().DrawSamples(buffer.data(), buffer.size());
    EXPECT_EQ(Trace().Position(), 1000);
    EXPECT_EQ(ColumnsWith(MonitorImage(Dialog()), kMonitorTracePen), std::set<int>{0});
    QTRY_COMPARE(Dialog().m_wndMonitor.grab().toImage().convertToFormat(QImage::Format_RGB32),
                 MonitorImage(Dialog()));
}

TEST_F(WaveMonitorTest, ARepaintReplaysTheStoredTraceOverTheGrid) {
    Dialog().RestartMonitor();
    const QImage grid = MonitorImage(Dialog());
    std::vector<short> buffer(1000);
    for (size_t i = 0; i < buffer.size(); ++i) {
        buffer[i] = static_cast<short>(30000 * std::sin(i * 0.0627));
    }
    Dialog().DrawSamples(buffer.data(), buffer.size());
    const QImage drawn = MonitorImage(Dialog());
    EXPECT_EQ(ColumnsWith(drawn, kMonitorTracePen), (std::set<int>{0, 1}));

    // During or after a take the repaint shows the trace; once the next take has started,
    // the grid alone.
    for (const bool restarted : {false, true}) {
        if (restarted) {
            Dialog().RestartMonitor();
        }
        SettleRepaints();
        MonitorTraceProbe::FillImage(Trace(), qRgb(0, 0, 0));
        Dialog().m_wndMonitor.repaint();
        EXPECT_EQ(MonitorImage(Dialog()), restarted ? grid : drawn) << restarted;
    }
}

// The panel repaints at its own pace while a capture draws, and stops once it stops: every
// buffer drawn is shown by a paint after it, whether it comes at once, while the panel waits
// for its next paint, or long after the last.
TEST_F(WaveMonitorTest, EveryBufferDrawnIsShownByAPaintAfterIt) {
    Dialog().RestartMonitor();
    SettleRepaints();
    PaintCounter counter(Dialog().m_wndMonitor);
    const std::vector<short> buffer(1000, 12000);
    CMonitorTarget& monitor = Dialog();
    for (const int pauseMs : {0, 0, 5, 20, 0, 200, 0, 60}) {
        QTest::qWait(pauseMs);
        const int before = counter.paints;
        std::thread capture([&] { monitor.DrawSamples(buffer.data(), buffer.size()); });
        capture.join();
        EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > before; }, 2000))
            << "after a pause of " << pauseMs << " ms";
    }
}

TEST_F(WaveMonitorTest, WithoutASampleStoreNothingIsStoredOrDrawn) {
    Dialog().RestartMonitor();
    const QImage before = MonitorImage(Dialog());
    std::unique_ptr<double[]> store = MonitorTraceProbe::TakeStore(Trace());
    const std::vector<short> buffer(1000, 32767);
    Dialog().DrawSamples(buffer.data(), buffer.size());
    Dialog().RedrawMonitor();
    const int position = Trace().Position();
    const QImage after = MonitorImage(Dialog());
    MonitorTraceProbe::GiveStore(Trace(), std::move(store));
    EXPECT_EQ(position, 0);
    EXPECT_EQ(after, before);
}

} // namespace
