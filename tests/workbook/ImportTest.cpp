// The workbook import on the real main dialog: the open button, Qt's open dialog driven with
// typed paths and keys, message boxes answered like a user does, and fixture workbooks of
// real spreadsheet programs.
#include "recording/CPromptListCtrl.h"
#include "tests/support/CompleteTake.h"
#include "tests/support/DialogSession.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FixturePath.h"
#include "tests/support/FolderTree.h"
#include "tests/support/LargeWorkbooks.h"
#include "tests/support/ListInput.h"
#include "tests/support/MonitorProbe.h"
#include "tests/support/OpenAndWait.h"
#include "tests/support/PaintCounter.h"
#include "tests/support/PrivateServer.h"
#include "tests/support/RunOutOfMemoryAt.h"
#include "tests/support/TestSettings.h"
#include "ui/CMessageBoxes.h"
#include "ui/CRecordDlg.h"
#include "ui/CTakeLine.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kEmptyCell(10, ' ');
constexpr const char* kNotCompound = "not an Excel 97-2003 workbook (no compound file header)";
constexpr const char* kNoSuchFile = "the file cannot be read: No such file or directory";

// Plays the user at every modal window that opens: types the next queued path into the open
// dialog and presses Enter (a null path presses Escape), and reads and confirms message boxes.
class ModalUser : public QObject {
public:
    ModalUser() {
        connect(&m_timer, &QTimer::timeout, this, &ModalUser::Answer);
        m_timer.start(10);
    }

    QStringList paths;    // what to type into the coming open dialogs
    QStringList messages; // the texts of the message boxes seen
    QStringList captions; // and their captions
    QString dialogTitle;  // the title of the last open dialog
    QStringList filters;  // and its filters
    int openDialogs = 0;

private:
    void Answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) {
            return;
        }
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            AnswerOpenDialog(dialog);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            messages.append(box->text());
            captions.append(box->windowTitle());
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        }
    }

    void AnswerOpenDialog(QFileDialog* dialog) {
        ++openDialogs;
        dialogTitle = dialog->windowTitle();
        filters = dialog->nameFilters();
        const QString path = paths.isEmpty() ? QString() : paths.takeFirst();
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (path.isNull() || edit == nullptr) {
            QTest::keyClick(dialog, Qt::Key_Escape);
            return;
        }
        // The offscreen platform does not activate a new window by itself as a desktop does;
        // the open dialog's own name completion works only while its name field has the focus.
        QApplication::setActiveWindow(dialog);
        edit->setFocus();
        QTest::keyClicks(edit, path);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    QTimer m_timer;
};

struct ExpectedCell {
    int sheet;
    int row;
    int column;
    const char* text;
};

class ImportTest : public ::testing::Test, protected DialogSession {
protected:
    CRecordDlg& Dialog() const override { return *m_dialog; }

    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        m_dialog = std::make_unique<CRecordDlg>(TestSettings(), m_messages);
        m_dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dialog.get()));
        QTRY_VERIFY(m_dialog->m_fontList.pixelSize() > 0);
    }

    void TearDown() override { m_dialog.reset(); }

    // A copy of a fixture in this test's folder, so that its take folder is made there.
    QString Workbook(const QString& fixture) const { return CopyFixture(m_root, fixture, fixture); }
    QString Path(const QString& name) const { return m_root.filePath(name); }

    // Clicks the open button, types path into the open dialog and waits for the import.
    void ChooseInOpenDialog(const QString& path) {
        m_user.paths.append(path);
        QTest::mouseClick(m_dialog->m_btnOpen, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([this] { return !m_dialog->Importing(); }, 120000));
    }

    // Opens writeexcel-sheets.xls and starts the take of row 1 of its first list, which it
    // returns.
    CPromptListCtrl* StartATakeOfTheFirstWorkbook() {
        ChooseInOpenDialog(Workbook("writeexcel-sheets.xls"));
        CPromptListCtrl* first = Session().m_sheets[0].list;
        Click(first, 1);
        QTest::keyClick(first, Qt::Key_Return);
        EXPECT_TRUE(Session().IsRecording());
        return first;
    }

    QStringList TabTitles() {
        QStringList titles;
        for (int i = 0; i < Tabs().count(); ++i) {
            titles.append(Tabs().tabText(i));
        }
        return titles;
    }
    // The indexes of the pages on show.
    std::vector<int> ShownPages() {
        std::vector<int> shown;
        for (int i = 0; i < Tabs().m_pages.size(); ++i) {
            if (Tabs().m_pages[i]->isVisible()) {
                shown.push_back(i);
            }
        }
        return shown;
    }

    void ExpectCells(std::initializer_list<ExpectedCell> cells) const {
        for (const ExpectedCell& cell : cells) {
            ASSERT_LT(cell.sheet, SheetCount());
            EXPECT_EQ(Session().m_sheets[cell.sheet].list->GetItemText(cell.row, cell.column),
                      QString::fromUtf8(cell.text))
                << "sheet " << cell.sheet << " row " << cell.row << " column " << cell.column;
        }
    }

    QTemporaryDir m_root;
    ModalUser m_user;
    // The user's messages shown in message boxes over the dialog, as the program shows them.
    CMessageBoxes m_messages;
    std::unique_ptr<CRecordDlg> m_dialog;
};

