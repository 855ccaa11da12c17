// The window menu in a real window: opened by a right click or the Menu key as a user opens
// it, its items chosen with the mouse, with the arrow keys and Enter, and by their mnemonics,
// and what it shows read from the screen.
#include "tests/display/DisplayTest.h"

#include <QTest>

namespace {

// A point of the dialog where no control lies: a right click there opens the window menu.
const QPoint kFreeArea(990, 700);
// The live level beside the monitor (control 1028), in the dialog's pixels.
const QRect kLevel(849, 11, 129, 20);

const char* const kPreRoll = "capture/preRoll";
// The keys that highlight the pre-roll item in the open menu (see HighlightPreRoll).
const QStringList kUpToPreRoll{"Up", "Up", "Up", "Up", "Up", "Up"};

// How the menu is opened and the item chosen: a right click, then a click on the item, the
// arrow keys and Enter, or its mnemonic; or the Menu key and the mnemonic.
enum class Way { Mouse, Keyboard, Mnemonic, MenuKey };

// The pre-roll item as the open menu shows it: where on the screen, and its pixels while it
// is highlighted.
struct ShownItem {
    QRect onScreen;
    QImage image;
};

class WindowMenuTest : public DisplayTest, public ::testing::WithParamInterface<Way> {
protected:
    // Opens the window menu with a right click on the free area, or with the Menu key; its
    // window, or empty (a test failure) when none came.
    QString OpenMenu(bool byKey = false) {
        const QStringList before = WindowsOf(Program().Pid());
        if (byKey) {
            PressKeys({"Menu"});
        } else {
            ClickAt(Program().OnScreen(kFreeArea), 3);
        }
        const QString menu = Program().AwaitNewWindow(before);
        EXPECT_FALSE(menu.isEmpty()) << "no window menu";
        return menu;
    }

    // The menu's items from the foot up are the About item, the export item, the header-row
    // item, the two items of going on at each pause and the pre-roll item (a workbook is
    // open, so all are enabled): six times Up from none highlights it. Read from the screen
    // where it is and how it looks.
    ShownItem HighlightPreRoll(const QString& menu) {
        const QRect area = WindowGeometry(menu);
        const QImage plain = SettledScreenshot(area);
        PressKeys(kUpToPreRoll);
        QImage lit;
        QRect band;
        const bool shown = QTest::qWaitFor(
            [&] {
                lit = SettledScreenshot(area);
                band = ChangedRows(plain, lit);
                return !band.isEmpty();
            },
            10000);
        EXPECT_TRUE(shown) << "no item highlighted";
        EXPECT_LT(band.height(), area.height() / 4) << "more than one item changed";
        return {band.translated(area.topLeft()), lit.copy(band)};
    }

    // Opens the menu, reads how the pre-roll item shows, and closes the menu again.
    ShownItem LookAtPreRoll() {
        const QString menu = OpenMenu();
        if (menu.isEmpty()) {
            return {};
        }
        ShownItem item = HighlightPreRoll(menu);
        PressKeys({"Escape"});
        EXPECT_TRUE(Program().AwaitWindowGone(menu));
        return item;
    }

    // Chooses the pre-roll item in the way of the test, at where it was shown.
    void ChoosePreRoll(const ShownItem& shown) {
        const QString menu = OpenMenu(GetParam() == Way::MenuKey);
        if (menu.isEmpty()) {
            return;
        }
        switch (GetParam()) {
        case Way::Mouse:
            ClickAt(shown.onScreen.center());
            break;
        case Way::Keyboard:
            PressKeys(kUpToPreRoll + QStringList{"Return"});
            break;
        case Way::Mnemonic:
        case Way::MenuKey:
            PressKeys({"h"});
            break;
        }
        EXPECT_TRUE(Program().AwaitWindowGone(menu)) << "the menu stayed open";
    }

    // The rows of the images that differ, across their whole width.
    static QRect ChangedRows(const QImage& before, const QImage& after) {
        int top = -1;
        int bottom = -1;
        for (int y = 0; y < std::min(before.height(), after.height()); ++y) {
            for (int x = 0; x < std::min(before.width(), after.width()); ++x) {
                if (before.pixel(x, y) != after.pixel(x, y)) {
                    top = top < 0 ? y : top;
                    bottom = y;
                    break;
                }
            }
        }
        return top < 0 ? QRect() : QRect(0, top, after.width(), bottom - top + 1);
    }

    // The setting, the input on the sound server while nothing records, and the live level
    // beside the monitor, as the pre-roll item being on or off leaves them.
    void ExpectPreRoll(bool on) {
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return Program().Setting(kPreRoll).toBool() == on; }, 10000))
            << "the settings file says preRoll=" << (on ? "false" : "true");
        // Once off, the input closes when it has been idle for a while (10 s).
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return RecordsFromTheServer(Program().Pid()) == on; }, 30000))
            << "the input is " << (on ? "not open" : "still open") << " while nothing records";
        QImage level;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                level = Program().Shown(kLevel);
                return ShowsMoreThanOneColour(level) == on;
            },
            10000))
            << "the live level is " << (on ? "blank" : "shown") << " while nothing records";
        Keep(level, on ? "level-on" : "level-off");
    }
};

// The item turns the pre-roll on and off, its tick, the setting and the open input in step,
// and the choice holds in the next run of the program.
TEST_P(WindowMenuTest, ThePreRollItemTurnsOnAndOffAndIsRemembered) {
    const QString workbook = Workbook("gnumeric-formulas.xls", "day1.xls");
    Start({workbook});
    ASSERT_TRUE(AwaitOpened(workbook));

    const ShownItem off = LookAtPreRoll();
    ASSERT_FALSE(off.image.isNull());
    Keep(off.image, "off");
    EXPECT_FALSE(Program().Setting(kPreRoll).toBool());

    ChoosePreRoll(off);
    ExpectPreRoll(true);
    const ShownItem on = LookAtPreRoll();
    Keep(on.image, "on");
    EXPECT_TRUE(on.image != off.image) << "the item shows no tick";

    PressKeys({"Escape"}); // ends the program
    EXPECT_EQ(Program().AwaitEnd(), 0) << Program().Errors().toStdString();
    Start({workbook});
    ASSERT_TRUE(AwaitOpened(workbook));
    EXPECT_TRUE(LookAtPreRoll().image == on.image) << "the tick is gone after a restart";
    ExpectPreRoll(true);

    ChoosePreRoll(on);
    ExpectPreRoll(false);
    EXPECT_TRUE(LookAtPreRoll().image == off.image) << "the tick stays";
}

std::string WayName(const ::testing::TestParamInfo<Way>& info) {
    const char* const names[] = {"Mouse", "Keyboard", "Mnemonic", "MenuKey"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Ways, WindowMenuTest,
                         ::testing::Values(Way::Mouse, Way::Keyboard, Way::Mnemonic, Way::MenuKey),
                         WayName);

} // namespace
