#include "recording/CPromptListCtrl.h"
#include "recording/CTakeMarkDelegate.h"
#include "recording/CTakeVerdicts.h"
#include "recording/EarlierTakes.h"
#include "tests/audio/PlaybackTestSupport.h"
#include "tests/support/CollectedMessages.h"
#include "tests/support/CompleteTake.h"
#include "tests/support/EarlierTake.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FileIdentity.h"
#include "tests/support/FixturePath.h"
#include "tests/support/FolderTree.h"
#include "tests/support/ListInput.h"
#include "tests/support/OpenAndWait.h"
#include "tests/support/SoundDialogTest.h"
#include "tests/support/WindowMenu.h"
#include "ui/CRecordDlg.h"
#include "ui/CReviewPanel.h"
#include "ui/CTakeLine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <sys/stat.h>

namespace {

using Mark = CTakeMarks::Mark;
constexpr Mark N = Mark::None;
constexpr Mark D = Mark::Done;
constexpr Mark R = Mark::Recording;
constexpr Mark T = Mark::Retaking;

std::vector<Mark> MarksOf(CPromptListCtrl* list) {
    std::vector<Mark> marks;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        marks.push_back(list->Marks().MarkOf(row));
    }
    return marks;
}

std::string MarksText(const std::vector<Mark>& marks) {
    std::string text;
    for (Mark mark : marks) {
        text += mark == D ? 'D' : mark == R ? 'R' : mark == T ? 'T' : '.';
    }
    return text;
}

// Waits (handling events) until the list's marks are expected.
void ExpectMarks(CPromptListCtrl* list, const std::vector<Mark>& expected) {
    (void)QTest::qWaitFor([&] { return MarksOf(list) == expected; }, 5000);
    EXPECT_EQ(MarksText(MarksOf(list)), MarksText(expected));
}

// What a null sink of the test's own hears, into the file raw.
struct Ears {
    explicit Ears(const QString& path) : raw(path), listener(sink.Monitor(), path) {}
    PrivateSink sink;
    QString raw;
    SinkListener listener;
};

// The main dialog with the prompt workbook written by xlwt opened from a folder of its own:
// day1 is "take00", "take01", "take02", a row without a take name, "take04", "take01" again
// and "take06"; day2 "second0" and "second1".
class ReviewTest : public SoundDialogTest {
protected:
    void SetUp() override {
        SoundDialogTest::SetUp();
        ASSERT_FALSE(CopyFixture(root, "xlwt-prompts.xls", "day.xls").isEmpty());
        QDir().mkdir(Takes());
    }

    // A test's ears go before the dialog does.
    void TearDown() override {
        ears.reset();
        SoundDialogTest::TearDown();
    }

    // Plays from now on into ears, and waits until they hear.
    void Listen() {
        ears.emplace(root.filePath("heard.raw"));
        ASSERT_TRUE(ears->sink.IsLoaded() && ears->listener.WaitUntilListening());
    }

    QString Takes() const { return root.filePath("day"); }
    QString Take(const QString& name) const { return Takes() + u'/' + name + ".wav"; }

    CPromptListCtrl* Open() {
        EXPECT_TRUE(OpenAndWait(*dialog, root.filePath("day.xls")));
        EXPECT_EQ(SheetCount(), 2);
        messages.Clear(); // the import's word on the rows that share take01
        CPromptListCtrl* list = Session().m_sheets[0].list;
        list->setFocus();
        return list;
    }

    std::optional<Ears> ears;
};

