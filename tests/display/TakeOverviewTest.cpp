#include "recording/CPromptListCtrl.h"
#include "tests/display/DisplayTools.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ListInput.h"
#include "tests/support/OpenAndWait.h"
#include "tests/support/ServerModule.h"
#include "tests/support/SoundDialogTest.h"
#include "tests/support/SyntheticTakes.h"
#include "ui/CTakeLine.h"
#include "ui/CTakeOverview.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <optional>

namespace {

using synthetic::Join;
using synthetic::Noise;
using synthetic::Sine;

// The main window on the X display with a workbook of two rows, the second of which has a
// take: noise, a clipped burst from 1 s to 1.5 s, noise, and speech still going at its end
// (3 s in all).
class TakeOverviewTest : public SoundDialogTest {
protected:
    void SetUp() override {
        if (!OnXDisplay()) {
            GTEST_SKIP() << "the window tests run on an X display: tools/x-server.sh";
        }
        ASSERT_NO_FATAL_FAILURE(SoundDialogTest::SetUp());
        const QString workbook = root.filePath("overview.csv");
        WriteFile(workbook, "one,first\ntwo,second\n");
        ASSERT_TRUE(QDir().mkpath(root.filePath("overview")));
        ASSERT_TRUE(synthetic::WriteTake(
            root.filePath("overview/second.wav"),
            Join({Noise(1, -60), Sine(0.5, 6), Noise(1, -60), Sine(0.5, -6)})));
        ASSERT_TRUE(OpenAndWait(*dialog, workbook));
    }

    CPromptListCtrl* List() const { return Session().m_sheets.back().list; }
    QWidget& Monitor() const { return *dialog->GetDlgItem(CRecordDlg::IDC_MONITOR); }

    // The monitor as the screen shows it.
    QImage Shown() const {
        const QRect onScreen(Monitor().mapToGlobal(QPoint(0, 0)), Monitor().size());
        return Screenshot().copy(onScreen);
    }
    // The columns whose findings' strip is in colour.
    static std::vector<int> ColumnsOf(const QImage& image, QRgb colour) {
        std::vector<int> columns;
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, kOverviewStripRows / 2) == colour) {
                columns.push_back(x);
            }
        }
        return columns;
    }
    // The column of the cursor, read from the monitor's bottom row, where no waveform reaches.
    static std::optional<int> CursorColumn(const QImage& image) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, image.height() - 1) == kOverviewCursorColour) {
                return x;
            }
        }
        return std::nullopt;
    }
};

// Choosing the row shows its take's findings where they lie; another row without a take shows
// none; playing the take moves a cursor along it.
TEST_F(TakeOverviewTest, TheChosenTakeShowsItsFindingsWhereTheyLieAndACursorWhileItPlays) {
    Click(List(), 1);
    QImage shown;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shown = Shown();
            return !ColumnsOf(shown, kOverviewClippedColour).empty() &&
                   !ColumnsOf(shown, kOverviewCutOffColour).empty();
        },
        20000))
        << "no marks on the monitor";
    KeepShot(shown, "chosen");
    const int width = shown.width();
    const std::vector<int> clipped = ColumnsOf(shown, kOverviewClippedColour);
    EXPECT_NEAR(clipped.front(), width / 3, 1);
    EXPECT_NEAR(clipped.back(), width / 2, 1);
    EXPECT_EQ(int(clipped.size()), clipped.back() - clipped.front() + 1) << "one stretch";
    const std::vector<int> cutOff = ColumnsOf(shown, kOverviewCutOffColour);
    EXPECT_EQ(cutOff.back(), width - 1);
    EXPECT_NEAR(cutOff.front(), width - 1 - width / 60, 1) << "the last 50 ms of 3 s";
    EXPECT_FALSE(CursorColumn(shown)) << "no cursor while nothing plays";
    // The live trace's level lines lie under the quiet first second as they lie under the
    // trace: the same rows, and no others; the centre line is under the waveform.
    const QImage trace = dialog->m_wndMonitor.Trace().Image();
    ASSERT_EQ(trace.size(), shown.size());
    const int quiet = width / 6;
    int levelLines = 0;
    for (int y = kOverviewStripRows; y < shown.height(); ++y) {
        const bool grid = trace.pixel(quiet, y) == kMonitorGridPen;
        levelLines += grid;
        if (y != shown.height() / 2) {
            EXPECT_EQ(shown.pixel(quiet, y) == kMonitorGridPen, grid) << "row " << y;
        }
    }
    EXPECT_GT(levelLines, 2);

    Click(List(), 0);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return ColumnsOf(Shown(), kOverviewClippedColour).empty(); }, 20000))
        << "the row without a take still shows the other's";

    Click(List(), 1);
    Press(List(), Qt::Key_Space);
    std::optional<int> first;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (first = CursorColumn(Shown())).has_value(); }, 20000))
        << "no cursor during the playback";
    std::optional<int> later;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            later = CursorColumn(Shown());
            return later && *later > *first;
        },
        20000))
        << "the cursor stays at column " << *first;
    Press(List(), Qt::Key_Space);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !CursorColumn(Shown()); }, 20000))
        << "the cursor stays after the playback";
}