TEST_F(ImportTest, OpenDialogGivesOneFilledTabPerWorksheetAndMakesTheTakeFolder) {
    const QString workbook = Workbook("writeexcel-sheets.xls");
    ChooseInOpenDialog(workbook);

    EXPECT_EQ(m_user.dialogTitle, "打开文件");
    EXPECT_EQ(m_user.filters, QStringList({"Worksheet Files (*.xls *.xlsx *.ods *.csv *.tsv *.txt)",
                                           "All Files (*)"}));
    EXPECT_TRUE(m_user.messages.isEmpty()) << m_user.messages.join('\n').toStdString();

    // The chart sheet between the first two worksheets is no sheet.
    EXPECT_EQ(TabTitles(), QStringList({"Übersicht", "提示词", "Data"}));
    ASSERT_EQ(SheetCount(), 3);
    EXPECT_EQ(Tabs().m_pages.size(), 3);
    EXPECT_EQ(m_dialog->m_pLastList, Session().m_sheets[2].list);
    for (int i = 0; i < SheetCount(); ++i) {
        EXPECT_EQ(Tabs().m_pages[i], Session().m_sheets[i].list);
        EXPECT_EQ(Session().m_sheets[i].takeFolder, Path("writeexcel-sheets"));
        EXPECT_EQ(Session().m_sheets[i].list->font(), m_dialog->m_fontList);
    }
    EXPECT_EQ(Session().TakeFolder(), Path("writeexcel-sheets"));
    EXPECT_TRUE(QFileInfo(Path("writeexcel-sheets")).isDir());

    EXPECT_EQ(Tabs().currentIndex(), 0);
    EXPECT_EQ(Session().m_nCurrentSheet, 0);
    EXPECT_EQ(ShownPages(), std::vector<int>{0});
    EXPECT_EQ(Session().m_sheets[0].list->geometry(), Tabs().DisplayRect());

    EXPECT_EQ(Session().m_sheets[0].list->model()->rowCount(), 5);
    EXPECT_EQ(Session().m_sheets[0].list->model()->columnCount(), 3);
    EXPECT_EQ(Session().m_sheets[2].list->model()->rowCount(), 3);
    EXPECT_EQ(Session().m_sheets[2].list->model()->columnCount(), 1);
    ExpectCells({
        {0, 0, 0, "42.000000"}, // a whole number stored as a Number record
        {0, 0, 1, ""},          // an empty shared string
        {0, 1, 0, "Grüße"},
        {0, 1, 1, "提示"},
        {0, 2, 0, "43.000000"}, // a formula's cached result
        {0, 2, 1, "          "},
        {0, 4, 0, "2.500000"},
        {1, 0, 0, "prompt"},
        {1, 0, 1, "take-01"},
        {2, 2, 0, "3.000000"},
    });
    EXPECT_EQ(Session().m_sheets[0].list->GetItemText(0, 2).size(), 10003);
}