TEST_F(ReviewTest, OpeningMarksTheRowsWhoseTakesTheFolderHolds) {
    WriteFile(Take("take01"), EarlierTake('a'));
    WriteFile(Take("take06"), EarlierTake('b'));
    WriteFile(Take("elsewhere"), EarlierTake('c'));
    QDir().mkdir(Take("take02")); // a folder of that name is no take
    CPromptListCtrl* list = Open();
    EXPECT_EQ(MarksText(MarksOf(list)), MarksText({N, D, N, N, N, D, D}));
    EXPECT_EQ(MarksText(MarksOf(Session().m_sheets[1].list)), MarksText({N, N}));
    EXPECT_EQ(list->GetItemText(1, 0), "prompt 1");
    EXPECT_EQ(list->GetItemText(1, 1), "take01");

    // The bar at the start of a done row is drawn; a row to do has none.
    list->resize(400, 300);
    const QImage shot = list->viewport()->grab().toImage();
    const auto barAt = [&](int row) {
        const QRect cell = list->visualRect(list->model()->index(row, 0));
        return shot.pixelColor(cell.left() + CTakeMarkDelegate::kBarWidth / 2, cell.center().y());
    };
    EXPECT_GT(barAt(1).green(), 2 * barAt(1).red());
    EXPECT_EQ(barAt(0), barAt(2));
    EXPECT_NE(barAt(0), barAt(1));
}

TEST_F(ReviewTest, TakeIsMarkedRecordingWhileItRunsAndDoneWhenItEnds) {
    CPromptListCtrl* list = Open();
    Click(list, 1);
    Press(list, Qt::Key_Return);
    Speak();
    ExpectMarks(list, {N, R, N, N, N, R, N});
    // Continuous mode: Down ends the take and starts the next row's.
    Press(list, Qt::Key_Down);
    Speak();
    ExpectMarks(list, {N, D, R, N, N, D, N});
    Press(list, Qt::Key_Return);
    ExpectMarks(list, {N, D, D, N, N, D, N});
    ExpectCompleteTake(Take("take02"));

    // Once judged, a take's bar takes the colour of its verdict: the test's tone fills the
    // whole take, so speech touches both ends, a fault.
    list->resize(400, 300);
    const auto barAt = [&](int row) {
        const QRect cell = list->visualRect(list->model()->index(row, 0));
        return list->viewport()->grab().toImage().pixelColor(
            cell.left() + CTakeMarkDelegate::kBarWidth / 2, cell.center().y());
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return Session().m_verdicts.Find(Take("take02")); }, 5000));
    ASSERT_EQ(Session().m_verdicts.Find(Take("take02"))->Grade(), TakeVerdict::Rating::fault);
    EXPECT_TRUE(QTest::qWaitFor([&] { return barAt(2).red() > 2 * barAt(2).green(); }, 2000));
}

TEST_F(ReviewTest, MarksFollowFilesDeletedAndAddedOutsideTheProgram) {
    WriteFile(Take("take00"), EarlierTake('a'));
    WriteFile(Take("take04"), EarlierTake('b'));
    CPromptListCtrl* list = Open();
    ExpectMarks(list, {D, N, N, N, D, N, N});
    ASSERT_TRUE(QFile::remove(Take("take00")));
    WriteFile(Take("take06"), EarlierTake('c'));
    ASSERT_TRUE(QFile::rename(Take("take04"), Take("take01")));
    ExpectMarks(list, {N, D, N, N, N, D, D});

    // The whole folder goes: no row is done; the take that makes it again is marked. The new
    // takes are judged in the background first (for the recorded time), whose verdict cache
    // would otherwise be written into the folder while it is being removed.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return Session().m_verdicts.MarkVerdict(Take("take01")) &&
                   Session().m_verdicts.MarkVerdict(Take("take06"));
        },
        5000));
    QThreadPool::globalInstance()->waitForDone();
    ASSERT_TRUE(QDir(Takes()).removeRecursively());
    ExpectMarks(list, {N, N, N, N, N, N, N});
    RecordTake(list, 2);
    ExpectMarks(list, {N, N, D, N, N, N, N});
    WriteFile(Take("take04"), EarlierTake('d'));
    ExpectMarks(list, {N, N, D, N, D, N, N});
}

QString ProgressShown(const CRecordDlg& dialog) {
    return dialog.m_pReview->Progress()->text();
}

void ExpectProgress(const CRecordDlg& dialog, const QString& expected) {
    (void)QTest::qWaitFor([&] { return ProgressShown(dialog) == expected; }, 5000);
    EXPECT_EQ(ProgressShown(dialog), expected);
}

