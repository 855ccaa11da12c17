#include "recording/HeaderRow.h"
#include "tests/support/OpenAndWait.h"

#include "recording/CPromptListCtrl.h"
#include "recording/CReportList.h"
#include "tests/support/CompleteTake.h"
#include "tests/support/EarlierTake.h"
#include "tests/support/FixturePath.h"
#include "tests/support/HeaderRowWorkbook.h"
#include "tests/support/ListInput.h"
#include "tests/support/SoundDialogTest.h"
#include "ui/CReviewPanel.h"
#include "ui/CTakeLine.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

const QString kHeaderRowReason = "此行是标题行";
const QString kOffer = "第一行像是标题行：右键点击空白处，选 The first row is a header";

TEST(HeaderRowLookTest, AFirstRowLooksLikeAHeaderWhenItsNameStandsApartFromTheShapeOfThoseBelow) {
    const struct {
        QStringList names; // the name column, from row 0
        bool looks;
    } cases[] = {
        {{"编号", "1", "2", "3"}, true},
        {{"id", "utt_0001", "utt_0002", "utt_0010"}, true},
        {{"id", "utt_1", "          ", "utt_2", "a/b"}, true}, // rows without a take name
        {{"take00", "take01", "take02"}, false},               // one shape throughout
        {{"id", "utt_0001"}, false},                           // one name below is no pattern
        {{"id", "a01", "b02", "a03"}, false},
        {{"id", "hello", "world"}, false}, // no digits: nothing marks a pattern
        {{"          ", "1", "2"}, false},
        {{"名/号", "1", "名/号", "2"}, false}, // its name is used again below
        {{"编号", "1", "编号", "2"}, false},   // and so is a header that is a take name
        {{"id1", "utt_1", "utt_2", "utt_3"}, true},
        {{"utt_", "utt_1", "utt_2"}, true},
    };
    for (const auto& c : cases) {
        CReportList list;
        list.Cells().BeginFill(int(c.names.size()), 2);
        for (int row = 0; row < c.names.size(); ++row) {
            list.Cells().SetCellText(row, 1, c.names[row]);
        }
        list.Cells().EndFill();
        EXPECT_EQ(LooksLikeHeaderRow(IndexTakeNames(list.Cells().SharedSheet(), {}), {}), c.looks)
            << c.names.join(", ").toStdString();
    }
    CReportList oneColumn;
    oneColumn.Cells().BeginFill(3, 1);
    oneColumn.Cells().EndFill();
    EXPECT_FALSE(LooksLikeHeaderRow(IndexTakeNames(oneColumn.Cells().SharedSheet(), {}), {}));
}

// The main dialog with a text list whose first row is 文本 / 编号 above utt_0001 to utt_0003,
// opened from a folder of its own, the take of utt_0002 in its take folder.
class HeaderRowTest : public SoundDialogTest {
protected:
    void SetUp() override {
        SoundDialogTest::SetUp();
        workbook = WriteHeaderRowWorkbook(root, "prompts.csv");
        ASSERT_TRUE(QDir().mkdir(Takes()));
        WriteFile(Take("utt_0002"), EarlierTake('a'));
    }

    QString Takes() const { return root.filePath("prompts"); }
    QString Take(const QString& name) const { return Takes() + u'/' + name + ".wav"; }
    QString TakeLine() const { return dialog->TakeLine().Head(); }
    QString Status() const { return TextOf(CRecordDlg::IDC_STATUS); }
    QString Progress() const { return dialog->m_pReview->Progress()->text(); }
    void ToggleHeaderRow() const { dialog->OnSysCommand(CRecordDlg::IDM_HEADER_ROW); }

    CPromptListCtrl* Open() {
        EXPECT_TRUE(OpenAndWait(*dialog, workbook));
        CPromptListCtrl* list = Session().m_sheets.back().list;
        list->setFocus();
        return list;
    }

    QString workbook;
};