// The sheets of a workbook share its take folder: a name used by two rows, in one sheet or in
// two, is one file. The import says so once for the whole workbook, naming the rows as the
// workbook numbers them; rows without a take name are no take and go unmentioned.
TEST_F(ImportTest, TakeNamesUsedByMoreThanOneRowAreReportedOnceAfterTheImport) {
    ChooseInOpenDialog(Workbook("built-duplicate-names.xls"));
    ASSERT_EQ(SheetCount(), 3);
    EXPECT_EQ(m_user.messages,
              QStringList{"Take names used by more than one row (such rows record into one "
                          "file):\n"
                          "\"a01\": day1 rows 1, 3, 9\n"
                          "\"a02\": day1 rows 2, 6; day2 row 2\n"
                          "\"7\": day1 rows 7, 8\n"
                          "\"c01\": day3 rows 1, 2"});
    EXPECT_EQ(m_user.captions, QStringList{"Sonimer Sample"});
}

TEST_F(ImportTest, FurtherWorkbookAppendsItsSheetsAndShowsItsFirst) {
    ChooseInOpenDialog(Workbook("writeexcel-sheets.xls"));
    ChooseInOpenDialog(Workbook("xlwt-numbers-grid.xls"));
    EXPECT_EQ(m_user.openDialogs, 2);

    EXPECT_EQ(TabTitles(), QStringList({"Übersicht", "提示词", "Data", "Numbers", "Grid"}));
    ASSERT_EQ(SheetCount(), 5);
    EXPECT_EQ(Session().m_nCurrentSheet, 3);
    EXPECT_EQ(Tabs().currentIndex(), 3);
    EXPECT_EQ(ShownPages(), std::vector<int>{3});
    EXPECT_EQ(Session().TakeFolder(), Path("xlwt-numbers-grid"));
    EXPECT_EQ(Session().m_sheets[2].takeFolder, Path("writeexcel-sheets"));
    EXPECT_EQ(Session().m_sheets[3].takeFolder, Path("xlwt-numbers-grid"));
    EXPECT_EQ(Session().m_sheets[4].takeFolder, Path("xlwt-numbers-grid"));

    EXPECT_EQ(Session().m_sheets[4].list->model()->rowCount(), 65536);
    EXPECT_EQ(Session().m_sheets[4].list->model()->columnCount(), 256);
    ExpectCells({
        {3, 0, 0, "42"}, // integer RK
        {3, 0, 1, "-12"},
        {3, 0, 2, "12.340000"}, // hundredths RK
        {3, 0, 7, "1"},         // TRUE
        {3, 0, 8, "0"},         // FALSE
        {3, 1, 0, "café"},
        {3, 1, 1, "提示词"},
        {3, 1, 2, "tab\there"},
        {4, 0, 0, "top left"},
        {4, 100, 99, "          "},
        {4, 100, 100, "7"},
        {4, 65535, 255, "bottom right"},
    });

    // Choosing a tab of the first workbook takes its folder back.
    ClickTab(1);
    EXPECT_EQ(Session().TakeFolder(), Path("writeexcel-sheets"));
    EXPECT_EQ(ShownPages(), std::vector<int>{1});
}

struct SheetlessCase {
    const char* label;
    const char* name;
    QByteArray content;  // written as the workbook; null: a fixture of that name
    std::string message; // empty: none
};

class ImportWithoutSheetsTest : public ImportTest,
                                public ::testing::WithParamInterface<SheetlessCase> {};

