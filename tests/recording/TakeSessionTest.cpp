#include "platform/UserMessage.h"
#include "recording/CPromptListCtrl.h"
#include "recording/RecordingState.h"
#include "tests/support/SheetsAndRecordingReset.h"
#include "ui/CRecordDlg.h"
#include "ui/MonitorGlobals.h"
#include "ui/SheetTable.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

constexpr unsigned kRed = 255;
constexpr unsigned kBlack = 0;
const QString kRecording = "正在录音";
const QString kStopped = "已停止";

std::vector<QString> g_messages;

void RecordMessage(const QString& text) {
    g_messages.push_back(text);
}

// Reads a take back and checks that it is complete: the 46-byte header of a mono 16-bit
// 44100 Hz file whose two sizes match the file, holding at least minBytes of sound (one
// captured buffer unless told otherwise).
void ExpectCompleteTake(const QString& path, qsizetype minBytes = 2000) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray bytes = file.readAll();
    ASSERT_GE(bytes.size(), 46) << path.toStdString();
    const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(bytes.constData() + at); };
    const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
    EXPECT_EQ(bytes.mid(0, 4), "RIFF");
    EXPECT_EQ(u32(4), quint32(bytes.size() - 8));
    EXPECT_EQ(bytes.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(16), 18u);
    EXPECT_EQ(u16(20), 1); // PCM
    EXPECT_EQ(u16(22), 1); // mono
    EXPECT_EQ(u32(24), 44100u);
    EXPECT_EQ(u32(28), 88200u);
    EXPECT_EQ(u16(32), 2);
    EXPECT_EQ(u16(34), 16);
    EXPECT_EQ(u16(36), 0);
    EXPECT_EQ(bytes.mid(38, 4), "data");
    EXPECT_EQ(u32(42), quint32(bytes.size() - 46)) << path.toStdString();
    EXPECT_GE(bytes.size() - 46, minBytes) << path.toStdString();
}

using Row = std::vector<QString>;

