// The dialogs above the window in a real window: the open dialog, a message box, and where
// the keyboard is once they have closed.
#include "tests/display/DisplayTest.h"
#include "tests/support/FileBytes.h"

namespace {

using DialogsTest = DisplayTest;

const QString kOpenTitle = QStringLiteral("打开文件");
const QString kMessageTitle = QStringLiteral("Sonimer Sample");
// The open button (control 1012) in the dialog's pixels.
const QPoint kOpenButton(908, 432);

// Enter on the open button, which has the focus after start-up, opens the open dialog; a path
// typed there and Enter open the workbook, and the keyboard goes on in its list.
TEST_F(DialogsTest, TheOpenDialogOpensAWorkbookFromTheKeyboard) {
    const QString workbook = Workbook("libreoffice-prompts.ods", "day1.ods");
    Start();
    PressKeys({"Return"});
    const QString open = Program().AwaitWindow(kOpenTitle);
    ASSERT_FALSE(open.isEmpty()) << "no open dialog";
    TypeText(workbook);
    Keep(Screenshot(), "typed");
    PressKeys({"Return"});
    EXPECT_TRUE(Program().AwaitWindowGone(open));
    ASSERT_TRUE(AwaitOpened("day1.ods"));

    RecordTheFirstRow(TakeFolder("day1.ods") + "/1.wav");
}

// A workbook that cannot be opened, chosen after a click on the open button: a message box
// names it and the reason; Enter closes it and the keyboard is back in the list, where
// Space and Enter start a take.
TEST_F(DialogsTest, AWorkbookThatCannotBeOpenedIsToldAndTheKeysGoBackToTheList) {
    Workbook("gnumeric-formulas.xls", "day1.xls");
    const QString damaged = Workbook("bad-truncated.xls", "damaged.xls");
    Start({"day1.xls"});
    ASSERT_TRUE(AwaitOpened("day1.xls"));
    ClickAt(Program().OnScreen(kOpenButton));
    const QString open = Program().AwaitWindow(kOpenTitle);
    ASSERT_FALSE(open.isEmpty()) << "no open dialog";
    TypeText(damaged);
    PressKeys({"Return"});
    const QString message = Program().AwaitWindow(kMessageTitle);
    ASSERT_FALSE(message.isEmpty()) << "no message box";
    const QRect box = WindowGeometry(message);
    Keep(Screenshot().copy(box), "message");
    EXPECT_FALSE(QFileInfo::exists(TakeFolder("damaged.xls"))) << "a take folder for it";
    PressKeys({"Return"}); // the box's OK
    EXPECT_TRUE(Program().AwaitWindowGone(message));

    RecordTheFirstRow(TakeFolder("day1.xls") + "/3.000000.wav");
}

// The same from the keyboard alone: Enter on the open button, the damaged workbook's path and
// Enter; once Enter has closed the message box, the keyboard is back on the open button, whose
// Enter opens the dialog again for another workbook.
TEST_F(DialogsTest, AfterAWorkbookFromTheKeysFailsTheKeysAreBackOnTheOpenButton) {
    const QString damaged = Workbook("bad-truncated.xls", "damaged.xls");
    const QString workbook = Workbook("libreoffice-prompts.ods", "day1.ods");
    Start();
    PressKeys({"Return"});
    QString open = Program().AwaitWindow(kOpenTitle);
    ASSERT_FALSE(open.isEmpty()) << "no open dialog";
    TypeText(damaged);
    PressKeys({"Return"});
    const QString message = Program().AwaitWindow(kMessageTitle);
    ASSERT_FALSE(message.isEmpty()) << "no message box";
    PressKeys({"Return"});
    EXPECT_TRUE(Program().AwaitWindowGone(message));

    PressKeys({"Return"});
    open = Program().AwaitWindow(kOpenTitle);
    ASSERT_FALSE(open.isEmpty()) << "Enter after the message box opened no open dialog";
    TypeText(workbook);
    PressKeys({"Return"});
    ASSERT_TRUE(AwaitOpened("day1.ods"));
    RecordTheFirstRow(TakeFolder("day1.ods") + "/1.wav");
}

// The About box from the window menu, opened and chosen with the keys (the Menu key, its
// mnemonic); Enter closes it and the keyboard is back in the list.
TEST_F(DialogsTest, TheAboutBoxGivesTheKeysBackToTheList) {
    Workbook("gnumeric-formulas.xls", "day1.xls");
    Start({"day1.xls"});
    ASSERT_TRUE(AwaitOpened("day1.xls"));
    ASSERT_NO_FATAL_FAILURE(ChooseFromMenuByKey("a"));
    const QString about = Program().AwaitWindow(QStringLiteral("About Sonimer"));
    ASSERT_FALSE(about.isEmpty()) << "no About box";
    Keep(Screenshot().copy(WindowGeometry(about)), "about");
    PressKeys({"Return"});
    EXPECT_TRUE(Program().AwaitWindowGone(about));

    RecordTheFirstRow(TakeFolder("day1.xls") + "/3.000000.wav");
}

// The take list through the real save dialog, from the keys alone: the Menu key, the item's
// mnemonic, a path typed into the dialog and Enter write the list of the takes recorded, and
// the keyboard is back in the list afterwards: a re-take of the row follows.
TEST_F(DialogsTest, TheExportItemWritesTheTakeListThroughTheSaveDialog) {
    Workbook("gnumeric-formulas.xls", "day1.xls");
    Start({"day1.xls"});
    ASSERT_TRUE(AwaitOpened("day1.xls"));
    const QString take = TakeFolder("day1.xls") + "/3.000000.wav";
    RecordTheFirstRow(take);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(take).size() > 46; }, 10000));

    ASSERT_NO_FATAL_FAILURE(ChooseFromMenuByKey("l"));
    const QString save = Program().AwaitWindow(QStringLiteral("Export the take list"));
    ASSERT_FALSE(save.isEmpty()) << "no save dialog";
    Keep(Screenshot().copy(WindowGeometry(save)), "save");
    const QString list = QDir(Folder()).filePath("day1.tsv");
    TypeText(list);
    PressKeys({"Return"});
    EXPECT_TRUE(Program().AwaitWindowGone(save));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(list).size() > 0; }, 30000))
        << "no take list written";
    QFile written(list);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = written.readAll().split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("file\tprompt\t")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("3.000000.wav\t")) << lines[1].toStdString();

    // The rows without a take are told in a message box; Enter closes it.
    const QString message = Program().AwaitWindow(kMessageTitle, 5000);
    if (!message.isEmpty()) {
        PressKeys({"Return"});
        EXPECT_TRUE(Program().AwaitWindowGone(message));
    }
    // A re-take of the row, which keeps the first take in previous/.
    RecordTheFirstRow(take);
    EXPECT_TRUE(QFileInfo::exists(TakeFolder("day1.xls") + "/previous/3.000000/1.wav"));
}