// After two workbooks, with a tab of the second one shown: a workbook that adds no sheet
// changes neither the tabs nor what is shown, and the takes go on into the shown sheet's folder.
TEST_P(ImportWithoutSheetsTest, LeavesTheTabsTheShownSheetAndItsTakeFolder) {
    ChooseInOpenDialog(Workbook("writeexcel-sheets.xls"));
    ChooseInOpenDialog(Workbook("xlwt-numbers-grid.xls"));
    ClickTab(4);
    ASSERT_EQ(ShownPages(), std::vector<int>{4});

    const SheetlessCase& c = GetParam();
    QString workbook = Path(c.name);
    if (c.content.isNull()) {
        workbook = Workbook(c.name);
    } else if (!c.content.isEmpty()) {
        QFile file(workbook);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
    }
    ChooseInOpenDialog(workbook);

    const QString message = QString::fromStdString(c.message);
    EXPECT_EQ(m_user.messages, message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty()) {
        EXPECT_EQ(m_user.captions, QStringList{"Sonimer Sample"});
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(workbook).path() + "/" +
                                       QFileInfo(workbook).completeBaseName()))
            << "a take folder beside a file that cannot be opened";
    }
    EXPECT_EQ(SheetCount(), 5);
    EXPECT_EQ(Tabs().count(), 5);
    EXPECT_EQ(Tabs().currentIndex(), 4);
    EXPECT_EQ(ShownPages(), std::vector<int>{4});
    EXPECT_EQ(Session().TakeFolder(), Path("xlwt-numbers-grid"));
}

INSTANTIATE_TEST_SUITE_P(
    Workbooks, ImportWithoutSheetsTest,
    ::testing::Values(
        SheetlessCase{"NotAWorkbook", "notes.xls", "these are notes, not a workbook\n",
                      "Program cannot open notes.xls\n" + std::string(kNotCompound)},
        // A typed name of a file that is not there.
        SheetlessCase{"NoSuchFile", "missing.xls", "",
                      "Program cannot open missing.xls\n" + std::string(kNoSuchFile)},
        // A compound file without a workbook stream opens with no sheets.
        SheetlessCase{"NoWorkbookStream", "bad-no-workbook-stream.xls", QByteArray(), ""}),
    [](const auto& info) { return std::string(info.param.label); });

struct UnreadableCase {
    const char* fixture; // copied as day1.xls; null: none, a folder when folder is set
    bool folder;
    const char* reason;
};

// A first workbook that cannot be opened adds nothing and makes no take folder; the message
// names the file and the reader's reason.
TEST_F(ImportTest, WorkbookThatCannotBeOpenedNamesItselfAndTheReason) {
    const UnreadableCase cases[] = {
        {"bad-not-compound.xls", false, kNotCompound},
        {"bad-encrypted.xls", false, "the workbook is protected with a password"},
        {"bad-truncated.xls", false, "the compound file is damaged or truncated"},
        {"bad-chain-loop.xls", false, "the compound file is damaged or truncated"},
        {"bad-not-biff8.xls", false, "the Workbook stream is not an Excel 97-2003 workbook"},
        {nullptr, false, kNoSuchFile},
        {nullptr, true, "the file cannot be read: Is a directory"},
    };
    for (const UnreadableCase& c : cases) {
        SCOPED_TRACE(c.reason);
        QTemporaryDir root;
        const QString workbook = root.filePath("day1.xls");
        if (c.fixture) {
            CopyFixture(root, c.fixture, "day1.xls");
        } else if (c.folder) {
            ASSERT_TRUE(QDir().mkdir(workbook));
        }
        m_user.messages.clear();
        if (c.folder) {
            // The open dialog goes into a folder typed into it; the command line hands it on.
            EXPECT_FALSE(OpenAndWait(*m_dialog, workbook));
        } else {
            ChooseInOpenDialog(workbook);
        }
        EXPECT_EQ(m_user.messages,
                  QStringList{"Program cannot open day1.xls\n" + QString::fromUtf8(c.reason)});
        EXPECT_EQ(SheetCount(), 0);
        EXPECT_EQ(Tabs().count(), 0);
        EXPECT_FALSE(QFileInfo::exists(root.filePath("day1")));
        EXPECT_EQ(Session().TakeFolder(), "");
    }
}

