#include "recording/CPromptListCtrl.h"
#include "tests/display/DisplayTools.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ListInput.h"
#include "tests/support/OpenAndWait.h"
#include "tests/support/SoundDialogTest.h"
#include "tests/support/SyntheticTakes.h"
#include "ui/CTakeOverview.h"

#include <QDir>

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

} // namespace
