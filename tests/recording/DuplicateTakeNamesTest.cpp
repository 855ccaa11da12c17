#include "recording/DuplicateTakeNames.h"
#include "recording/CReportList.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// A list in which "many" names rows 1 to 12 and "d01" to "d11" name two rows each after them:
// the message stays short enough to read, listing ten names with ten rows each at most.
TEST(DuplicateTakeNamesTest, MessageListsAtMostTenNamesWithTenRowsEach) {
    QStringList names;
    for (int i = 0; i < 12; ++i) {
        names << "many";
    }
    for (int i = 1; i <= 11; ++i) {
        names << QString("d%1").arg(i, 2, 10, QChar('0'));
        names << names.back();
    }
    CReportList list;
    list.Cells().BeginFill(int(names.size()), 2);
    for (int row = 0; row < names.size(); ++row) {
        list.Cells().SetCellText(row, 1, names[row]);
    }
    list.Cells().EndFill();

    const QStringList lines =
        DuplicateTakeNamesMessage(
            FindDuplicateTakeNames({SheetPrompts("cap", list.Cells().SharedSheet(), 0, {})}))
            .split('\n');
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines[1], "\"many\": cap rows 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, …");
    EXPECT_EQ(lines[2], "\"d01\": cap rows 13, 14");
    EXPECT_EQ(lines[10], "\"d09\": cap rows 29, 30");
    EXPECT_EQ(lines[11], "and 2 more.");
}

// The header rows of two sheets share their name, which is no take.
TEST(DuplicateTakeNamesTest, RowsBeforeTheFirstRowOfAListAreLeftOut) {
    CReportList lists[2];
    for (CReportList& list : lists) {
        list.Cells().BeginFill(2, 2);
        list.Cells().SetCellText(0, 1, u"编号");
        list.Cells().SetCellText(1, 1, u"utt_0001");
        list.Cells().EndFill();
    }
    const std::vector<DuplicateTakeName> duplicates =
        FindDuplicateTakeNames({SheetPrompts("a", lists[0].Cells().SharedSheet(), 1, {}),
                                SheetPrompts("b", lists[1].Cells().SharedSheet(), 1, {})});
    ASSERT_EQ(duplicates.size(), 1u);
    EXPECT_EQ(duplicates[0].name, "utt_0001");
    EXPECT_EQ(duplicates[0].uses[1].title, "b");
    EXPECT_EQ(duplicates[0].uses[1].row, 2);
}

} // namespace