// The main dialog with sheets added as the import adds them, each with its own take folder.
class TakeSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("PULSE_SERVER"))
            << "these tests need the private sound server (tools/pulse-server.sh)";
        ResetSheetsAndRecording();
        ASSERT_TRUE(root.isValid());
        dialog = std::make_unique<CRecordDlg>();
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        g_messages.clear();
        SetUserMessageHandler(&RecordMessage);
    }

    void TearDown() override {
        dialog.reset();
        SetUserMessageHandler(nullptr);
        ResetSheetsAndRecording();
    }

    QString Folder(const QString& name) const { return root.filePath(name); }

    // Creates, appends and fills one sheet's list; the take folder is the sheet's.
    CPromptListCtrl* AddSheet(const QString& title, const QString& folder,
                              const std::vector<Row>& rows) {
        g_strTakeFolder = folder;
        QDir().mkpath(folder);
        auto* list = new CPromptListCtrl;
        dialog->m_pLastList = list;
        g_sheetFolders[g_nSheets] = g_strTakeFolder;
        g_sheetLists[g_nSheets] = list;
        ++g_nSheets;
        list->ApplyListStyle(dialog->m_fontList);
        const int columns = rows.empty() ? 0 : int(rows.front().size());
        list->Cells().BeginFill(int(rows.size()), columns);
        for (int r = 0; r < int(rows.size()); ++r) {
            for (int c = 0; c < columns; ++c) {
                list->Cells().SetCellText(r, c, rows[r][c]);
            }
        }
        list->Cells().EndFill();
        dialog->m_tabSheets.AddPage(dialog->m_tabSheets.count(), title, list);
        dialog->m_tabSheets.LayoutPages();
        return list;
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

    static void Click(CPromptListCtrl* list, int row) {
        list->scrollTo(list->model()->index(row, 0));
        const QPoint centre = list->visualRect(list->model()->index(row, 0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
    }

    static void Press(CPromptListCtrl* list, int key, Qt::KeyboardModifiers modifiers = {},
                      bool autoRepeat = false) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
        QCoreApplication::sendEvent(list, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, QString(), autoRepeat);
        QCoreApplication::sendEvent(list, &release);
    }

    // Lets the running take capture some sound: the monitor has drawn at least two buffers
    // since the take started.
    static void Speak() {
        const bool heard = QTest::qWaitFor(
            [] {
                const std::lock_guard lock(g_mtxMonitor);
                return g_nMonitorPos >= 2000;
            },
            5000);
        EXPECT_TRUE(heard) << "no sound reached the take";
    }

    QString StatusText() const {
        return static_cast<QLabel*>(dialog->GetDlgItem(CRecordDlg::IDC_STATUS))->text();
    }
    QString PromptText() const {
        return static_cast<QLabel*>(dialog->GetDlgItem(CRecordDlg::IDC_PROMPT))->text();
    }
    void ExpectStatus(bool recording) const {
        EXPECT_EQ(StatusText(), recording ? kRecording : kStopped);
        EXPECT_EQ(dialog->m_crStatus, recording ? kRed : kBlack);
        EXPECT_EQ(g_bRecording, recording ? 1 : 0);
    }

    static QStringList Takes(const QString& folder) {
        return QDir(folder).entryList({"*.wav"}, QDir::Files, QDir::Name);
    }

    QTemporaryDir root;
    std::unique_ptr<CRecordDlg> dialog;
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
    EXPECT_EQ(g_nCurrentRow, 4);
    EXPECT_EQ(PromptText(), "prompt 4");
    ExpectStatus(true);
    Speak();
    Press(list, Qt::Key_Down);
    EXPECT_EQ(PromptText(), "prompt 5");
    ExpectStatus(true);
    Speak();
    Press(list, Qt::Key_Return);
    ExpectStatus(false);
    EXPECT_EQ(g_pTakeRecorder, nullptr);

    EXPECT_EQ(Takes(Folder("day1")), (QStringList{"take03.wav", "take04.wav", "take05.wav"}));
    for (const QString& take : Takes(Folder("day1"))) {
        ExpectCompleteTake(Folder("day1") + "/" + take);
    }
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(TakeSessionTest, SelectModeKeepsTheTakeUntilEnterThenStartsTheNewRow) {
    CPromptListCtrl* list = AddSheet("day1", Folder("day1"), NumberedRows(8));
    static_cast<QAbstractButton*>(dialog->GetDlgItem(CRecordDlg::IDC_RADIO_SELECT))->click();
    ASSERT_EQ(g_nRecordMode, 0);
    Click(list, 3);
    Press(list, Qt::Key_Return);
    Speak();
    Press(list, Qt::Key_Down);
    EXPECT_EQ(PromptText(), "prompt 4");
    ExpectStatus(true);
    EXPECT_EQ(g_pTakeRecorder, static_cast<CSoundRecorder*>(list));
    EXPECT_TRUE(list->IsRecording());
    EXPECT_EQ(Takes(Folder("day1")), QStringList{"take03.wav"});
    Speak();
    Press(list, Qt::Key_Return);
    ExpectStatus(false);
    ExpectCompleteTake(Folder("day1/take03.wav"));
    Press(list, Qt::Key_Return);
    ExpectStatus(true);
    Speak();
    Press(list, Qt::Key_Return);
    EXPECT_EQ(Takes(Folder("day1")), (QStringList{"take03.wav", "take04.wav"}));
    ExpectCompleteTake(Folder("day1/take04.wav"));
}

TEST_F(TakeSessionTest, NothingHappensBeforeTheFirstClick) {
    CPromptListCtrl* list = AddSheet("day1", Folder("day1"), NumberedRows(8));
    list->setFocus();
    Press(list, Qt::Key_Down);
    Press(list, Qt::Key_Down);
    EXPECT_EQ(list->currentIndex().row(), 1); // the list moves, the control does not follow
    EXPECT_EQ(g_nCurrentRow, -1);
    EXPECT_EQ(PromptText(), "");
    Press(list, Qt::Key_Return);
    ExpectStatus(false);
    EXPECT_EQ(Takes(Folder("day1")), QStringList{});
}

TEST_F(TakeSessionTest, EnterStartsNoTakeWhereTheRowHasNoTakeName) {
    const QStringList names = {"a/b", "a\\b", "c:d", ".", "..", "...", "", QString("x") + QChar(0)};
    std::vector<Row> rows;
    for (const QString& name : names) {
        rows.push_back({"prompt of " + name, name});
    }
    CPromptListCtrl* list = AddSheet("names", Folder("names"), rows);
    CPromptListCtrl* single = AddSheet("single", Folder("single"), {{"only a prompt"}});
    for (int row = 0; row < int(names.size()); ++row) {
        Click(list, row);
        Press(list, Qt::Key_Return);
        EXPECT_EQ(g_bRecording, 0) << names[row].toStdString();
    }
    // Enter on a row this list does not have.
    Click(list, 2);
    g_nCurrentRow = 40;
    Press(list, Qt::Key_Return);
    EXPECT_EQ(g_bRecording, 0);
    // A sheet without a second column, and a click below its last row.
    CSheetTabCtrl& tabs = dialog->m_tabSheets;
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(1).center());
    ASSERT_TRUE(single->isVisible());
    Click(single, 0);
    EXPECT_EQ(PromptText(), "only a prompt");
    Press(single, Qt::Key_Return);
    EXPECT_EQ(g_bRecording, 0);
    QTest::mouseClick(single->viewport(), Qt::LeftButton, {},
                      QPoint(10, single->viewport()->height() - 2));
    EXPECT_EQ(g_nCurrentRow, -1);
    EXPECT_EQ(PromptText(), "");
    Press(single, Qt::Key_Return);
    ExpectStatus(false);
    EXPECT_TRUE(QDir(root.path()).entryList({"*.wav"}, QDir::Files).isEmpty());
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{"names", "single"}));
    EXPECT_TRUE(Takes(Folder("names")).isEmpty());
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(TakeSessionTest, ContinuousMoveOntoARowWithoutTakeNameEndsTheTake) {
    CPromptListCtrl* list = AddSheet("day1", Folder("day1"),
                                     {{"p0", "take00"}, {"p1", "sub/take01"}, {"p2", "take02"}});
    Click(list, 0);
    Press(list, Qt::Key_Return);
    Speak();
    Press(list, Qt::Key_Down);
    ExpectStatus(false);
    EXPECT_EQ(g_nCurrentRow, 1);
    EXPECT_EQ(PromptText(), "p1");
    Press(list, Qt::Key_Down); // stopped: moving on starts nothing
    ExpectStatus(false);
    EXPECT_EQ(Takes(Folder("day1")), QStringList{"take00.wav"});
    ExpectCompleteTake(Folder("day1/take00.wav"));
}

