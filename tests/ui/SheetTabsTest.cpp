#include "RecordDlgFixture.h"

#include "recording/CPromptListCtrl.h"
#include "recording/RecordingState.h"
#include "tests/support/SheetsAndRecordingReset.h"
#include "recording/SheetTable.h"
#include "workbook/SheetData.h"

#include <QAbstractButton>
#include <QPointer>

namespace {

// The main dialog with empty sheets added through the dialog, as the import adds them.
class SheetTabsTest : public RecordDlgTest {
protected:
    void SetUp() override {
        RecordDlgTest::SetUp();
        ResetSheetsAndRecording();
    }
    void TearDown() override {
        RecordDlgTest::TearDown();
        ResetSheetsAndRecording();
    }

    // Adds the sheets of one workbook whose take folder is folder, as one import does.
    void Import(const QString& folder, int sheets) {
        g_strTakeFolder = folder;
        const int first = g_nSheets;
        for (int i = 0; i < sheets; ++i) {
            ASSERT_NE(Dlg().AddSheet({QString("Sheet%1").arg(g_nSheets + 1), 0, 0, {}, folder}),
                      nullptr);
        }
        Tabs().LayoutPages();
        if (first > 0 && sheets > 0) {
            g_nCurrentSheet = first;
            // The hidden button 1022 runs ShowCurrentSheet.
            static_cast<QAbstractButton*>(Dlg().GetDlgItem(CRecordDlg::IDC_SHOW_SHEET))->click();
        }
    }

    CSheetTabCtrl& Tabs() { return Dlg().m_tabSheets; }

    void ClickTab(int index) {
        QTest::mouseClick(&Tabs(), Qt::LeftButton, {}, Tabs().tabRect(index).center());
    }

    // The index of the one visible list of the sheet table, or -1 when none or several are.
    static int ShownSheet() {
        int shown = -1;
        for (int i = 0; i < g_nSheets; ++i) {
            if (g_sheetLists[i]->isVisible()) {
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
    EXPECT_EQ(g_strTakeFolder, "/takes/a");
    const QRect display = Tabs().DisplayRect();
    EXPECT_GT(display.top(), Tabs().tabRect(0).bottom());
    EXPECT_TRUE(Tabs().rect().contains(display));
    EXPECT_EQ(g_sheetLists[2]->geometry(), display);
}

TEST_F(SheetTabsTest, AClickOnAnotherTabShowsItsListTakesItsFolderAndGivesItTheFocus) {
    Import("/takes/a", 2);
    Import("/takes/b", 1);
    ClickTab(0);
    EXPECT_EQ(ShownSheet(), 0);
    EXPECT_EQ(g_strTakeFolder, "/takes/a");
    EXPECT_EQ(Tabs().m_nCurPage, 0);
    // Tab 0 was already the control's own page: its list does not take the focus.
    EXPECT_NE(QApplication::focusWidget(), g_sheetLists[0]);

    ClickTab(1);
    EXPECT_EQ(ShownSheet(), 1);
    EXPECT_EQ(g_strTakeFolder, "/takes/a");
    EXPECT_EQ(Tabs().m_nCurPage, 1);
    EXPECT_EQ(QApplication::focusWidget(), g_sheetLists[1]);

    ClickTab(2);
    EXPECT_EQ(ShownSheet(), 2);
    EXPECT_EQ(g_strTakeFolder, "/takes/b");
    EXPECT_EQ(QApplication::focusWidget(), g_sheetLists[2]);
}

TEST_F(SheetTabsTest, ArrowKeysChangeTheSheetButLeaveTheFocusOnTheTabs) {
    Import("/takes/a", 1);
    Import("/takes/b", 2);
    Tabs().setFocus();
    QTest::keyClick(&Tabs(), Qt::Key_Left);
    EXPECT_EQ(Tabs().GetCurSel(), 0);
    EXPECT_EQ(ShownSheet(), 0);
    EXPECT_EQ(g_strTakeFolder, "/takes/a");
    EXPECT_EQ(Tabs().m_nCurPage, 0);
    EXPECT_EQ(QApplication::focusWidget(), &Tabs());

    QTest::keyClick(&Tabs(), Qt::Key_Right);
    QTest::keyClick(&Tabs(), Qt::Key_Right);
    EXPECT_EQ(ShownSheet(), 2);
    EXPECT_EQ(g_strTakeFolder, "/takes/b");
    EXPECT_EQ(Tabs().m_nCurPage, 0);
    EXPECT_EQ(QApplication::focusWidget(), &Tabs());
}

TEST_F(SheetTabsTest, AFurtherImportShowsItsFirstSheetWithPageZeroAsTheControlsOwn) {
    Import("/takes/a", 2);
    ClickTab(1);
    Import("/takes/b", 2);
    EXPECT_EQ(Tabs().GetCurSel(), 2);
    EXPECT_EQ(ShownSheet(), 2);
    EXPECT_EQ(Tabs().m_nCurPage, 0);
    EXPECT_EQ(g_strTakeFolder, "/takes/b");
    EXPECT_FALSE(g_sheetLists[0]->isVisible());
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
    g_strTakeFolder = "/takes/none";
    QTest::mouseClick(&Tabs(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(Tabs().m_nCurPage, 0);
    EXPECT_EQ(g_strTakeFolder, "/takes/none");
}

TEST_F(SheetTabsTest, TheTabsOwnTheirPagesAndTakeNoMoreThanTheSheetTable) {
    Import("/takes/a", kMaxSheets);
    QPointer<CPromptListCtrl> first = g_sheetLists[0];
    auto* extra = new CPromptListCtrl();
    EXPECT_FALSE(Tabs().AddPage(Tabs().count(), "extra", extra));
    EXPECT_EQ(Dlg().AddSheet({"extra", 0, 0, {}, "/takes/a"}), nullptr);
    EXPECT_EQ(Tabs().count(), kMaxSheets);
    EXPECT_EQ(g_nSheets, kMaxSheets);
    delete extra;
    TearDown();
    EXPECT_TRUE(first.isNull());
}

} // namespace
