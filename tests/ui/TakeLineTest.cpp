#include "recording/CPromptListCtrl.h"
#include "tests/support/CompleteTake.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ListInput.h"
#include "tests/support/OpenAndWait.h"
#include "tests/support/SoundDialogTest.h"
#include "tests/support/WaitFor.h"
#include "ui/CInputMenu.h"
#include "ui/CTakeLine.h"

#include <QDir>
#include <QRegularExpression>
#include <QTimer>

#include <chrono>

namespace {

using std::chrono::milliseconds;

TEST(TakeLineClock, MinutesSecondsAndTenthsCutDown) {
    const std::pair<qint64, const char*> cases[] = {
        {0, "0:00.0"},     {99, "0:00.0"},    {1234, "0:01.2"},
        {59999, "0:59.9"}, {61999, "1:01.9"}, {3600000, "60:00.0"},
    };
    for (const auto& [ms, text] : cases) {
        EXPECT_EQ(CTakeLine::ClockText(milliseconds(ms)), text) << ms;
    }
}

// The dialog with a workbook whose take folder lies below a path too long for the line, no row
// chosen yet.
class TakeLineTest : public SoundDialogTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SoundDialogTest::SetUp());
        ASSERT_TRUE(QDir().mkpath(root.filePath("recordings")));
        WriteFile(root.filePath("recordings/day1.csv"), "one,utt_0001\ntwo,utt_0002\n");
        ASSERT_TRUE(OpenAndWait(*dialog, root.filePath("recordings/day1.csv")));
        list = Session().m_sheets.back().list;
        folder = root.filePath("recordings/day1/");
    }

    CTakeLine& Line() const { return dialog->TakeLine(); }
    QStringList Lines() const { return Line().text().split(u'\n'); }
    // Every line of the take line lies whole within it: as wide as it at most, and all of
    // them within its height, at the window's present size.
    void ExpectShownWhole() const {
        const QFontMetrics metrics(Line().font());
        const QRect room = Line().contentsRect();
        for (const QString& line : Lines()) {
            EXPECT_LE(metrics.horizontalAdvance(line), room.width()) << line.toStdString();
        }
        EXPECT_LE(metrics.lineSpacing() * Lines().size(), room.height())
            << Line().text().toStdString();
    }
    bool Ticking() const { return Line().findChild<QTimer*>()->isActive(); }

    QString workbook;
    QString folder;
    CPromptListCtrl* list = nullptr;
};

// The file on the first line, the workbook's name on the second, then the folder and the
// input, all of it shown in the smallest window, and the tooltip with the file's whole name
// and folder.
TEST_F(TakeLineTest, NamesTheFileTheWorkbookTheFolderAndTheInput) {
    Click(list, 0);
    const QStringList lines = Lines();
    ASSERT_GE(lines.size(), 4) << Line().text().toStdString();
    EXPECT_EQ(lines[0], "utt_0001.wav");
    EXPECT_EQ(lines[1], "day1.csv");
    const QString input = dialog->InputMenu().InputLine();
    // The folder whole or shortened in its middle, its end shown, and the input whole.
    EXPECT_TRUE(
        Line().text().remove(u'\n').remove(u' ').contains(QString("/day1/" + input).remove(u' ')))
        << Line().text().toStdString();
    EXPECT_EQ(Line().toolTip(), "utt_0001.wav — " + folder);
    ExpectShownWhole();
    EXPECT_FALSE(Ticking()) << "the clock runs with no take";
}

