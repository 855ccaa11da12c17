#include "app/CRecordApp.h"
#include "check/CTakeAnalyzer.h"
#include "recording/CPromptListCtrl.h"
#include "recording/CTakeVerdicts.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/audio/RowTones.h"
#include "tests/support/CollectedMessages.h"
#include "tests/support/CompleteTake.h"
#include "tests/support/EarlierTake.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ListInput.h"
#include "tests/support/ServerModule.h"
#include "tests/support/SoundDialogTest.h"
#include "tests/support/TypedSheet.h"
#include "ui/CRecordDlg.h"
#include "ui/CTakeLine.h"
#include "workbook/SheetData.h"

#include <QAbstractButton>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>

namespace {

constexpr unsigned kRed = 255;
constexpr unsigned kBlack = 0;
const QString kRecording = "正在录音";
const QString kStopped = "已停止";
// What the take line below the status says when a row starts no take.
const QString kNoRow = "请先选择一行";
const QString kNoNameColumn = "此工作表只有一列，没有录音名";
const QString kNoName = "此行没有录音名";
const QString kBrokenText = "录音名含无效字符";
const QString kNulCharacter = "录音名不能含空字符";
const QString kDotsOnly = "录音名不能只有句点";
const QString kEmptyCell(10, u' ');

using Row = std::vector<QString>;

// Every file below folder with its bytes, by path relative to folder. A file that is gone by
// the time it is opened, such as the temporary file of the verdict cache being renamed into
// place by the take check's thread, is left out.
using Files = std::map<QString, QByteArray>;

Files FilesBelow(const QString& folder) {
    Files files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly)) {
            EXPECT_FALSE(file.exists()) << file.fileName().toStdString() << " cannot be read";
            continue;
        }
        files[QDir(folder).relativeFilePath(file.fileName())] = file.readAll();
    }
    return files;
}

// The main dialog with sheets added as the import adds them, each with its own take folder.
class TakeSessionTest : public SoundDialogTest {
protected:
    QString Folder(const QString& name) const { return root.filePath(name); }

    // Adds one sheet as the import does, with rows as its cells and folder as its take folder.
    CPromptListCtrl* AddSheet(const QString& title, const QString& folder,
                              const std::vector<Row>& rows) {
        QDir().mkpath(folder);
        const int columns = rows.empty() ? 0 : int(rows.front().size());
        std::vector<TypedCell> cells;
        for (int r = 0; r < int(rows.size()); ++r) {
            for (int c = 0; c < columns; ++c) {
                cells.push_back({r, c, rows[r][c]});
            }
        }
        CPromptListCtrl* list =
            dialog->AddSheet(TypedSheet(title, int(rows.size()), columns, folder, cells));
        Tabs().LayoutPages();
        return list;
    }

    // Gives the shown sheet another take folder, one no import would name.
    void SetTakeFolder(const QString& folder) {
        ASSERT_NE(Session().ShownSheet(), nullptr);
        Session().m_sheets[Session().m_nShownSheet].takeFolder = folder;
    }

    // Prompts "prompt i" with the take names "take0i".
    static std::vector<Row> NumberedRows(int count) {
        std::vector<Row> rows;
        for (int i = 0; i < count; ++i) {
            rows.push_back(
                {QString("prompt %1").arg(i), QString("take%1").arg(i, 2, 10, QChar('0'))});
        }
        return rows;
    }

    // Checks what is on disk against before, the files under root when the test began: every
    // one of them is still there with its bytes, nothing new is outside the take folder, and
    // the new takes in it (its own files aside) are newTakes, each complete.
    void ExpectEarlierFilesKept(const Files& before, const QString& takeFolder,
                                const QStringList& newTakes) const {
        for (const QString& take : newTakes) {
            AwaitCompleteTake(root.filePath(takeFolder + u'/' + take));
        }
        const Files after = FilesBelow(root.path());
        for (const auto& [path, bytes] : before) {
            const auto found = after.find(path);
            ASSERT_NE(found, after.end()) << path.toStdString() << " is gone";
            EXPECT_EQ(found->second, bytes) << path.toStdString() << " changed";
        }
        const QString prefix = takeFolder + u'/';
        QStringList made;
        for (const auto& [path, bytes] : after) {
            if (before.count(path) > 0) {
                continue;
            }
            ASSERT_TRUE(path.startsWith(prefix)) << path.toStdString() << " made outside";
            const QString name = path.mid(prefix.size());
            if (!name.contains(u'/') && name.endsWith(".wav")) {
                made << name;
                ExpectCompleteTake(root.filePath(path));
            }
        }
        EXPECT_EQ(made, newTakes);
    }

