#include "recording/CReportList.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

// A shown list of ten rows, every report it gives written down in order.
class ReportListTest : public ::testing::Test {
protected:
    void SetUp() override {
        QFont font("Arial");
        font.setPixelSize(20);
        list.ApplyListStyle(font);
        Fill(10, 3);
        list.resize(480, 400);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        // "item 4*": the report of row 4, which holds the focus after the change.
        QObject::connect(&list, &CReportList::itemChanged, [this](int row, bool focused) {
            reports.push_back("item " + std::to_string(row) + (focused ? "*" : ""));
        });
        QObject::connect(&list, &CReportList::rowClicked,
                         [this](int row) { reports.push_back("click " + std::to_string(row)); });
    }

    void Fill(int rows, int columns) {
        list.Cells().BeginFill(rows, columns);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                list.Cells().SetCellText(r, c, QString("r%1c%2").arg(r).arg(c));
            }
        }
        list.Cells().EndFill();
    }

    QPoint RowCentre(int row) const {
        return list.visualRect(list.model()->index(row, 1)).center();
    }

    void Click(int row, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, RowCentre(row));
    }

    std::vector<std::string> Take() { return std::exchange(reports, {}); }

    CReportList list;
    std::vector<std::string> reports;
};

using Reports = std::vector<std::string>;

TEST_F(ReportListTest, ClickReportsTheSelectionChangeBeforeTheClick) {
    Click(2);
    EXPECT_EQ(Take(), (Reports{"item 2*", "click 2"}));
    Click(5);
    EXPECT_EQ(Take(), (Reports{"item 2", "item 5*", "click 5"}));
    Click(5); // the current row again: nothing changes, the click is still reported
    EXPECT_EQ(Take(), (Reports{"click 5"}));
}

TEST_F(ReportListTest, ClickOnNoRowReportsMinusOneAfterTheRowThatLostTheSelection) {
    Click(4);
    Take();
    const QPoint belowLastRow(RowCentre(9).x(),
                              list.visualRect(list.model()->index(9, 1)).bottom() + 20);
    ASSERT_LT(belowLastRow.y(), list.viewport()->height());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, belowLastRow);
    EXPECT_EQ(Take(), (Reports{"item 4*", "click -1"}));
    EXPECT_TRUE(list.selectionModel()->selectedRows().isEmpty());
}

TEST_F(ReportListTest, KeyMovesReportTheRowLosingTheSelectionFirst) {
    Click(3);
    Take();
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Reports expected;
    };
    const Step steps[] = {
        {Qt::Key_Down, {}, {"item 3", "item 4*"}},
        {Qt::Key_Up, {}, {"item 4", "item 3*"}},
        {Qt::Key_Home, {}, {"item 3", "item 0*"}},
        {Qt::Key_Up, {}, {}}, // already at the top
        {Qt::Key_End, {}, {"item 0", "item 9*"}},
        {Qt::Key_Up, Qt::ShiftModifier, {"item 9", "item 8*"}},   // row 9 keeps its selection
        {Qt::Key_Up, Qt::ControlModifier, {"item 8", "item 7*"}}, // focus only
        {Qt::Key_Down, {}, {"item 9", "item 7", "item 8*"}},
        {Qt::Key_Right, {}, {}},              // another column of the same row
        {Qt::Key_A, Qt::ControlModifier, {}}, // no select-all in a list
    };
    for (const Step& step : steps) {
        QTest::keyClick(&list, step.key, step.modifiers);
        EXPECT_EQ(Take(), step.expected) << "key " << step.key;
    }
}

TEST_F(ReportListTest, ShiftClickReportsEveryRowOfTheRangeWithTheClickedRowLast) {
    Click(2);
    Take();
    Click(5, Qt::ShiftModifier);
    EXPECT_EQ(Take(), (Reports{"item 2", "item 3", "item 4", "item 5*", "click 5"}));
    Click(0, Qt::ShiftModifier); // the anchor stays at 2
    EXPECT_EQ(Take(), (Reports{"item 3", "item 4", "item 5", "item 1", "item 0*", "click 0"}));
    Click(7);
    EXPECT_EQ(Take(), (Reports{"item 0", "item 1", "item 2", "item 7*", "click 7"}));
}

TEST_F(ReportListTest, ControlClickTogglesOneRow) {
    Click(2);
    Take();
    Click(6, Qt::ControlModifier);
    EXPECT_EQ(Take(), (Reports{"item 2", "item 6*", "click 6"}));
    Click(2, Qt::ControlModifier);
    EXPECT_EQ(Take(), (Reports{"item 6", "item 2*", "click 2"}));
    EXPECT_EQ(list.selectionModel()->selectedRows().size(), 1);
}