TEST_F(TakeSessionTest, DeletedTakeFolderIsCreatedAgainAndAnEmptyNameCellNamesTenSpaces) {
    CPromptListCtrl* list = AddSheet("day1", Folder("day1"), {{"p0", "          "}});
    ASSERT_TRUE(QDir(Folder("day1")).removeRecursively());
    g_strTakeFolder = Folder("day1") + "/";
    Click(list, 0);
    Press(list, Qt::Key_Return);
    ExpectStatus(true);
    Speak();
    Press(list, Qt::Key_Return);
    EXPECT_EQ(Takes(Folder("day1")), QStringList{"          .wav"});
    ExpectCompleteTake(Folder("day1/          .wav"));
}

TEST_F(TakeSessionTest, TakesFollowTheSheetTabAndEndInTheRecorderThatHoldsThem) {
    // Two workbooks, each with its own take folder; the second import shows its sheet.
    CPromptListCtrl* first = AddSheet("first", Folder("first"), NumberedRows(4));
    CPromptListCtrl* second = AddSheet("second", Folder("second"), NumberedRows(4));
    g_nCurrentSheet = 1;
    dialog->ShowCurrentSheet();
    ASSERT_TRUE(second->isVisible());
    CSheetTabCtrl& tabs = dialog->m_tabSheets;
    Click(second, 1);
    Press(second, Qt::Key_Return);
    Speak();

    // A tab change during the take: the take goes on; the next take goes to the new folder.
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(0).center());
    ASSERT_TRUE(first->isVisible());
    EXPECT_FALSE(second->isVisible());
    EXPECT_EQ(g_strTakeFolder, Folder("first"));
    ExpectStatus(true);
    EXPECT_EQ(g_pTakeRecorder, static_cast<CSoundRecorder*>(second));
    EXPECT_TRUE(second->IsRecording());

    // A continuous move in the other list ends the take where it runs and starts this list's.
    Click(first, 2);
    ExpectStatus(true);
    EXPECT_FALSE(second->IsRecording());
    EXPECT_TRUE(first->IsRecording());
    ExpectCompleteTake(Folder("second/take01.wav"));
    Speak();
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(1).center());
    EXPECT_EQ(g_strTakeFolder, Folder("second"));
    Press(second, Qt::Key_Return); // Enter in the second list ends the first list's take
    ExpectStatus(false);
    EXPECT_FALSE(first->IsRecording());
    EXPECT_EQ(Takes(Folder("first")), QStringList{"take02.wav"});
    EXPECT_EQ(Takes(Folder("second")), QStringList{"take01.wav"});
    ExpectCompleteTake(Folder("first/take02.wav"));
}