TEST_F(ReviewTest, ProgressCountsTheDoneRowsOfTheShownSheet) {
    EXPECT_EQ(ProgressShown(*dialog), "");
    WriteFile(Take("take01"), EarlierTake('a'));
    CPromptListCtrl* list = Open();
    EXPECT_EQ(ProgressShown(*dialog), "2 / 6"); // take01 names two rows
    Click(list, 0);
    Press(list, Qt::Key_Return);
    Speak();
    EXPECT_EQ(ProgressShown(*dialog), "2 / 6"); // a running take is not done yet
    Press(list, Qt::Key_Return);
    ExpectProgress(*dialog, "3 / 6");
    // A re-take keeps the earlier take: its rows stay done while it runs, and after it.
    Click(list, 1);
    Press(list, Qt::Key_Return);
    Speak();
    ExpectMarks(list, {D, T, N, N, N, T, N});
    EXPECT_EQ(ProgressShown(*dialog), "3 / 6");
    Press(list, Qt::Key_Return);
    ExpectMarks(list, {D, D, N, N, N, D, N});
    EXPECT_EQ(ProgressShown(*dialog), "3 / 6");

    ClickTab(1);
    ExpectProgress(*dialog, "0 / 2");
    ASSERT_TRUE(QFile::remove(Take("take01")));
    WriteFile(Take("second1"), EarlierTake('b'));
    ExpectProgress(*dialog, "1 / 2");
    ClickTab(0);
    ExpectProgress(*dialog, "1 / 6");
}

TEST_F(ReviewTest, NextToDoKeysGoRoundTheListOnceAndLettersDoNotJump) {
    WriteFile(Take("take00"), EarlierTake('a'));
    WriteFile(Take("take02"), EarlierTake('b'));
    CPromptListCtrl* list = Open();
    // Before any click N chooses the row as a click would.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        int row;
    } moves[] = {
        {Qt::Key_N, {}, 1}, {Qt::Key_N, {}, 4}, {Qt::Key_N, {}, 5},
        {Qt::Key_N, {}, 6}, {Qt::Key_N, {}, 1}, {Qt::Key_N, Qt::ShiftModifier, 6},
        {Qt::Key_A, {}, 6}, {Qt::Key_P, {}, 6}, // no jump to "a heading" or "prompt 0"
    };
    for (const auto& move : moves) {
        Press(list, move.key, move.modifiers);
        EXPECT_EQ(list->currentIndex().row(), move.row) << move.key;
        EXPECT_EQ(Session().m_nCurrentRow, move.row);
        EXPECT_EQ(TextOf(CRecordDlg::IDC_PROMPT), list->GetItemText(move.row, 0));
    }
    EXPECT_EQ(TextOf(CRecordDlg::IDC_STATUS), "已停止");

    for (const char* name : {"take01", "take04", "take06"}) {
        WriteFile(Take(name), EarlierTake('c'));
    }
    ExpectProgress(*dialog, "6 / 6");
    Press(list, Qt::Key_N);
    EXPECT_EQ(list->currentIndex().row(), 6);
    EXPECT_EQ(dialog->TakeLine().Head(), "没有其他未录的行");
}

TEST_F(ReviewTest, NextToDoMovesTheTakeOnInTheContinuousModeOnly) {
    WriteFile(Take("take02"), EarlierTake('a'));
    CPromptListCtrl* list = Open();
    Click(list, 1);
    Press(list, Qt::Key_Return);
    Speak();
    Press(list, Qt::Key_N); // the take of row 1 ends, row 4's starts
    Speak();
    ExpectMarks(list, {N, D, D, N, R, D, N});
    EXPECT_EQ(TextOf(CRecordDlg::IDC_STATUS), "正在录音");
    ExpectCompleteTake(Take("take01"));

    Session().m_mode = RecordMode::Select; // select: the take goes on under its name
    Press(list, Qt::Key_N, Qt::ShiftModifier);
    EXPECT_EQ(list->currentIndex().row(), 0);
    EXPECT_EQ(MarksText(MarksOf(list)), MarksText({N, D, D, N, R, D, N}));
    Press(list, Qt::Key_Return);
    ExpectMarks(list, {N, D, D, N, D, D, N});
    ExpectCompleteTake(Take("take04"));
    EXPECT_FALSE(QFileInfo::exists(Take("take00")));
}