// The take folder shows from the moment the workbook is open, before a row is chosen, below
// the reason that nothing records yet; a playback keeps it.
TEST_F(TakeLineTest, ShowsTheFolderOnceTheWorkbookIsOpen) {
    const QStringList lines = Lines();
    ASSERT_GE(lines.size(), 4) << Line().text().toStdString();
    EXPECT_EQ(lines[0], "请先选择一行");
    EXPECT_EQ(lines[1], "day1.csv");
    const QString input = dialog->InputMenu().InputLine();
    // The folder whole or shortened in its middle, its end shown, and the input whole.
    EXPECT_TRUE(
        Line().text().remove(u'\n').remove(u' ').contains(QString("/day1/" + input).remove(u' ')))
        << Line().text().toStdString();
    EXPECT_EQ(Line().toolTip(), "请先选择一行 — " + folder);
    ExpectShownWhole();

    Line().ShowPlaying("utt_0001.wav", milliseconds(3400), [] { return std::nullopt; });
    EXPECT_TRUE(
        Line().text().remove(u'\n').remove(u' ').contains(QString("/day1/" + input).remove(u' ')))
        << Line().text().toStdString();
    EXPECT_TRUE(Line().toolTip().endsWith(folder)) << Line().toolTip().toStdString();
}

// While a take runs the first line gives the time since its key, and it goes on; the timer
// stops with the take.
TEST_F(TakeLineTest, ShowsTheTimeOfTheRunningTakeAndStopsTheTimerWithIt) {
    Click(list, 0);
    Press(list, Qt::Key_Return);
    const QRegularExpression running(R"(^utt_0001\.wav (\d+):(\d\d)\.(\d)$)");
    const auto shownTenths = [&] {
        const QRegularExpressionMatch match = running.match(Lines().first());
        return match.hasMatch() ? match.captured(1).toInt() * 600 + match.captured(2).toInt() * 10 +
                                      match.captured(3).toInt()
                                : -1;
    };
    ASSERT_GE(shownTenths(), 0) << Line().text().toStdString();
    EXPECT_TRUE(Ticking());
    EXPECT_TRUE(WaitFor([&] { return shownTenths() >= 5; })) << Line().text().toStdString();
    EXPECT_TRUE(Line().text().contains("Input: ")) << Line().text().toStdString();
    ExpectShownWhole();
    Press(list, Qt::Key_Return);
    EXPECT_EQ(Lines().first(), "utt_0001.wav");
    EXPECT_FALSE(Ticking()) << "the clock runs on after the take";
    AwaitCompleteTake(folder + "utt_0001.wav");
}

// What plays, how far and how long it is, whole in the smallest window; the take line grows
// with the window, so that long names, folders and inputs show whole too.
TEST_F(TakeLineTest, ShowsThePlaybackInFullAndGrowsWithTheWindow) {
    Line().ShowPlaying("previous/utt_0001/12.wav", milliseconds(3400),
                       [] { return std::chrono::microseconds(1'234'000); });
    EXPECT_TRUE(QRegularExpression(R"(^playing previous/utt_0001/12\.wav 0:01\.2 / 0:03\.4$)")
                    .match(Line().Head())
                    .hasMatch())
        << Line().Head().toStdString();
    EXPECT_TRUE(Line().text().remove(u'\n').remove(u' ').startsWith(Line().Head().remove(u' ')))
        << Line().text().toStdString();
    EXPECT_TRUE(Ticking());
    ExpectShownWhole();

    const int height = Line().height();
    dialog->resize(dialog->size() + QSize(300, 600));
    EXPECT_GT(Line().height(), height);
    const QString folder = root.filePath(
        "speech-sessions-of-the-winter/recordings-of-day-one/prompts-of-the-first-session/");
    Line().ShowTakeFile("a-take-name-longer-than-the-line-is-wide.wav", folder, "starts cut off");
    const QString input =
        "Input: A microphone whose description is far longer than the line is wide";
    Line().ShowInput(input);
    const QString name = "a-take-name-longer-than-the-line-is-wide.wav";
    for (const QString& text : {name, folder, input, QStringLiteral("starts cut off")}) {
        EXPECT_TRUE(Line().text().remove(u'\n').remove(u' ').contains(QString(text).remove(u' ')))
            << text.toStdString() << " is not whole in\n"
            << Line().text().toStdString();
    }
    ExpectShownWhole();
}

} // namespace
