#include "ui/CLevelMeter.h"

#include "audio/CSoundIn.h"
#include "tests/support/PrivateServer.h"

#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<short> Block(short peak) {
    std::vector<short> samples(1000, 0);
    samples[500] = peak;
    samples[501] = short(-peak / 2);
    return samples;
}

void Feed(CLevelMeter& meter, short peak) {
    const std::vector<short> samples = Block(peak);
    meter.Feed(samples.data(), unsigned(samples.size()));
}

bool IsRed(const CLevelMeter& meter) {
    return meter.palette().color(QPalette::WindowText) == QColor(Qt::red);
}

TEST(LevelMeter, ShowsThePeakInDecibelsAndFullScaleInRed) {
    const struct {
        short peak;
        const char* text;
        bool red;
    } cases[] = {{16384, "-6.0 dBFS", false},
                 {1034, "-30.0 dBFS", false},
                 {32767, "-0.0 dBFS", true},
                 {-32768, "0.0 dBFS", true},
                 {0, "-inf dBFS", false}};
    for (const auto& c : cases) {
        CLevelMeter meter;
        Feed(meter, c.peak);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !meter.text().isEmpty(); }, 2000)) << c.peak;
        EXPECT_EQ(meter.text(), c.text) << c.peak;
        EXPECT_EQ(IsRed(meter), c.red) << c.peak;
    }
}

// A peak stays on show for a moment although quieter sound follows, then the quieter level
// shows; once no sound comes the meter goes blank.
TEST(LevelMeter, HoldsAPeakThenFollowsAndGoesBlankWithoutSound) {
    CLevelMeter meter;
    Feed(meter, 32767);
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsRed(meter); }, 2000));
    QTimer feeder;
    QObject::connect(&feeder, &QTimer::timeout, [&] { Feed(meter, 16384); });
    feeder.start(20);
    QTest::qWait(int(CLevelMeter::kHold.count() / 2));
    EXPECT_TRUE(IsRed(meter));
    EXPECT_TRUE(QTest::qWaitFor([&] { return meter.text() == "-6.0 dBFS"; }, 3000));
    EXPECT_FALSE(IsRed(meter));
    feeder.stop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return meter.text().isEmpty(); }, 3000));
}

// The input that the pre-roll keeps open shows on the meter while no take records it, once the
// meter is told to show it, and no longer once it is told not to.
TEST(LevelMeter, ShowsTheInputKeptOpenWhileNothingRecords) {
    RequirePrivateServer();
    CSoundServer server;
    ASSERT_FALSE(CSoundIn::KeepInputOpen(server, 500));
    CLevelMeter meter;
    meter.ShowIdleInput(&server);
    // The private server's sine peaks well above silence.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return meter.text().endsWith(" dBFS") && meter.text() != "-inf dBFS"; }, 10000))
        << meter.text().toStdString();
    meter.ShowIdleInput(nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return meter.text().isEmpty(); }, 10000))
        << meter.text().toStdString();
}

} // namespace