// A take of constant samples (seed repeated in both bytes), which the sink hears as such.
QByteArray ConstantTake(char seed, double seconds) {
    return EarlierTake(seed, 2 * int(seconds * 44100));
}

// How many samples of the constant take of seed the listener has heard so far.
size_t HeardOf(const QString& raw, char seed) {
    const QByteArray bytes = ReadFileBytes(raw);
    const std::int16_t value = std::int16_t(quint16(quint8(seed)) * 0x101);
    size_t count = 0;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        count += std::int16_t(quint8(bytes[i]) | quint8(bytes[i + 1]) << 8) == value;
    }
    return count;
}

// How many samples of silence the listener has heard since the last sound.
size_t SilenceAtEnd(const QString& raw) {
    const QByteArray bytes = ReadFileBytes(raw);
    qsizetype end = bytes.size() & ~qsizetype(1);
    while (end >= 2 && bytes[end - 1] == 0 && bytes[end - 2] == 0) {
        end -= 2;
    }
    return size_t((bytes.size() - end) / 2);
}

TEST_F(ReviewTest, SpacePlaysTheRowsTakeUntilSpaceAgainATakeStartOrItsEnd) {
    ASSERT_NO_FATAL_FAILURE(Listen());
    const QString& raw = ears->raw;
    WriteFile(Take("take01"), ConstantTake('x', 20));
    WriteFile(Take("take02"), ConstantTake('y', 0.2));
    CPromptListCtrl* list = Open();
    const auto status = [&] { return TextOf(CRecordDlg::IDC_STATUS); };

    Click(list, 1);
    Press(list, Qt::Key_Space);
    EXPECT_EQ(status(), "正在播放");
    EXPECT_TRUE(QRegularExpression(R"(^playing take01\.wav 0:0\d\.\d / 0:20\.0$)")
                    .match(dialog->TakeLine().Head())
                    .hasMatch())
        << dialog->TakeLine().Head().toStdString();
    EXPECT_TRUE(WaitFor([&] { return HeardOf(raw, 'x') > 4410; })) << "the take was not heard";
    Press(list, Qt::Key_Space);
    EXPECT_EQ(status(), "已停止");
    EXPECT_FALSE(Session().m_recorder.IsPlaying());
    const size_t heard = HeardOf(raw, 'x');
    QTest::qWait(300);
    EXPECT_LT(HeardOf(raw, 'x'), heard + 4410) << "the playback went on";

    // A take's start ends the playback; while it runs Space plays nothing.
    Press(list, Qt::Key_Space);
    EXPECT_TRUE(Session().m_recorder.IsPlaying());
    const ino_t earlier = FileIdentity(Take("take01"));
    Press(list, Qt::Key_Return);
    EXPECT_FALSE(Session().m_recorder.IsPlaying());
    EXPECT_EQ(status(), "正在录音");
    Press(list, Qt::Key_Space);
    EXPECT_FALSE(Session().m_recorder.IsPlaying());
    EXPECT_EQ(status(), "正在录音");
    EXPECT_EQ(dialog->TakeLine().Head(), "录音时不能播放");
    // The take's own file holds sound before it ends (an empty one would be told).
    EXPECT_TRUE(WaitFor([&] {
        return FileIdentity(Take("take01")) != earlier && QFileInfo(Take("take01")).size() > 46;
    }));
    Press(list, Qt::Key_Return);

    // A take played to its end gives the status back; a row without a take plays nothing.
    Press(list, Qt::Key_Down);
    Press(list, Qt::Key_Space);
    EXPECT_EQ(status(), "正在播放");
    EXPECT_TRUE(dialog->TakeLine().Head().startsWith("playing take02.wav 0:00."))
        << dialog->TakeLine().Head().toStdString();
    EXPECT_TRUE(WaitFor([&] { return status() == "已停止"; }));
    EXPECT_GT(HeardOf(raw, 'y'), 0u);
    Press(list, Qt::Key_N);
    Press(list, Qt::Key_Space);
    EXPECT_EQ(dialog->TakeLine().Head(), "此行还没有录音");
    EXPECT_EQ(status(), "已停止");

    // A take file that cannot be read says why on the take line, and nothing else.
    const QString name = list->GetItemText(Session().m_nCurrentRow, 1);
    WriteFile(Take(name), "not a WAV file");
    Press(list, Qt::Key_Space);
    EXPECT_EQ(dialog->TakeLine().Head(), "无法播放 " + name + ".wav: Error descending into file");
    EXPECT_EQ(status(), "已停止");
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join('\n').toStdString();
}