TEST_F(HeaderRowTest, AHeaderRowRecordsNothingCountsTowardNothingAndIsPassedByN) {
    CPromptListCtrl* list = Open();
    EXPECT_EQ(Progress(), "1 / 4");
    Click(list, 0);
    EXPECT_TRUE(TakeLine().startsWith("编号.wav")) << TakeLine().toStdString();
    ToggleHeaderRow();
    EXPECT_EQ(TakeLine(), kHeaderRowReason);
    EXPECT_EQ(Progress(), "1 / 3");
    Press(list, Qt::Key_Return);
    EXPECT_EQ(Status(), "已停止");
    EXPECT_EQ(TakeLine(), kHeaderRowReason);

    // The continuous mode: a move onto the header ends the take and starts none.
    Click(list, 1);
    Press(list, Qt::Key_Return);
    Speak();
    EXPECT_EQ(Status(), "正在录音");
    Press(list, Qt::Key_Up);
    EXPECT_EQ(Session().m_nCurrentRow, 0);
    EXPECT_EQ(Status(), "已停止");
    EXPECT_EQ(TakeLine(), kHeaderRowReason);
    ExpectCompleteTake(Take("utt_0001"));
    EXPECT_FALSE(QFileInfo::exists(Take("编号")));
    EXPECT_EQ(QDir(Takes()).entryList(QDir::Files).size(), 2) << "utt_0001.wav, utt_0002.wav";

    // Drawn as a header on a grey ground, and as a row to do again once it is none.
    list->resize(400, 300);
    Click(list, 1);
    const auto groundAt = [&](int row) {
        const QRect cell = list->visualRect(list->model()->index(row, 1));
        return list->viewport()->grab().toImage().pixelColor(cell.right() - 3, cell.center().y());
    };
    EXPECT_EQ(groundAt(0), QColor(0xe4, 0xe4, 0xe4));
    const QColor toDo = groundAt(3);
    EXPECT_NE(toDo, groundAt(0));
    ToggleHeaderRow();
    EXPECT_EQ(groundAt(0), toDo);
    EXPECT_EQ(Progress(), "2 / 4");
}

TEST_F(HeaderRowTest, NextToDoKeysPassTheHeaderRowBy) {
    CPromptListCtrl* list = Open();
    const struct {
        bool header;
        int from;
        Qt::KeyboardModifiers modifiers;
        int to;
    } moves[] = {
        {false, 1, Qt::ShiftModifier, 0},
        {false, 3, {}, 0},
        {true, 1, Qt::ShiftModifier, 3},
        {true, 3, {}, 1},
    };
    for (const auto& move : moves) {
        if (move.header != list->Marks().HasHeaderRow()) {
            ToggleHeaderRow();
        }
        Click(list, move.from);
        Press(list, Qt::Key_N, move.modifiers);
        EXPECT_EQ(Session().m_nCurrentRow, move.to) << move.header << " from " << move.from;
    }
    EXPECT_EQ(Status(), "已停止");
}

// The offer comes after the import of a workbook whose first row looks like a header, also
// a further import after a click, and only once for that workbook, in any window.
TEST_F(HeaderRowTest, TheOfferComesOnceForAWorkbookWhoseFirstRowLooksLikeAHeader) {
    ASSERT_FALSE(CopyFixture(root, "xlwt-prompts.xls", "day.xls").isEmpty());
    ASSERT_TRUE(OpenAndWait(*dialog, root.filePath("day.xls")));
    EXPECT_EQ(TakeLine(), "请先选择一行");
    Click(Session().m_sheets[0].list, 2);
    Open();
    QCoreApplication::processEvents();
    EXPECT_EQ(TakeLine(), kOffer);
    CPromptListCtrl* list = Open();
    EXPECT_TRUE(TakeLine().startsWith("utt_0002.wav")) << TakeLine().toStdString();
    Click(list, 1);
    EXPECT_TRUE(TakeLine().startsWith("utt_0001.wav")) << TakeLine().toStdString();

    ASSERT_NO_FATAL_FAILURE(ShowDialog());
    Open();
    EXPECT_EQ(TakeLine(), "请先选择一行");
}

} // namespace