// The keys pressed right after the save dialog's Enter, before a busy box can show: Space,
// Enter and Escape, which in the list would start a take and close the window. The export of a
// million rows takes the keyboard from its first moment, so none of them reaches the list: no
// take starts, the window stays and the list is written; once it is, the keys are back in the
// list.
TEST_F(DialogsTest, KeysPressedAsTheExportBeginsDoNotReachTheList) {
    QByteArray csv;
    for (int i = 0; i < 1000000; ++i) {
        const QByteArray number = QByteArray::number(i);
        csv += "prompt " + number + ",t" + number + '\n';
    }
    QFile workbook(QDir(Folder()).filePath("million.csv"));
    ASSERT_TRUE(workbook.open(QIODevice::WriteOnly));
    ASSERT_EQ(workbook.write(csv), csv.size());
    workbook.close();
    Start({"million.csv"});
    ASSERT_TRUE(AwaitOpened("million.csv"));

    ASSERT_NO_FATAL_FAILURE(ChooseFromMenuByKey("l"));
    const QString save = Program().AwaitWindow(QStringLiteral("Export the take list"));
    ASSERT_FALSE(save.isEmpty()) << "no save dialog";
    const QString list = QDir(Folder()).filePath("million.tsv");
    TypeText(list);
    PressKeys({"Return", "space", "Return", "Escape"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(list); }, 120000))
        << "no take list written" << Program().Errors().toStdString();
    const QString message = Program().AwaitWindow(kMessageTitle);
    ASSERT_FALSE(message.isEmpty()) << "the export told nothing";
    EXPECT_EQ(ReadFileBytes(list), "file\tprompt\tseconds\tsheet\trow\tverdict\tspeaker\n");
    EXPECT_TRUE(QDir(TakeFolder("million.csv")).entryList({"*.wav"}).isEmpty())
        << "a take was started by a key meant for the save dialog";
    PressKeys({"Return"});
    EXPECT_TRUE(Program().AwaitWindowGone(message));
    Keep(Screenshot(), "exported");
    RecordTheFirstRow(TakeFolder("million.csv") + "/t0.wav");
    Keep(Screenshot(), "recorded");
}

} // namespace