// Space never holds the window while an earlier playback ends. A Space cuts the playback off
// at once; one pressed while its stream still closes is kept, and plays the whole take once
// that playback has ended. Forty presses and Escape close the window (the time it took is
// printed).
TEST_F(ReviewTest, SpacePressedWhileAPlaybackEndsIsKeptAndNeverHoldsTheWindow) {
    ASSERT_NO_FATAL_FAILURE(Listen());
    constexpr double kSeconds = 0.3;
    const auto takeSamples = size_t(kSeconds * 44100);
    // The monitor may miss the head of a playback, which the sink mixed in ahead of what it
    // had already delivered.
    constexpr size_t kMissedHead = 1000;
    WriteFile(Take("take01"), ConstantTake('x', kSeconds));
    CPromptListCtrl* list = Open();
    Click(list, 1);
    for (int press = 0; press < 3; ++press) {
        Press(list, Qt::Key_Space);
    }
    EXPECT_EQ(TextOf(CRecordDlg::IDC_STATUS), "正在播放");
    EXPECT_TRUE(dialog->TakeLine().Head().startsWith("playing take01.wav "))
        << dialog->TakeLine().Head().toStdString();
    EXPECT_TRUE(WaitFor([&] { return TextOf(CRecordDlg::IDC_STATUS) == "已停止"; }));
    // The kept playback was heard to its end.
    EXPECT_TRUE(WaitFor([&] { return HeardOf(ears->raw, 'x') + kMissedHead >= takeSamples; }))
        << "heard " << HeardOf(ears->raw, 'x') << " samples of takes of " << takeSamples;

    QElapsedTimer clock;
    clock.start();
    for (int press = 0; press < 40; ++press) {
        Press(list, Qt::Key_Space);
    }
    Press(list, Qt::Key_Escape);
    const qint64 closing = clock.elapsed();
    std::printf("40 presses of Space and Escape closed the window in %lld ms\n",
                static_cast<long long>(closing));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(Session().m_recorder.IsPlaying());
}

// Closing the window while a later sheet's take plays ends the playback before the lists go:
// the sound stops, and nothing is told. A list that ended it as it went would show the status
// on a dialog already taken apart, which the sanitizers of the debug build report.
TEST_F(ReviewTest, ClosingWhileALaterSheetPlaysEndsThePlaybackFirst) {
    ASSERT_NO_FATAL_FAILURE(Listen());
    const QString& raw = ears->raw;
    WriteFile(Take("second0"), ConstantTake('z', 20));
    Open();
    ClickTab(1);
    CPromptListCtrl* second = Session().m_sheets[1].list;
    Click(second, 0);
    Press(second, Qt::Key_Space);
    ASSERT_TRUE(Session().m_recorder.IsPlaying());
    ASSERT_TRUE(WaitFor([&] { return HeardOf(raw, 'z') > 4410; })) << "the take was not heard";
    dialog.reset();
    EXPECT_TRUE(WaitFor([&] { return SilenceAtEnd(raw) > 4410; }))
        << "the take plays on after the window closed";
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join('\n').toStdString();
}