// A further workbook too large for the memory, whether it runs out while the sheets are read
// or while their lists are filled, adds none of its sheets and leaves the open ones as they
// were; once the memory suffices, the same workbook opens.
TEST_F(ImportTest, WorkbookThatRunsOutOfMemoryIsTooLargeToOpenAndAddsNothing) {
    ChooseInOpenDialog(Workbook("writeexcel-sheets.xls"));
    const QString workbook = Workbook("xlwt-numbers-grid.xls");
    for (const ImportStep step : {ImportStep::Sheet, ImportStep::List}) {
        SCOPED_TRACE(int(step));
        m_user.messages.clear();
        {
            const RunOutOfMemoryAt failure(step, 1);
            ChooseInOpenDialog(workbook);
        }
        EXPECT_EQ(m_user.messages,
                  QStringList{"Program cannot open xlwt-numbers-grid.xls\ntoo large to open"});
        EXPECT_EQ(TabTitles(), QStringList({"Übersicht", "提示词", "Data"}));
        ASSERT_EQ(SheetCount(), 3);
        EXPECT_EQ(Tabs().m_pages.size(), 3);
        EXPECT_EQ(m_dialog->m_pLastList, Session().m_sheets[2].list);
        EXPECT_EQ(Session().m_nCurrentSheet, 0);
        EXPECT_EQ(ShownPages(), std::vector<int>{0});
        EXPECT_EQ(Session().TakeFolder(), Path("writeexcel-sheets"));
        ExpectCells({{0, 1, 0, "Grüße"}, {1, 0, 1, "take-01"}, {2, 2, 0, "3.000000"}});
    }
    m_user.messages.clear();
    ChooseInOpenDialog(workbook);
    EXPECT_TRUE(m_user.messages.isEmpty()) << m_user.messages.join('\n').toStdString();
    EXPECT_EQ(TabTitles(), QStringList({"Übersicht", "提示词", "Data", "Numbers", "Grid"}));
    ExpectCells({{4, 65535, 255, "bottom right"}});
}

// The list of an .xls sheet has the rows and columns of its Dimensions record: 20 x 8 where the
// cells reach 19 x 4, one row for a blank cell alone, and no columns for an empty record, whose
// sheet still gets its tab.
TEST_F(ImportTest, XlsListsHaveTheGridOfTheirDimensions) {
    ASSERT_TRUE(OpenAndWait(*m_dialog, Workbook("built-dimensions.xls")));
    EXPECT_EQ(TabTitles(), QStringList({"Reach", "Blank", "None"}));
    ASSERT_EQ(SheetCount(), 3);
    const auto size = [this](int sheet) {
        const QAbstractItemModel& cells = *Session().m_sheets[sheet].list->model();
        return std::pair(cells.rowCount(), cells.columnCount());
    };
    EXPECT_EQ(size(0), std::pair(20, 8));
    EXPECT_EQ(size(1), std::pair(1, 1));
    EXPECT_EQ(size(2), std::pair(0, 0));
    ExpectCells({{0, 0, 0, "top"},
                 {0, 18, 3, "last cell"},
                 {0, 19, 7, "          "},
                 {1, 0, 0, "          "}});
}

TEST_F(ImportTest, CancelledOpenDialogChangesNothing) {
    ChooseInOpenDialog(Workbook("writeexcel-sheets.xls"));
    ChooseInOpenDialog(QString());
    EXPECT_EQ(m_user.openDialogs, 2);
    EXPECT_EQ(SheetCount(), 3);
    EXPECT_EQ(Session().TakeFolder(), Path("writeexcel-sheets"));
    EXPECT_TRUE(m_user.messages.isEmpty());
}

// The sheet table holds 50 sheets in all: the workbook that overflows it adds what fits and
// says how many sheets it left out; a further one adds none.
TEST_F(ImportTest, SheetsBeyondTheFiftiethAreLeftOutWithAMessage) {
    const QString workbook = Workbook("writeexcel-sheets.xls");
    for (int i = 0; i < 16; ++i) {
        ASSERT_TRUE(OpenAndWait(*m_dialog, workbook));
    }
    ASSERT_EQ(SheetCount(), 48);
    EXPECT_TRUE(m_user.messages.isEmpty());

    EXPECT_TRUE(OpenAndWait(*m_dialog, workbook));
    EXPECT_EQ(SheetCount(), 50);
    EXPECT_EQ(Tabs().count(), 50);
    EXPECT_EQ(Tabs().tabText(49), "提示词");
    EXPECT_EQ(Session().m_nCurrentSheet, 48);
    EXPECT_EQ(m_user.messages,
              QStringList{"1 sheet was left out: at most 50 sheets can be open at a time."});

    m_user.messages.clear();
    EXPECT_TRUE(OpenAndWait(*m_dialog, workbook));
    EXPECT_EQ(SheetCount(), 50);
    EXPECT_EQ(Tabs().m_pages.size(), 50);
    EXPECT_EQ(Session().m_nCurrentSheet, 48);
    EXPECT_EQ(ShownPages(), std::vector<int>{48});
    EXPECT_EQ(m_user.messages,
              QStringList{"3 sheets were left out: at most 50 sheets can be open at a time."});
}