    QLabel* TakeLine() const { return Label(CRecordDlg::IDC_TAKE_LINE); }
    QString ReasonText() const { return TakeFileText().isEmpty() ? dialog->TakeLine().Head() : ""; }
    // The whole "NAME.wav — FOLDER/" the take line names, empty when it names no file (the
    // tooltip then holds the reason or the playback and the folder).
    QString TakeFileText() const {
        const QString tip = TakeLine()->toolTip();
        const QString head = tip.section(QStringLiteral(" — "), 0, 0);
        return head.endsWith(".wav") && !head.startsWith("playing ") ? tip : QString();
    }
    QString FileLine(const QString& name, const QString& folder) const {
        return name + ".wav — " + Folder(folder) + "/";
    }
    QString StatusText() const { return TextOf(CRecordDlg::IDC_STATUS); }
    QString PromptText() const { return TextOf(CRecordDlg::IDC_PROMPT); }
    void ExpectStatus(bool recording) const {
        EXPECT_EQ(StatusText(), recording ? kRecording : kStopped);
        EXPECT_EQ(dialog->m_crStatus, recording ? kRed : kBlack);
        EXPECT_EQ(Session().IsRecording(), recording);
    }

    static QStringList Takes(const QString& folder) {
        return QDir(folder).entryList({"*.wav"}, QDir::Files, QDir::Name);
    }
};

TEST_F(TakeSessionTest, ContinuousSessionWritesOneCompleteTakePerRow) {
    CPromptListCtrl* list = AddSheet("day1", Folder("day1"), NumberedRows(8));
    Click(list, 3);
    EXPECT_EQ(PromptText(), "prompt 3");
    ExpectStatus(false);

    Press(list, Qt::Key_Return);
    ExpectStatus(true);
    Speak();
    Press(list, Qt::Key_Down);
    EXPECT_EQ(Session().m_nCurrentRow, 4);
    EXPECT_EQ(PromptText(), "prompt 4");
    ExpectStatus(true);
    Speak();
    Press(list, Qt::Key_Down);
    EXPECT_EQ(PromptText(), "prompt 5");
    ExpectStatus(true);
    Speak();
    Press(list, Qt::Key_Return);
    ExpectStatus(false);
    EXPECT_EQ(Session().m_pTakeList, nullptr);

    EXPECT_EQ(Takes(Folder("day1")), (QStringList{"take03.wav", "take04.wav", "take05.wav"}));
    // Each Down ends a take and starts the next at the same sample: side by side the takes
    // are one unbroken sine.
    std::vector<std::int16_t> run;
    for (const QString& take : Takes(Folder("day1"))) {
        ExpectCompleteTake(Folder("day1") + "/" + take);
        const std::vector<std::int16_t> samples =
            Samples(ReadFileBytes(Folder("day1") + "/" + take));
        run.insert(run.end(), samples.begin(), samples.end());
    }
    EXPECT_LT(Analyse(run).worstStep, 1.1);
    EXPECT_TRUE(dialog->isVisible());
}

// Enter and Down keys every two seconds from an idle input, each row's tone played half a second
// after its key: every take holds its own row's tone from its key on, and no other.
TEST_F(TakeSessionTest, ContinuousKeysEndEachTakeAtTheNextKey) {
    CPromptListCtrl* list = AddSheet("day1", Folder("day1"), NumberedRows(kToneRows));
    // A run read again re-takes the rows; the earlier takes are kept in previous/.
    const int attempt = ReadWithTonesOnTime(ToneInput::Kind::Idle, [&](ToneInput& input, int) {
        Click(list, 0);
        // An idle null sink that renders seconds ahead holds back what is played into it by
        // as much: it plays at its clients' pace again before the first key, as the sink of a
        // desktop that has been playing does.
        ASSERT_TRUE(input.Settle());
        ReadRows(
            input, [&](int row) { Press(list, row == 0 ? Qt::Key_Return : Qt::Key_Down); },
            [&] { Press(list, Qt::Key_Return); });
        ExpectStatus(false);
    });
    if (attempt < 0) {
        return;
    }
    std::vector<QString> takes;
    for (int row = 0; row < kToneRows; ++row) {
        takes.push_back(Folder(QString("day1/take%1.wav").arg(row, 2, 10, QChar('0'))));
    }
    ExpectRowTones(takes);
}

// With "Go on at each pause" on, a take of the continuous mode listens and its take line says
// so. The server's steady sine has no pause, so the take never goes on by itself, and the keys
// still work: Up goes back for a re-take of the row above (its earlier take kept), Enter stops.
// In the select mode no take listens.
TEST_F(TakeSessionTest, GoingOnAtEachPauseListensAndLeavesTheKeysWorking) {
    CPromptListCtrl* list = AddSheet("day1", Folder("day1"), NumberedRows(4));
    RecordTake(list, 0);
    Session().m_goOnAtPause = PauseSettings{};
    Click(list, 1);
    Press(list, Qt::Key_Return);
    Speak();
    EXPECT_TRUE(dialog->TakeLine().Head().endsWith(" listening, pause 0.8 s"))
        << dialog->TakeLine().Head().toStdString();
    QTest::qWait(1500);
    EXPECT_EQ(TakeFileText(), FileLine("take01", "day1")) << "it went on without a pause";
    Press(list, Qt::Key_Up);
    ExpectStatus(true);
    EXPECT_EQ(TakeFileText(), FileLine("take00", "day1"));
    EXPECT_TRUE(dialog->TakeLine().Head().endsWith(" listening, pause 0.8 s"));
    Speak();
    Press(list, Qt::Key_Return);
    ExpectStatus(false);
    ExpectCompleteTake(Folder("day1/take01.wav"));
    ExpectCompleteTake(Folder("day1/take00.wav"));
    ExpectCompleteTake(Folder("day1/previous/take00/1.wav"));

    static_cast<QAbstractButton*>(dialog->GetDlgItem(CRecordDlg::IDC_RADIO_SELECT))->click();
    Press(list, Qt::Key_Return);
    ExpectStatus(true);
    EXPECT_FALSE(dialog->TakeLine().Head().contains("listening"))
        << dialog->TakeLine().Head().toStdString();
    Press(list, Qt::Key_Return);
}