// A sink of the test's own that plays what the playback gives it only while the test lets it:
// suspended, the server reads nothing, as an output with a long latency has played nothing
// yet at its start.
class HeldSink {
public:
    HeldSink()
        : m_name(QStringLiteral("held%1").arg(QCoreApplication::applicationPid())),
          m_module({"module-null-sink", "sink_name=" + m_name, "rate=44100", "channels=1"}),
          m_previous(qgetenv("PULSE_SINK")) {
        qputenv("PULSE_SINK", m_name.toUtf8());
    }
    ~HeldSink() { qputenv("PULSE_SINK", m_previous); }
    HeldSink(const HeldSink&) = delete;
    HeldSink& operator=(const HeldSink&) = delete;

    bool IsLoaded() const { return m_module.IsLoaded(); }
    bool Hold(bool on) const {
        return QProcess::execute("pactl", {"suspend-sink", m_name, on ? "1" : "0"}) == 0;
    }

private:
    QString m_name;
    ServerModule m_module;
    QByteArray m_previous;
};

// The cursor and the take line's clock show the place the playback stream reports heard: at
// the start while the sink has played nothing, and where the sound stopped when the sink is
// held mid-take, however long ago the playback started.
TEST_F(TakeOverviewTest, TheCursorAndTheClockStandAtTheSampleTheServerReportsHeard) {
    HeldSink sink;
    ASSERT_TRUE(sink.IsLoaded());
    ASSERT_TRUE(sink.Hold(true));
    const QString take = root.filePath("overview/first.wav");
    ASSERT_TRUE(synthetic::WriteTake(take, Noise(20, -60)));
    Click(List(), 0);
    Press(List(), Qt::Key_Space);
    ASSERT_TRUE(Session().IsPlaying());
    const auto heardColumn = [&](int width) {
        const std::optional<std::chrono::microseconds> heard = Session().m_recorder.HeardTime();
        const std::uint64_t frame = heard ? std::uint64_t(heard->count()) * 44100 / 1'000'000 : 0;
        return CTakeOverview::ColumnOf(frame, 20 * 44100, width);
    };
    const auto heardClock = [&] {
        const auto heard = Session().m_recorder.HeardTime().value_or(std::chrono::microseconds(0));
        return CTakeLine::ClockText(std::chrono::duration_cast<std::chrono::milliseconds>(heard));
    };

    // Long enough for a cursor on the wall clock to have gone tens of columns.
    QTest::qWait(600);
    QImage shown;
    ASSERT_TRUE(QTest::qWaitFor([&] { return CursorColumn(shown = Shown()).has_value(); }, 20000))
        << "no cursor during the playback";
    KeepShot(shown, "held");
    EXPECT_EQ(*CursorColumn(shown), 0) << "the cursor moves while nothing has been heard";
    EXPECT_EQ(heardColumn(shown.width()), 0);
    EXPECT_TRUE(dialog->TakeLine().Head().endsWith("0:00.0 / 0:20.0"))
        << dialog->TakeLine().Head().toStdString();

    ASSERT_TRUE(sink.Hold(false));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const std::optional<int> column = CursorColumn(Shown());
            return column && *column > 4;
        },
        20000))
        << "the cursor stays once the sink plays";

    // Held again, the stream's place stands still; the cursor and the clock stand with it.
    ASSERT_TRUE(sink.Hold(true));
    std::optional<std::chrono::microseconds> still;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::optional<std::chrono::microseconds> before =
                Session().m_recorder.HeardTime();
            QTest::qWait(200);
            still = Session().m_recorder.HeardTime();
            return before && before == still;
        },
        20000))
        << "the stream's place goes on while its sink is held";
    QTest::qWait(200); // a paint and a tick of the take line after the place came to rest
    shown = Shown();
    KeepShot(shown, "held again");
    ASSERT_TRUE(CursorColumn(shown));
    EXPECT_GT(*CursorColumn(shown), 4);
    EXPECT_NEAR(*CursorColumn(shown), heardColumn(shown.width()), 1);
    EXPECT_TRUE(dialog->TakeLine().Head().endsWith(heardClock() + " / 0:20.0"))
        << dialog->TakeLine().Head().toStdString() << " heard at " << heardClock().toStdString();
    Press(List(), Qt::Key_Space);
}

} // namespace