// Where the keyboard is after the open dialog: in the newly shown list after an import; back
// where it was after a cancelled dialog or a file that cannot be opened, so that during a take
// Enter in the list still ends it; on the open button when the user had tabbed to it.
TEST_F(ImportTest, FocusGoesIntoTheNewListOrBackWhereItWas) {
    ASSERT_NO_FATAL_FAILURE(RequirePrivateServer());
    // The offscreen platform does not give the activation back to the dialog when a modal
    // window closes, as a desktop does; this does, and tells which widget has the focus.
    const auto focus = [this] {
        m_dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([this] { return m_dialog->isActiveWindow(); }));
        return QApplication::focusWidget();
    };
    EXPECT_EQ(focus(), m_dialog->m_btnOpen);
    ChooseInOpenDialog(Workbook("writeexcel-sheets.xls"));
    CPromptListCtrl* first = Session().m_sheets[0].list;
    EXPECT_EQ(focus(), first);
    QTest::keyClick(first, Qt::Key_Space);
    QTest::keyClick(first, Qt::Key_Down); // row 0 has no take name
    QTest::keyClick(first, Qt::Key_Return);
    ASSERT_TRUE(Session().IsRecording());

    ChooseInOpenDialog(QString()); // clicked with the mouse during the take, then cancelled
    EXPECT_EQ(focus(), first);
    ChooseInOpenDialog(Path("missing.xls"));
    EXPECT_EQ(m_user.messages.size(), 1);
    EXPECT_EQ(focus(), first);
    QTest::keyClick(focus(), Qt::Key_Return);
    EXPECT_FALSE(Session().IsRecording());

    // Tab from the list reaches the button, where Enter opens the dialog; after it the focus
    // is on the button again, and after an import in the new list.
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_EQ(focus(), m_dialog->m_btnOpen);
    m_user.paths.append(QString());
    QTest::keyClick(m_dialog->m_btnOpen, Qt::Key_Return);
    EXPECT_EQ(m_user.openDialogs, 4);
    EXPECT_EQ(focus(), m_dialog->m_btnOpen);
    m_user.paths.append(Workbook("gnumeric-formulas.xls"));
    QTest::keyClick(m_dialog->m_btnOpen, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_dialog->Importing(); }));
    EXPECT_EQ(SheetCount(), 4);
    EXPECT_EQ(focus(), Session().m_sheets[3].list);
    EXPECT_TRUE(Session().m_sheets[3].list->isVisible());
}

// A take started in one workbook's list goes on while another workbook is imported: filling
// the new lists moves no row, and the next Enter ends the take with a complete file.
TEST_F(ImportTest, TakeRunningDuringAnImportGoesOnInItsOwnList) {
    ASSERT_NO_FATAL_FAILURE(RequirePrivateServer());
    CPromptListCtrl* first = StartATakeOfTheFirstWorkbook();
    ASSERT_TRUE(Session().IsRecording());
    ASSERT_EQ(Session().m_pTakeList, first);

    ChooseInOpenDialog(Workbook("gnumeric-formulas.xls"));
    EXPECT_EQ(SheetCount(), 4);
    EXPECT_TRUE(Session().IsRecording());
    EXPECT_EQ(Session().m_pTakeList, first);
    EXPECT_EQ(Session().m_nCurrentRow, 1);
    EXPECT_TRUE(Session().m_recorder.IsRecording());
    EXPECT_EQ(TextOf(CRecordDlg::IDC_STATUS), "正在录音");
    EXPECT_TRUE(MonitorHasDrawn());

    QTest::keyClick(Session().m_sheets[3].list, Qt::Key_Return);
    EXPECT_FALSE(Session().IsRecording());
    EXPECT_FALSE(Session().m_recorder.IsRecording());
    // The writer makes the take's file and completes it after the key.
    ExpectCompleteTake(Path("writeexcel-sheets/提示.wav"));
    EXPECT_EQ(QDir(Path("writeexcel-sheets")).entryList({"*.wav"}, QDir::Files),
              QStringList{"提示.wav"});
    EXPECT_TRUE(QDir(Path("gnumeric-formulas")).entryList({"*.wav"}, QDir::Files).isEmpty());
}