TEST_F(TakeSessionTest, SelectModeKeepsTheTakeUntilEnterThenStartsTheNewRow) {
    CPromptListCtrl* list = AddSheet("day1", Folder("day1"), NumberedRows(8));
    static_cast<QAbstractButton*>(dialog->GetDlgItem(CRecordDlg::IDC_RADIO_SELECT))->click();
    ASSERT_EQ(Session().m_mode, RecordMode::Select);
    Click(list, 3);
    Press(list, Qt::Key_Return);
    Speak();
    EXPECT_EQ(TakeFileText(), FileLine("take03", "day1"));
    Press(list, Qt::Key_Down);
    EXPECT_EQ(PromptText(), "prompt 4");
    ExpectStatus(true);
    EXPECT_EQ(TakeFileText(), FileLine("take03", "day1")) << "the file being written";
    EXPECT_EQ(Session().m_pTakeList, list);
    EXPECT_TRUE(Session().m_recorder.IsRecording());
    EXPECT_EQ(Takes(Folder("day1")), QStringList{"take03.wav"});
    Speak();
    Press(list, Qt::Key_Return);
    ExpectStatus(false);
    EXPECT_EQ(TakeFileText(), FileLine("take04", "day1")) << "the file the next Enter writes";
    ExpectCompleteTake(Folder("day1/take03.wav"));
    Press(list, Qt::Key_Return);
    ExpectStatus(true);
    Speak();
    Press(list, Qt::Key_Return);
    EXPECT_EQ(Takes(Folder("day1")), (QStringList{"take03.wav", "take04.wav"}));
    ExpectCompleteTake(Folder("day1/take04.wav"));
}

// Enter to stop and Enter again at once re-takes the row: the new take waits for the
// earlier one to be complete instead of being refused, and the earlier one is kept.
TEST_F(TakeSessionTest, EnterTwiceAtOnceReTakesTheRowAndKeepsTheEarlierTake) {
    CPromptListCtrl* list = AddSheet("day1", Folder("day1"), NumberedRows(4));
    RecordTake(list, 2);
    Press(list, Qt::Key_Return);
    ExpectStatus(true);
    Speak();
    Press(list, Qt::Key_Return);
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join('\n').toStdString();
    ExpectCompleteTake(Folder("day1/take02.wav"));
    ExpectCompleteTake(Folder("day1/previous/take02/1.wav"));
}

// Once a take's file is complete its verdict joins the take line of its row, as the checker
// gives it for that file; a new take of the row takes the verdict away until it is judged.
TEST_F(TakeSessionTest, TheTakeLineGivesTheVerdictOfTheRowsTake) {
    CPromptListCtrl* list = AddSheet("day1", Folder("day1"), NumberedRows(4));
    RecordTake(list, 1);
    ExpectCompleteTake(Folder("day1/take01.wav"));
    TakeVerdict verdict;
    QString error;
    ASSERT_TRUE(CTakeAnalyzer::JudgeFile(Folder("day1/take01.wav"), &verdict, &error));
    const QString expected = "take01.wav — " + Folder("day1") + "/\n" + verdict.Text();
    EXPECT_TRUE(QTest::qWaitFor([&] { return TakeFileText() == expected; }, 5000))
        << TakeFileText().toStdString();
    Press(list, Qt::Key_Return);
    EXPECT_FALSE(TakeFileText().contains(verdict.Text())) << TakeFileText().toStdString();
    Speak();
    Press(list, Qt::Key_Return);
}

