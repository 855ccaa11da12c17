/*
 * Tests how the selected tab, the list on show, the session's take folder and the keyboard focus
 * follow imports, tab clicks and arrow keys. Import adds sheets through the dialog and lays out
 * the pages, and ShownSheet reads the outcome back from the lists' visibility. The tests keep
 * apart the selected tab (GetCurSel), the control's own page (m_nCurPage) and the visible list,
 * which can differ: a click moves all three, while arrow keys leave m_nCurPage alone and an import
 * puts it back to 0.
 */
#include "RecordDlgFixture.h"

#include "recording/CPromptListCtrl.h"
#include "recording/RecordingControl.h"
#include "tests/support/TestSettings.h"
#include "tests/support/TypedSheet.h"

#include <QAbstractButton>
#include <QPointer>

namespace {

// The main dialog with empty sheets added through the dialog, as the import adds them.
class SheetTabsTest : public RecordDlgTest {
protected:
    // Adds the sheets of one workbook whose take folder is folder, as one import does.
    void Import(const QString& folder, int sheets) {
        // Read before the loop adds anything, so it is the index of the first new sheet: 2 after
        // an import of two, 0 on the first import.
        const int first = SheetCount();
        for (int i = 0; i < sheets; ++i) {
            ASSERT_NE(Dialog().AddSheet(
                          TypedSheet(QString("Sheet%1").arg(SheetCount() + 1), 0, 0, folder)),
                      nullptr);
        }
        // Runs for an empty import too; it brings page zero up without moving the selected tab.
        Tabs().LayoutPages();
        // A first import already has page zero on show, and without new sheets first would lie one
        // past the end of the table.
        if (first > 0 && sheets > 0) {
            Session().m_nCurrentSheet = first;
            // The hidden button 1022 runs ShowCurrentSheet.
            static_cast<QAbstractButton*>(Dialog().GetDlgItem(CRecordDlg::IDC_SHOW_SHEET))->click();
        }
    }