// The current row follows a drag; the rows it crosses are reported once, when the button is
// released, and only the row where it ends holds the focus.
TEST_F(ReportListTest, DragAcrossRowsIsReportedOnceAtTheReleaseButIsNoClick) {
    Click(0);
    Take();
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, RowCentre(2));
    QTest::mouseMove(list.viewport(), RowCentre(3));
    QTest::mouseMove(list.viewport(), RowCentre(5));
    EXPECT_EQ(Take(), Reports{});
    EXPECT_EQ(list.currentIndex().row(), 5);
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, RowCentre(5));
    EXPECT_EQ(Take(), (Reports{"item 0", "item 2", "item 3", "item 4", "item 5*"}));
    Click(5); // a press and release close their batch as before
    EXPECT_EQ(Take(), (Reports{"item 2", "item 3", "item 4", "click 5"}));
}

TEST_F(ReportListTest, FillingAndRefillingReportNothing) {
    Click(3);
    Take();
    Fill(20, 2);
    list.Cells().SetCellText(1, 1, u"changed");
    QCoreApplication::processEvents();
    EXPECT_EQ(Take(), Reports{});
    EXPECT_EQ(list.GetItemText(1, 1), "changed");
}

TEST_F(ReportListTest, StyleOfTheList) {
    EXPECT_TRUE(list.showGrid());
    EXPECT_EQ(list.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(list.selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_FALSE(list.horizontalHeader()->isVisible());
    EXPECT_FALSE(list.verticalHeader()->isVisible());
    for (int column = 0; column < 3; ++column) {
        EXPECT_EQ(list.columnWidth(column), 150);
    }
    EXPECT_GE(list.rowHeight(0), QFontMetrics(list.font()).height());
}

// A hidden list keeps no row layout, whose header holds bytes for every row, so that fifty hidden
// sheets of a million rows cost nothing: shown again, it has its rows, their style, its
// selection, and its current row in view.
TEST_F(ReportListTest, AHiddenListLaysOutNoRowsAndShownAgainScrollsToItsRow) {
    list.Cells().BeginFill(1'000'000, 2);
    list.Cells().SetCellText(999'999, 0, u"last");
    list.Cells().EndFill();
    const int rowHeight = list.rowHeight(0);
    const QModelIndex last = list.model()->index(999'999, 0);
    list.selectionModel()->setCurrentIndex(last, QItemSelectionModel::ClearAndSelect |
                                                     QItemSelectionModel::Rows);
    for (int round = 0; round < 2; ++round) {
        list.hide();
        EXPECT_EQ(list.verticalHeader()->count(), 0);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        EXPECT_EQ(list.verticalHeader()->count(), 1'000'000);
        EXPECT_EQ(list.rowHeight(999'999), rowHeight);
        EXPECT_FALSE(list.verticalHeader()->isVisible());
        EXPECT_EQ(list.currentIndex(), last);
        EXPECT_TRUE(list.selectionModel()->isRowSelected(999'999));
        EXPECT_TRUE(list.viewport()->rect().contains(list.visualRect(last).center()));
        EXPECT_EQ(list.indexAt(list.visualRect(last).center()), last);
    }
}

// The width a list gains goes to the prompt column alone, and stays there when the list is
// filled anew; a gain back to none gives the column its own width again.
TEST_F(ReportListTest, ThePromptColumnTakesTheGainedWidthAcrossFills) {
    struct Step {
        int gain;
        bool refill;
    };
    const Step steps[] = {{200, false}, {200, true}, {35, false}, {0, true}};
    for (const Step& step : steps) {
        list.SetPromptColumnGain(step.gain);
        if (step.refill) {
            Fill(10, 4);
        }
        EXPECT_EQ(list.columnWidth(0), 150 + step.gain) << step.gain;
        for (int column = 1; column < list.model()->columnCount(); ++column) {
            EXPECT_EQ(list.columnWidth(column), 150) << step.gain << " column " << column;
        }
        EXPECT_FALSE(list.horizontalHeader()->isVisible());
    }
}

// A cell's tooltip holds its whole text as it stands, markup and white space included; an
// empty cell has none.
TEST_F(ReportListTest, EveryCellShowsItsWholeTextInATooltip) {
    const QString longText =
        QString("utt_0001 <b>not bold</b>  &amp; two spaces ") + QString(200, u'长');
    list.Cells().SetCellText(2, 1, longText);
    list.Cells().SetCellText(3, 1, QString(10, u' '));
    const auto tipAt = [this](int row) {
        const QPoint at = RowCentre(row);
        QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(list.viewport(), &help);
        return QToolTip::isVisible()
                   ? QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText()
                   : QString();
    };
    EXPECT_EQ(tipAt(3).toStdString(), ""); // first: a tooltip once shown fades out slowly
    EXPECT_EQ(tipAt(2).toStdString(), longText.toStdString());
    EXPECT_EQ(tipAt(1).toStdString(), "r1c1");
    QToolTip::hideText();
}

} // namespace