// What the recorder tells of a take's end reaches the window: a take that stopped by itself
// (its input gone, the size limit) leaves the status stopped and its one message shown; a
// late start joins the verdict in the take line, and is no message.
TEST_F(TakeSessionTest, WhatATakesEndTellsReachesTheWindow) {
    struct Case {
        const char* name;
        bool endedByItself;
        SoundError inputFailure;
        bool sizeLimit;
        double seconds;
        double lateStartSeconds;
        QStringList messages;
    };
    const Case cases[] = {
        {"input gone",
         true,
         SoundError::inputGone,
         false,
         2.314,
         0,
         {"take00.wav: the input 'USB Mic' went away; the take ends at 2.31\u00A0s"}},
        {"size limit",
         true,
         SoundError::none,
         true,
         24347.9,
         0,
         {"take00.wav: the take reached the 4 GiB limit of a WAV file and ends at 6.76\u00A0h"}},
        {"late start", false, SoundError::none, false, 1.5, 0.18, {}},
    };
    CPromptListCtrl* list = AddSheet("day1", Folder("day1"), NumberedRows(3));
    const QString path = Folder("day1/take00.wav");
    for (const Case& c : cases) {
        messages.Clear();
        Session().m_verdicts.Clear(); // so the take's own verdict is known when it is in
        Click(list, 0);
        Press(list, Qt::Key_Return);
        Speak();
        if (c.endedByItself) {
            Session().m_recorder.OnTakeEnded(); // as the recorder calls it once the take stopped by
                                                // itself
        } else {
            Press(list, Qt::Key_Return);
        }
        ExpectStatus(false);
        // The take's own outcome first; then what the capture would have told of it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Session().m_verdicts.Find(path); }, 5000));
        TakeOutcome outcome;
        outcome.fileName = path;
        outcome.inputFailure = {c.inputFailure, {}};
        outcome.inputName = "USB Mic";
        outcome.seconds = c.seconds;
        outcome.sizeLimit = c.sizeLimit;
        outcome.lateStartSeconds = c.lateStartSeconds;
        Session().m_recorder.OnTakeComplete(outcome);
        EXPECT_EQ(messages.Texts(), c.messages) << c.name;
        TakeVerdict verdict;
        QString error;
        ASSERT_TRUE(CTakeAnalyzer::JudgeFile(path, &verdict, &error));
        verdict.lateStartSeconds = c.lateStartSeconds;
        // The file and its verdict first; a long verdict takes lines from the input, which the
        // tooltip then holds whole after them.
        const QString expected = FileLine("take00", "day1") + "\n" + verdict.Text();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return TakeFileText().section(u'\n', 0, 1) == expected; }, 5000))
            << c.name << ": " << TakeFileText().toStdString();
        EXPECT_EQ(verdict.Text().endsWith("began 0.18\u00A0s after the key"),
                  c.lateStartSeconds > 0)
            << c.name;
    }
}

TEST_F(TakeSessionTest, NothingHappensBeforeTheFirstClick) {
    CPromptListCtrl* list = AddSheet("day1", Folder("day1"), NumberedRows(8));
    list->setFocus();
    Press(list, Qt::Key_Down);
    Press(list, Qt::Key_Down);
    EXPECT_EQ(list->currentIndex().row(), 1); // the list moves, the control does not follow
    EXPECT_EQ(Session().m_nCurrentRow, -1);
    EXPECT_EQ(PromptText(), "");
    Press(list, Qt::Key_Return);
    ExpectStatus(false);
    EXPECT_EQ(Takes(Folder("day1")), QStringList{});
}

// What the user does to a list of ten rows during the continuous take of row 0, and the rows
// whose takes that starts: only a row that gets the focus starts a take, never one that is
// merely selected or deselected on the way.
struct GestureCase {
    const char* label;
    std::function<void(CPromptListCtrl*)> gesture;
    QList<int> takenRows;
};

void PrintTo(const GestureCase& c, std::ostream* out) {
    *out << c.label;
}

class SelectionGestureTest : public TakeSessionTest,
                             public ::testing::WithParamInterface<GestureCase> {};

TEST_P(SelectionGestureTest, RestartsTheTakeOnlyForTheRowThatGetsTheFocus) {
    const GestureCase& c = GetParam();
    CPromptListCtrl* list = AddSheet("day1", Folder("day1"), NumberedRows(10));
    for (int row = 1; row < 10; ++row) {
        if (!c.takenRows.contains(row)) {
            WriteFile(Folder(QString("day1/take%1.wav").arg(row, 2, 10, QChar('0'))),
                      EarlierTake(char('a' + row)));
        }
    }
    WriteFile(Folder("outside.wav"), EarlierTake('o'));
    const Files before = FilesBelow(root.path());
    Click(list, 0);
    Press(list, Qt::Key_Return);
    Speak();
    c.gesture(list);
    ExpectStatus(true);
    EXPECT_EQ(Session().m_nCurrentRow, c.takenRows.back());
    EXPECT_EQ(PromptText(), QString("prompt %1").arg(c.takenRows.back()));
    Speak();
    Press(list, Qt::Key_Return);
    QStringList taken{"take00.wav"};
    for (int row : c.takenRows) {
        taken << QString("take%1.wav").arg(row, 2, 10, QChar('0'));
    }
    ExpectEarlierFilesKept(before, "day1", taken);
}

INSTANTIATE_TEST_SUITE_P(
    Gestures, SelectionGestureTest,
    ::testing::Values(
        GestureCase{"ShiftEnd",
                    [](CPromptListCtrl* list) { Press(list, Qt::Key_End, Qt::ShiftModifier); },
                    {9}},
        GestureCase{"MouseDrag",
                    [](CPromptListCtrl* list) {
                        QWidget* viewport = list->viewport();
                        QTest::mousePress(viewport, Qt::LeftButton, {}, RowCentre(list, 2));
                        QTest::mouseMove(viewport, RowCentre(list, 3));
                        QTest::mouseMove(viewport, RowCentre(list, 5));
                        QTest::mouseRelease(viewport, Qt::LeftButton, {}, RowCentre(list, 5));
                    },
                    {5}},
        GestureCase{"PlainClickAfterShiftClickRange",
                    [](CPromptListCtrl* list) {
                        Click(list, 3, Qt::ShiftModifier);
                        Speak();
                        Click(list, 6);
                        Click(list, 6); // the current row again: nothing changes
                    },
                    {3, 6}}),
    [](const auto& info) { return std::string(info.param.label); });