TEST_F(ReviewTest, EarlierTakeIsPlayedAndRestoredWithEveryFileKept) {
    ASSERT_NO_FATAL_FAILURE(Listen());
    const QString& raw = ears->raw;
    const QByteArray a = ConstantTake('a', 5), b = ConstantTake('b', 5), c = ConstantTake('c', 5);
    WriteFile(Take("take01"), c);
    QDir().mkpath(Takes() + "/previous/take01");
    WriteFile(Takes() + "/previous/take01/1.wav", a);
    WriteFile(Takes() + "/previous/take01/2.wav", b);
    CPromptListCtrl* list = Open();
    const auto earlierLine = [&] { return dialog->m_pReview->EarlierTakes()->text(); };
    EXPECT_EQ(earlierLine(), "");
    Click(list, 1);
    EXPECT_EQ(earlierLine(), "2 earlier takes kept");
    EXPECT_EQ(dialog->m_pReview->EarlierTakesLine(list, 1), "2 earlier takes kept");

    Press(list, Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(TextOf(CRecordDlg::IDC_STATUS), "正在播放");
    EXPECT_TRUE(dialog->TakeLine().Head().startsWith("playing previous/take01/2.wav 0:0"))
        << dialog->TakeLine().Head().toStdString();
    EXPECT_TRUE(WaitFor([&] { return HeardOf(raw, 'b') > 4410; }));
    EXPECT_EQ(HeardOf(raw, 'c'), 0u);

    QAction* restore = WindowMenuItem(*dialog, "Res&tore the earlier take");
    ASSERT_NE(restore, nullptr) << "no item to restore the earlier take";
    restore->trigger();
    EXPECT_FALSE(Session().m_recorder.IsPlaying());
    const auto fileAt = [&](const QString& path) { return ReadFileBytes(Takes() + u'/' + path); };
    EXPECT_EQ(fileAt("take01.wav"), b);
    EXPECT_EQ(fileAt("previous/take01/1.wav"), a);
    EXPECT_EQ(fileAt("previous/take01/3.wav"), c);
    EXPECT_FALSE(QFileInfo::exists(Takes() + "/previous/take01/2.wav"));
    EXPECT_EQ(earlierLine(), "2 earlier takes kept");
    restore->trigger(); // and back
    EXPECT_EQ(fileAt("take01.wav"), c);
    EXPECT_EQ(fileAt("previous/take01/4.wav"), b);
    EXPECT_EQ(QDir(Takes() + "/previous/take01").count(), 4u); // ".", "..", 1.wav, 4.wav

    // Refused while the take of that name runs, and on a row without an earlier take.
    Press(list, Qt::Key_Return);
    Speak();
    restore->trigger();
    ASSERT_EQ(messages.Texts().size(), 1) << messages.Texts().join("\n").toStdString();
    EXPECT_TRUE(messages.Texts()[0].endsWith("the take is being recorded"))
        << messages.Texts()[0].toStdString();
    Press(list, Qt::Key_Return);
    ExpectCompleteTake(Take("take01"));
    EXPECT_EQ(fileAt("previous/take01/5.wav"), c);
    Press(list, Qt::Key_Down);
    restore->trigger();
    ASSERT_EQ(messages.Texts().size(), 2);
    EXPECT_TRUE(messages.Texts()[1].endsWith("no earlier take is kept"))
        << messages.Texts()[1].toStdString();
}

// A FIFO planted as a row's take file and as its newest earlier take is no take: playing either
// is refused without waiting on it, a take of that row and a restore are refused with the
// reason, and the FIFOs and the real earlier take stay as they were.
TEST_F(ReviewTest, AFifoUnderATakesNameIsNoTakeAndHoldsNothingUp) {
    const QByteArray a = ConstantTake('a', 1);
    QDir().mkpath(Takes() + "/previous/take01");
    WriteFile(Takes() + "/previous/take01/1.wav", a);
    for (const QString& fifo : {Take("take01"), Takes() + "/previous/take01/2.wav"}) {
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    }
    // The takes, not the locks a take makes beside them.
    const auto takes = [&] {
        FolderTree tree = ReadFolderTree(Takes());
        std::erase_if(tree, [](const auto& entry) { return entry.first.startsWith(".recording"); });
        return tree;
    };
    const FolderTree before = takes();
    CPromptListCtrl* list = Open();
    Click(list, 1);
    Press(list, Qt::Key_Space);
    EXPECT_FALSE(Session().m_recorder.IsPlaying());
    EXPECT_EQ(dialog->TakeLine().Head(), "此行还没有录音");
    Press(list, Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_FALSE(Session().m_recorder.IsPlaying());
    EXPECT_EQ(dialog->TakeLine().Head(), "无法播放 previous/take01/2.wav: not a regular file");
    EXPECT_EQ(TextOf(CRecordDlg::IDC_STATUS), "已停止");

    Press(list, Qt::Key_Return); // the take starts, and ends once its file is refused
    ASSERT_TRUE(WaitFor([&] { return !messages.Texts().isEmpty(); }));
    EXPECT_FALSE(Session().IsRecording());
    ASSERT_EQ(messages.Texts().size(), 1) << messages.Texts().join('\n').toStdString();
    EXPECT_TRUE(messages.Texts()[0].contains(
        Take("take01") + ": not a regular file, so no take; it was left as it is"))
        << messages.Texts()[0].toStdString();
    EXPECT_TRUE(WaitFor([&] { return takes() == before; })) << "the refused take left its file";
    QAction* restore = WindowMenuItem(*dialog, "Res&tore the earlier take");
    ASSERT_NE(restore, nullptr);
    restore->trigger();
    ASSERT_EQ(messages.Texts().size(), 2) << messages.Texts().join('\n').toStdString();
    EXPECT_TRUE(
        messages.Texts()[1].endsWith(": not a regular file, so no take; it was left as it is"))
        << messages.Texts()[1].toStdString();
    EXPECT_EQ(takes(), before);
}

// The key hint says how to choose a row until one is chosen, by Space or a click, and then
// names the keys that act on it.
TEST_F(ReviewTest, TheKeyHintSaysHowToChooseARowUntilOneIsChosen) {
    const QString keys = "Enter: record / stop    Space: play / stop the take    "
                         "Shift+Space: play the earlier take    N: next row to do    "
                         "Shift+N: previous row to do";
    for (const bool bySpace : {true, false}) {
        ASSERT_NO_FATAL_FAILURE(ShowDialog());
        const auto hint = [&] { return dialog->m_pReview->KeyHint()->text(); };
        EXPECT_EQ(hint(), "Space: choose the row");
        CPromptListCtrl* list = Open();
        Press(list, Qt::Key_Down);
        EXPECT_EQ(hint(), "Space: choose the row") << "a move chooses no row";
        if (bySpace) {
            Press(list, Qt::Key_Space);
        } else {
            Click(list, 2);
        }
        EXPECT_EQ(hint(), keys) << (bySpace ? "Space" : "a click");
    }
}

// Past the largest earlier-take number nothing is restored: a number that wrapped round to
// 0.wav would hide the take from the count and the keys.
TEST(RestoreEarlierTakeTest, IsRefusedWhenNoNumberIsLeftAboveTheHighest) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir(root.path()).mkpath("previous/take01");
    WriteFile(root.filePath("take01.wav"), EarlierTake('c'));
    WriteFile(root.filePath("previous/take01/18446744073709551615.wav"), EarlierTake('b'));
    const FolderTree before = ReadFolderTree(root.path());
    QString failure;
    EXPECT_FALSE(RestoreEarlierTake(TakeName(root.path(), "take01"), &failure));
    EXPECT_EQ(failure.toStdString(),
              "Cannot restore the earlier take of " + root.filePath("take01.wav").toStdString() +
                  ": the earlier takes kept already reach the largest number, "
                  "18446744073709551615.wav");
    EXPECT_EQ(ReadFolderTree(root.path()), before);
}

} // namespace