TEST_F(TakeSessionTest, ClosingTheDialogDuringATakeCompletesItsFile) {
    struct Case {
        const char* how;
        std::function<void(CRecordDlg&)> close;
    };
    const Case cases[] = {
        {"Escape", [](CRecordDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close box", [](CRecordDlg& d) { d.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        if (!dialog) {
            ResetSheetsAndRecording();
            dialog = std::make_unique<CRecordDlg>();
            dialog->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        }
        const QString folder = Folder(c.how);
        CPromptListCtrl* list = AddSheet("day1", folder, NumberedRows(3));
        Click(list, 0);
        Press(list, Qt::Key_Return);
        Speak();
        c.close(*dialog);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_FALSE(list->IsRecording());
        EXPECT_EQ(g_bRecording, 0);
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
    EXPECT_EQ(Takes(Folder("day1")), QStringList{"take00.wav"});
    ExpectCompleteTake(Folder("day1/take00.wav"), 0);
}

TEST_F(TakeSessionTest, TakeThatCannotStartIsReportedAndLeavesTheStateStopped) {
    const QString blocker = Folder("file");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    CPromptListCtrl* list = AddSheet("day1", Folder("day1"), NumberedRows(3));
    g_strTakeFolder = blocker + "/takes"; // below a file: neither folder nor take can be made
    Click(list, 0);
    Press(list, Qt::Key_Return);
    ExpectStatus(false);
    EXPECT_EQ(g_pTakeRecorder, nullptr);
    EXPECT_EQ(g_messages, std::vector<QString>{"Unable to write to file " + blocker +
                                               "/takes/take00.wav: Not a directory"});
    EXPECT_FALSE(list->IsRecording());
}

TEST_F(TakeSessionTest, TakeWhoseWritingFailsEndsStoppedWithItsBytesKept) {
    CPromptListCtrl* list = AddSheet("day1", Folder("day1"), NumberedRows(3));
    Click(list, 0);
    Press(list, Qt::Key_Return);
    ExpectStatus(true);
    // From now on files of this process may not grow past 40000 bytes.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 40000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool failed = QTest::qWaitFor([] { return !g_messages.empty(); }, 10000);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    ASSERT_TRUE(failed);
    EXPECT_EQ(g_messages, std::vector<QString>{"Unable to write to file"});
    EXPECT_TRUE(QTest::qWaitFor([] { return g_bRecording == 0; }, 2000));
    ExpectStatus(false);
    EXPECT_EQ(g_pTakeRecorder, nullptr);
    ExpectCompleteTake(Folder("day1/take00.wav"));
    // The next take works again.
    Press(list, Qt::Key_Return);
    ExpectStatus(true);
    Press(list, Qt::Key_Return);
    ExpectStatus(false);
}

} // namespace