// Every row that cannot be recorded says why on the take line as soon as it is chosen, and
// Enter on it starts nothing and shows no message box; a row that can names its file.
TEST_F(TakeSessionTest, EnterStartsNoTakeWhereTheRowHasNoTakeName) {
    const std::pair<QString, QString> cases[] = {
        {kEmptyCell, kNoName},
        {"", kNoName},
        {"\t \u3000", kNoName},
        {QString("a") + QChar(0xD800), kBrokenText},
        {QString(QChar(0xDC00)) + "a", kBrokenText},
        {"a/b", "录音名不能含 /"},
        {"a\\b:", "录音名不能含 \\"},
        {"c:d/", "录音名不能含 :"},
        {QString("x") + QChar(0), kNulCharacter},
        {"...", kDotsOnly},
    };
    std::vector<Row> rows;
    for (const auto& [name, reason] : cases) {
        rows.push_back({"prompt of " + name, name});
    }
    rows.push_back({"named", "take"});
    CPromptListCtrl* list = AddSheet("names", Folder("names"), rows);
    CPromptListCtrl* single = AddSheet("single", Folder("names"), {{"only a prompt"}});
    const Files before = FilesBelow(root.path());
    for (int row = 0; row < int(std::size(cases)); ++row) {
        SCOPED_TRACE(row);
        Click(list, row);
        EXPECT_EQ(ReasonText(), cases[row].second);
        Press(list, Qt::Key_Return);
        ExpectStatus(false);
        EXPECT_EQ(ReasonText(), cases[row].second);
        EXPECT_EQ(TakeFileText(), "");
    }
    Press(list, Qt::Key_Down); // onto a row with a take name: its file is named
    EXPECT_EQ(ReasonText(), "");
    EXPECT_EQ(TakeFileText().toStdString(), FileLine("take", "names").toStdString());
    // Enter on a row this list does not have.
    Session().m_nCurrentRow = 40;
    Press(list, Qt::Key_Return);
    EXPECT_EQ(ReasonText(), kNoRow);
    // A sheet without a second column, and a click below its last row.
    ClickTab(1);
    ASSERT_TRUE(single->isVisible());
    Click(single, 0);
    EXPECT_EQ(PromptText(), "only a prompt");
    Press(single, Qt::Key_Return);
    EXPECT_EQ(ReasonText(), kNoNameColumn);
    QTest::mouseClick(single->viewport(), Qt::LeftButton, {},
                      QPoint(10, single->viewport()->height() - 2));
    EXPECT_EQ(Session().m_nCurrentRow, -1);
    EXPECT_EQ(PromptText(), "");
    Press(single, Qt::Key_Return);
    ExpectStatus(false);
    EXPECT_EQ(ReasonText(), kNoRow);
    ExpectEarlierFilesKept(before, "names", {});
    EXPECT_TRUE(messages.Texts().empty());
}

// A continuous move onto a row without a take name completes the running take and leaves the
// state stopped with the reason shown; nothing is written for that row, so rows without a name
// no longer share one file and the file an empty cell once named stays as it was.
TEST_F(TakeSessionTest, ContinuousMoveOntoARowWithoutTakeNameEndsTheTake) {
    const std::pair<QString, QString> cases[] = {
        {kEmptyCell, kNoName},
        {QString("a") + QChar(0xDBFF), kBrokenText},
        {"sub/take", "录音名不能含 /"},
        {"..", kDotsOnly},
    };
    std::vector<Row> rows{{"p0", "take00"}};
    for (const auto& [name, reason] : cases) {
        rows.push_back({"no name", name});
        rows.push_back({QString("p%1").arg(rows.size()), QString("take%1").arg(rows.size())});
    }
    CPromptListCtrl* list = AddSheet("day1", Folder("day1"), rows);
    ASSERT_EQ(list->GetItemText(1, 1), kEmptyCell); // as the list shows an empty cell
    WriteFile(Folder("day1/          .wav"), EarlierTake('e'));
    WriteFile(Folder("outside.wav"), EarlierTake('o'));
    const Files before = FilesBelow(root.path());
    QStringList taken;
    Click(list, 0);
    for (const auto& [name, reason] : cases) {
        SCOPED_TRACE(reason.toStdString());
        Press(list, Qt::Key_Return);
        ExpectStatus(true);
        taken << list->GetItemText(Session().m_nCurrentRow, 1) + ".wav";
        Speak();
        Press(list, Qt::Key_Down);
        ExpectStatus(false);
        EXPECT_EQ(ReasonText(), reason);
        EXPECT_EQ(PromptText(), "no name");
        EXPECT_EQ(Session().m_pTakeList, nullptr);
        Press(list, Qt::Key_Return); // Enter on it starts nothing either
        ExpectStatus(false);
        EXPECT_EQ(ReasonText(), reason);
        Press(list, Qt::Key_Down); // stopped: moving on starts nothing
        ExpectStatus(false);
        EXPECT_EQ(TakeFileText(), FileLine(list->GetItemText(Session().m_nCurrentRow, 1), "day1"));
    }
    ExpectEarlierFilesKept(before, "day1", taken);
}