    // The index of the one visible list of the sheet table, or -1 when none or several are.
    int ShownSheet() const {
        int shown = -1;
        for (int i = 0; i < SheetCount(); ++i) {
            if (Session().m_sheets[i].list->isVisible()) {
                // A second visible list ends the search, so an expected index also proves that
                // every other list is hidden.
                if (shown != -1) {
                    return -1;
                }
                shown = i;
            }
        }
        return shown;
    }
};

TEST_F(SheetTabsTest, AFirstImportShowsPageZeroInTheDisplayArea) {
    Import("/takes/a", 3);
    EXPECT_EQ(ShownSheet(), 0);
    EXPECT_EQ(Tabs().m_nCurPage, 0);
    EXPECT_EQ(Tabs().GetCurSel(), 0);
    EXPECT_EQ(Session().TakeFolder(), "/takes/a");
    const QRect display = Tabs().DisplayRect();
    EXPECT_GT(display.top(), Tabs().tabRect(0).bottom());
    EXPECT_TRUE(Tabs().rect().contains(display));
    // List 2 is hidden here, so the layout must size the pages that are not on show as well.
    EXPECT_EQ(Session().m_sheets[2].list->geometry(), display);
}

TEST_F(SheetTabsTest, AClickOnAnotherTabShowsItsListTakesItsFolderAndGivesItTheFocus) {
    Import("/takes/a", 2);
    // Leaves sheet 2 on show while m_nCurPage is 0, so the click on tab 0 changes the list but not
    // the control's own page.
    Import("/takes/b", 1);
    ClickTab(0);
    EXPECT_EQ(ShownSheet(), 0);
    EXPECT_EQ(Session().TakeFolder(), "/takes/a");
    EXPECT_EQ(Tabs().m_nCurPage, 0);
    // Tab 0 was already the control's own page: its list does not take the focus.
    EXPECT_NE(QApplication::focusWidget(), Session().m_sheets[0].list);

    ClickTab(1);
    EXPECT_EQ(ShownSheet(), 1);
    EXPECT_EQ(Session().TakeFolder(), "/takes/a");
    EXPECT_EQ(Tabs().m_nCurPage, 1);
    EXPECT_EQ(QApplication::focusWidget(), Session().m_sheets[1].list);

    ClickTab(2);
    EXPECT_EQ(ShownSheet(), 2);
    EXPECT_EQ(Session().TakeFolder(), "/takes/b");
    EXPECT_EQ(QApplication::focusWidget(), Session().m_sheets[2].list);
}

// Each window owns its sheets and recording state: a second one neither sees this one's sheets
// nor moves its take folder, and its lists record into their own folder.
TEST_F(SheetTabsTest, EachWindowKeepsItsOwnSheetsAndTakeFolder) {
    Import("/takes/a", 1);
    Import("/takes/b", 1);
    CRecordDlg other(TestSettings(), messages);
    ASSERT_NE(other.AddSheet(TypedSheet("other", 1, 2, "/takes/other")), nullptr);
    other.m_tabSheets.LayoutPages();
    EXPECT_EQ(SheetCount(), 2);
    ASSERT_EQ(other.m_session.m_sheets.size(), 1u);
    EXPECT_EQ(ShownList(other.m_session), other.m_session.m_sheets[0].list);

    // Moves this window from /takes/b to /takes/a, which would show in the other window if the
    // folder were shared.
    ClickTab(0);
    EXPECT_EQ(Session().TakeFolder(), "/takes/a");
    EXPECT_EQ(other.m_session.TakeFolder(), "/takes/other");
    EXPECT_EQ(ShownList(Session()), Session().m_sheets[0].list);
}

TEST_F(SheetTabsTest, ArrowKeysChangeTheSheetButLeaveTheFocusOnTheTabs) {
    Import("/takes/a", 1);
    Import("/takes/b", 2);
    Tabs().setFocus();
    QTest::keyClick(&Tabs(), Qt::Key_Left);
    EXPECT_EQ(Tabs().GetCurSel(), 0);
    EXPECT_EQ(ShownSheet(), 0);
    EXPECT_EQ(Session().TakeFolder(), "/takes/a");
    EXPECT_EQ(Tabs().m_nCurPage, 0);
    EXPECT_EQ(QApplication::focusWidget(), &Tabs());

    QTest::keyClick(&Tabs(), Qt::Key_Right);
    QTest::keyClick(&Tabs(), Qt::Key_Right);
    EXPECT_EQ(ShownSheet(), 2);
    EXPECT_EQ(Session().TakeFolder(), "/takes/b");
    EXPECT_EQ(Tabs().m_nCurPage, 0);
    EXPECT_EQ(QApplication::focusWidget(), &Tabs());
}

TEST_F(SheetTabsTest, AFurtherImportShowsItsFirstSheetWithPageZeroAsTheControlsOwn) {
    Import("/takes/a", 2);
    // Sets m_nCurPage to 1, so the 0 expected below must come from the second import.
    ClickTab(1);
    Import("/takes/b", 2);
    EXPECT_EQ(Tabs().GetCurSel(), 2);
    EXPECT_EQ(ShownSheet(), 2);
    EXPECT_EQ(Tabs().m_nCurPage, 0);
    EXPECT_EQ(Session().TakeFolder(), "/takes/b");
    EXPECT_FALSE(Session().m_sheets[0].list->isVisible());
}

TEST_F(SheetTabsTest, AnImportWithoutSheetsShowsPageZeroAndKeepsTheSelectedTab) {
    Import("/takes/a", 3);
    ClickTab(2);
    Import("/takes/empty", 0);
    EXPECT_EQ(ShownSheet(), 0);
    EXPECT_EQ(Tabs().GetCurSel(), 2);
    EXPECT_EQ(Tabs().m_nCurPage, 0);
}

TEST_F(SheetTabsTest, AClickBeforeAnyImportDoesNothing) {
    // Without tabs there is no tab rectangle to aim at, hence the fixed point.
    QTest::mouseClick(&Tabs(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(Tabs().m_nCurPage, 0);
    EXPECT_EQ(Session().ShownSheet(), nullptr);
    EXPECT_EQ(Session().TakeFolder(), "");
}

TEST_F(SheetTabsTest, TheTabsOwnTheirPagesAndTakeNoMoreThanTheSheetTable) {
    Import("/takes/a", kMaxSheets);
    QPointer<CPromptListCtrl> first = Session().m_sheets[0].list;
    auto* extra = new CPromptListCtrl(Session());
    EXPECT_FALSE(Tabs().AddPage(Tabs().count(), "extra", extra));
    EXPECT_EQ(Dialog().AddSheet(TypedSheet("extra", 0, 0, "/takes/a")), nullptr);
    EXPECT_EQ(Tabs().count(), kMaxSheets);
    EXPECT_EQ(SheetCount(), kMaxSheets);
    // A refused page is not taken over by the tabs, so the test still owns it.
    delete extra;
    // Called by hand so that the QPointer can be checked afterwards; the framework calls TearDown
    // again, so it must bear a second run.
    TearDown();
    EXPECT_TRUE(first.isNull());
}

} // namespace
