// The dialogs above the window in a real window: the open dialog, a message box, and where
// the keyboard is once they have closed.
#include "tests/display/DisplayTest.h"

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

// The About box from the window menu, opened and chosen with the keys (the Menu key, its
// mnemonic); Enter closes it and the keyboard is back in the list.
TEST_F(DialogsTest, TheAboutBoxGivesTheKeysBackToTheList) {
    Workbook("gnumeric-formulas.xls", "day1.xls");
    Start({"day1.xls"});
    ASSERT_TRUE(AwaitOpened("day1.xls"));
    PressKeys({"Menu"});
    ASSERT_FALSE(Program().AwaitNewWindow({Program().MainWindow()}).isEmpty()) << "no menu";
    PressKeys({"a"});
    const QString about = Program().AwaitWindow(QStringLiteral("About Sonimer"));
    ASSERT_FALSE(about.isEmpty()) << "no About box";
    Keep(Screenshot().copy(WindowGeometry(about)), "about");
    PressKeys({"Return"});
    EXPECT_TRUE(Program().AwaitWindowGone(about));

    RecordTheFirstRow(TakeFolder("day1.xls") + "/3.000000.wav");
}

} // namespace