// A take folder deleted while the program runs is made again by the next take's start,
// whether Enter or a continuous move starts it.
TEST_F(TakeSessionTest, DeletedTakeFolderIsCreatedAgainByEnterAndByContinuousMoves) {
    CPromptListCtrl* list = AddSheet("day1", Folder("day1"), NumberedRows(3));
    WriteFile(Folder("outside.wav"), EarlierTake('o'));
    ASSERT_TRUE(QDir(Folder("day1")).removeRecursively());
    SetTakeFolder(Folder("day1") + "/"); // tested without the trailing separator
    Click(list, 0);
    Press(list, Qt::Key_Return);
    ExpectStatus(true);
    Speak();
    Press(list, Qt::Key_Return);
    ExpectCompleteTake(Folder("day1/take00.wav"));

    Click(list, 1);
    Press(list, Qt::Key_Return);
    Speak();
    // The writer makes the take's file soon after the key; the folder goes once it is there.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QFileInfo::exists(Folder("day1/take01.wav")); }, 10000));
    ASSERT_TRUE(QDir(Folder("day1")).removeRecursively()); // the user's doing, takes and all
    const Files before = FilesBelow(root.path());
    Press(list, Qt::Key_Down);
    ExpectStatus(true);
    Speak();
    Press(list, Qt::Key_Return);
    ExpectStatus(false);
    EXPECT_TRUE(messages.Texts().isEmpty());
    ExpectEarlierFilesKept(before, "day1", {"take02.wav"});
}

TEST_F(TakeSessionTest, TakesFollowTheSheetTabAndEndFromAnyList) {
    // Two workbooks, each with its own take folder; the second import shows its sheet.
    CPromptListCtrl* first = AddSheet("first", Folder("first"), NumberedRows(4));
    CPromptListCtrl* second = AddSheet("second", Folder("second"), NumberedRows(4));
    Session().m_nCurrentSheet = 1;
    dialog->ShowCurrentSheet();
    ASSERT_TRUE(second->isVisible());
    Click(second, 1);
    Press(second, Qt::Key_Return);
    Speak();

    // A tab change during the take: the take goes on; the next take goes to the new folder.
    ClickTab(0);
    ASSERT_TRUE(first->isVisible());
    EXPECT_FALSE(second->isVisible());
    EXPECT_EQ(Session().TakeFolder(), Folder("first"));
    ExpectStatus(true);
    EXPECT_EQ(Session().m_pTakeList, second);
    EXPECT_TRUE(Session().m_recorder.IsRecording());

    // A continuous move in the other list ends the take where it runs and starts this list's.
    Click(first, 2);
    ExpectStatus(true);
    EXPECT_EQ(Session().m_pTakeList, first);
    EXPECT_TRUE(Session().m_recorder.IsRecording());
    ExpectCompleteTake(Folder("second/take01.wav"));
    Speak();
    ClickTab(1);
    EXPECT_EQ(Session().TakeFolder(), Folder("second"));
    Press(second, Qt::Key_Return); // Enter in the second list ends the first list's take
    ExpectStatus(false);
    EXPECT_FALSE(Session().m_recorder.IsRecording());
    EXPECT_EQ(Takes(Folder("first")), QStringList{"take02.wav"});
    EXPECT_EQ(Takes(Folder("second")), QStringList{"take01.wav"});
    ExpectCompleteTake(Folder("first/take02.wav"));
}

// The row index is shared by all lists: after a change of tab the new list highlights that
// row and the display shows its prompt, which is what the next Enter records; a list without
// that row highlights none and records nothing. The tab changes by mouse and by keyboard.
TEST_F(TakeSessionTest, TabChangeShowsAndHighlightsTheRowTheNextEnterRecords) {
    CPromptListCtrl* first = AddSheet("A", Folder("day1"), NumberedRows(8));
    CPromptListCtrl* second = AddSheet("B", Folder("day1"),
                                       {{"b0", "b-take0"},
                                        {"b1", "b-take1"},
                                        {"b2", "b-take2"},
                                        {"b3", "b-take3"},
                                        {"b4", "b-take4"},
                                        {"b5", "b-take5"},
                                        {"b6", "b-take6"}});
    CPromptListCtrl* shorter = AddSheet("C", Folder("day1"), {{"c0", "c-take0"}});
    Click(first, 2);
    Click(second, 4); // highlighted there before, while hidden
    Session().m_nCurrentRow = 2;
    Click(first, 6);
    const auto highlighted = [](const CPromptListCtrl* list) {
        QList<int> rows;
        for (const QModelIndex& index : list->selectionModel()->selectedRows()) {
            rows << index.row();
        }
        return rows;
    };

    ClickTab(1);
    ASSERT_TRUE(second->isVisible());
    EXPECT_EQ(highlighted(second), QList<int>{6});
    EXPECT_EQ(second->currentIndex().row(), 6);
    EXPECT_EQ(PromptText(), "b6");
    EXPECT_EQ(TakeFileText(), FileLine("b-take6", "day1"));
    QCoreApplication::processEvents(); // the list's reports of the new highlight
    EXPECT_EQ(Session().m_nCurrentRow, 6);
    Press(second, Qt::Key_Return);
    ExpectStatus(true);
    EXPECT_EQ(PromptText(), "b6");
    Speak();
    Press(second, Qt::Key_Return);
    ExpectStatus(false);
    EXPECT_EQ(Takes(Folder("day1")), QStringList{"b-take6.wav"});

    Tabs().setFocus();
    QTest::keyClick(&Tabs(), Qt::Key_Right);
    ASSERT_TRUE(shorter->isVisible());
    EXPECT_EQ(highlighted(shorter), QList<int>{});
    EXPECT_EQ(PromptText(), "");
    EXPECT_EQ(ReasonText(), kNoRow);
    Press(shorter, Qt::Key_Return);
    ExpectStatus(false);
    QTest::keyClick(&Tabs(), Qt::Key_Left);
    QTest::keyClick(&Tabs(), Qt::Key_Left);
    ASSERT_TRUE(first->isVisible());
    EXPECT_EQ(highlighted(first), QList<int>{6});
    EXPECT_EQ(PromptText(), "prompt 6");
    EXPECT_EQ(Takes(Folder("day1")), QStringList{"b-take6.wav"});
}