// A large workbook is read while a take runs: the window goes on painting the take's sound
// while the reader works, the status keeps saying that a take runs, and the take, ended after
// the import, is complete in its own folder. The new sheet shows the file's texts.
TEST_F(ImportTest, LargeImportDuringATakeLeavesTheWindowPaintingAndTheTakeWhole) {
    ASSERT_NO_FATAL_FAILURE(RequirePrivateServer());
    CPromptListCtrl* first = StartATakeOfTheFirstWorkbook();
    ASSERT_TRUE(Session().IsRecording());

    const LargeWorkbook large = CsvOfOneCharacterFields(32u << 20);
    const QString path = Path("large.csv");
    WriteFile(path, QByteArray::fromStdString(large.bytes));
    PaintCounter monitorPaints(m_dialog->m_wndMonitor);
    ASSERT_TRUE(m_dialog->OpenWorkbook(path));
    int paintsDuringImport = 0;
    bool keptRecordingStatus = true;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (m_dialog->Importing()) {
                paintsDuringImport = monitorPaints.paints;
                keptRecordingStatus &= TextOf(CRecordDlg::IDC_STATUS) == "正在录音";
            }
            return !m_dialog->Importing();
        },
        120000));
    EXPECT_GT(paintsDuringImport, 0);
    EXPECT_TRUE(keptRecordingStatus);
    ASSERT_EQ(SheetCount(), 4);
    ExpectCells({{3, 0, 0, "a"}, {3, 0, 511, "r"}});
    EXPECT_TRUE(Session().IsRecording());
    EXPECT_EQ(Session().m_pTakeList, first);

    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_FALSE(Session().IsRecording());
    ExpectCompleteTake(Path("writeexcel-sheets/提示.wav"));
}

// An import that takes a while shows on the status line how much of the file is read, refuses a
// second workbook on the take line, and ends with the window: Escape closes it, the import
// stops and no sheet of it is added.
TEST_F(ImportTest, ALongImportShowsItsProgressRefusesASecondAndStopsWithEscape) {
    const LargeWorkbook large = CsvOfOneCharacterFields(64u << 20);
    const QString path = Path("large.csv");
    WriteFile(path, QByteArray::fromStdString(large.bytes));
    const QString second = Workbook("writeexcel-sheets.xls");
    ASSERT_TRUE(m_dialog->OpenWorkbook(path));
    EXPECT_FALSE(m_dialog->OpenWorkbook(second));
    EXPECT_EQ(m_dialog->TakeLine().Head().toStdString(),
              "writeexcel-sheets.xls 未打开：large.csv 正在打开");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return TextOf(CRecordDlg::IDC_STATUS).startsWith("正在打开 "); }, 60000));
    EXPECT_TRUE(TextOf(CRecordDlg::IDC_STATUS).endsWith("%"));
    // Escape once the file is read, while the reader splits its fields (a sanitized build on a
    // busy machine takes well over ten seconds to get there).
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return TextOf(CRecordDlg::IDC_STATUS) == "正在打开 99%"; }, 60000));

    QElapsedTimer escape;
    escape.start();
    QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
    std::printf("Escape during the import closed the window in %lld ms\n",
                static_cast<long long>(escape.elapsed()));
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_FALSE(m_dialog->Importing());
    QCoreApplication::processEvents();
    EXPECT_EQ(SheetCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(Path("large"))) << "a take folder for the stopped import";
}

} // namespace