TEST_F(TakeSessionTest, ClosingTheDialogDuringATakeCompletesItsFile) {
    struct Case {
        const char* how;
        std::function<void(CRecordDlg&)> close;
    };
    const Case cases[] = {
        {"Escape", [](CRecordDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close box", [](CRecordDlg& d) { d.close(); }},
        // What SIGTERM, SIGINT and SIGHUP run once they reach the event loop.
        {"termination signal", [](CRecordDlg& d) { CRecordApp::CloseSession(d); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        if (!dialog) {
            ASSERT_NO_FATAL_FAILURE(ShowDialog());
        }
        const QString folder = Folder(c.how);
        CPromptListCtrl* list = AddSheet("day1", folder, NumberedRows(3));
        Click(list, 0);
        Press(list, Qt::Key_Return);
        Speak();
        c.close(*dialog);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_FALSE(Session().m_recorder.IsRecording());
        EXPECT_FALSE(Session().IsRecording());
        ExpectCompleteTake(folder + "/take00.wav");
        dialog.reset();
    }
}

TEST_F(TakeSessionTest, EveryKindOfEnterTogglesAndNoneReachesTheDialog) {
    CPromptListCtrl* list = AddSheet("day1", Folder("day1"), NumberedRows(3));
    Click(list, 0);
    struct Step {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
        bool recordingAfter;
    };
    const Step steps[] = {
        {Qt::Key_Return, Qt::ShiftModifier, false, true},
        {Qt::Key_Return, {}, true, false},
        {Qt::Key_Enter, Qt::KeypadModifier | Qt::ControlModifier, false, true},
        {Qt::Key_Return, Qt::AltModifier, true, false},
    };
    for (const Step& step : steps) {
        Press(list, step.key, step.modifiers, step.autoRepeat);
        ExpectStatus(step.recordingAfter);
        EXPECT_TRUE(dialog->isVisible());
    }
    // The writer makes the take's file after the key: await it before listing the folder.
    ExpectCompleteTake(Folder("day1/take00.wav"), 0);
    EXPECT_EQ(Takes(Folder("day1")), QStringList{"take00.wav"});
}

// The take's file is made off the window's thread: the take starts, then ends by itself with
// one message naming the file and the reason.
TEST_F(TakeSessionTest, TakeThatCannotStartIsReportedAndLeavesTheStateStopped) {
    const QString blocker = Folder("file");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    CPromptListCtrl* list = AddSheet("day1", Folder("day1"), NumberedRows(3));
    SetTakeFolder(blocker + "/takes"); // below a file: neither folder nor take can be made
    Click(list, 0);
    Press(list, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return !messages.Texts().isEmpty(); }));
    ExpectStatus(false);
    EXPECT_EQ(Session().m_pTakeList, nullptr);
    EXPECT_EQ(messages.Texts(), QStringList{"Unable to write to file " + blocker +
                                            "/takes/take00.wav: Not a directory"});
    EXPECT_FALSE(Session().m_recorder.IsRecording());
}

// Two windows of one process whose lists show the same take folder: what goes wrong in one is
// told to its own messages only, and the take running in one marks no row of the other.
TEST_F(TakeSessionTest, TwoWindowsOfOneProcessKeepTheirMessagesAndRunningTakesApart) {
    CPromptListCtrl* list = AddSheet("day1", Folder("day1"), NumberedRows(2));
    CCollectedMessages otherMessages;
    CRecordDlg other(TestSettings(), otherMessages);
    CPromptListCtrl* otherList = other.AddSheet(TypedSheet(
        "day1", 2, 2, Folder("day1"), {{0, 0, "prompt 0"}, {0, 1, "take00"}, {1, 1, "take01"}}));
    ASSERT_NE(otherList, nullptr);
    other.m_tabSheets.LayoutPages();
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));

    const QString blocker = Folder("file");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    other.m_session.m_sheets[0].takeFolder = blocker + "/takes";
    Click(otherList, 1);
    Press(otherList, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return !otherMessages.Texts().isEmpty(); }));
    EXPECT_FALSE(other.m_session.IsRecording());
    EXPECT_EQ(otherMessages.Texts(), QStringList{"Unable to write to file " + blocker +
                                                 "/takes/take01.wav: Not a directory"});
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join('\n').toStdString();
    other.m_session.m_sheets[0].takeFolder = Folder("day1");

    Click(list, 0);
    Press(list, Qt::Key_Return);
    ExpectStatus(true);
    EXPECT_EQ(list->Marks().MarkOf(0), CTakeMarks::Mark::Recording);
    EXPECT_EQ(otherList->Marks().MarkOf(0), CTakeMarks::Mark::None);
}

// The input going away mid-take, as a microphone that is unplugged: the take ends there with
// the sound up to that moment, one message names the take and the input, the status turns
// black, and the next take records from the default input of that moment.
TEST_F(TakeSessionTest, AnInputThatGoesAwayEndsTheTakeWithOneMessage) {
    const QString sink = QStringLiteral("unplugged_%1").arg(QCoreApplication::applicationPid());
    ServerModule microphone({"module-null-sink", "sink_name=" + sink, "rate=44100", "channels=1",
                             "sink_properties=device.description=Desk-Microphone"});
    ASSERT_TRUE(microphone.IsLoaded());
    ASSERT_TRUE(AwaitSettledSink(sink));
    const bool hadSource = qEnvironmentVariableIsSet("PULSE_SOURCE");
    const QByteArray defaultSource = qgetenv("PULSE_SOURCE");
    qputenv("PULSE_SOURCE", (sink + ".monitor").toUtf8());
    CPromptListCtrl* list = AddSheet("day1", Folder("day1"), NumberedRows(3));
    Click(list, 0);
    Press(list, Qt::Key_Return);
    ExpectStatus(true);
    const QString take = Folder("day1/take00.wav");
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReadFileBytes(take).size() > 46 + 44100; }, 10000));
    microphone.Unload();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Session().IsRecording(); }, 10000));
    ExpectStatus(false);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !messages.Texts().empty(); }, 10000));
    ASSERT_EQ(messages.Texts().size(), 1) << messages.Texts().join('\n').toStdString();
    EXPECT_TRUE(messages.Texts()[0].startsWith(
        "take00.wav: the input 'Monitor of Desk-Microphone' went away; the take ends at "))
        << messages.Texts()[0].toStdString();
    ExpectCompleteTake(take);
    messages.Clear();
    if (hadSource) {
        qputenv("PULSE_SOURCE", defaultSource);
    } else {
        qunsetenv("PULSE_SOURCE");
    }
    Click(list, 1);
    Press(list, Qt::Key_Return);
    ExpectStatus(true);
    const QString next = Folder("day1/take01.wav");
    EXPECT_TRUE(QTest::qWaitFor([&] { return ReadFileBytes(next).size() > 46 + 8820; }, 10000));
    Press(list, Qt::Key_Return);
    ExpectStatus(false);
    EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join('\n').toStdString();
}

TEST_F(TakeSessionTest, TakeWhoseWritingFailsEndsStoppedWithItsBytesKept) {
    CPromptListCtrl* list = AddSheet("day1", Folder("day1"), NumberedRows(3));
    Click(list, 0);
    Press(list, Qt::Key_Return);
    ExpectStatus(true);
    // From now on files of this process may not grow past 40000 bytes.
    FileSizeLimit limit(40000);
    ASSERT_TRUE(limit.IsSet());
    const bool failed = QTest::qWaitFor([this] { return !messages.Texts().empty(); }, 10000);
    limit.Lift();
    ASSERT_TRUE(failed);
    EXPECT_EQ(messages.Texts(), QStringList{"Unable to write to file"});
    EXPECT_TRUE(QTest::qWaitFor([this] { return !Session().IsRecording(); }, 2000));
    ExpectStatus(false);
    EXPECT_EQ(Session().m_pTakeList, nullptr);
    ExpectCompleteTake(Folder("day1/take00.wav"));
    // The next take works again.
    Press(list, Qt::Key_Return);
    ExpectStatus(true);
    Press(list, Qt::Key_Return);
    ExpectStatus(false);
}

// The window closes right after a take whose writing failed, before the main thread has
// heard of it: the file is complete and the failure is still told, once.
TEST_F(TakeSessionTest, ClosingRightAfterAFailedTakeStillTellsOfIt) {
    CPromptListCtrl* list = AddSheet("day1", Folder("day1"), NumberedRows(3));
    Click(list, 0);
    FileSizeLimit limit(40000);
    ASSERT_TRUE(limit.IsSet());
    Press(list, Qt::Key_Return);
    // Waits without handling events, so the news of the take's end waits too.
    QElapsedTimer waited;
    waited.start();
    while (Session().m_recorder.IsRecording() && waited.elapsed() < 10000) {
        QThread::msleep(10);
    }
    const bool failed = !Session().m_recorder.IsRecording();
    dialog.reset();
    limit.Lift();
    ASSERT_TRUE(failed);
    EXPECT_EQ(messages.Texts(), QStringList{"Unable to write to file"});
    ExpectCompleteTake(Folder("day1/take00.wav"));
}

} // namespace
