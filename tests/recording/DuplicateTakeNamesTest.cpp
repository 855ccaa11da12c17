#include "recording/DuplicateTakeNames.h"
#include "recording/CReportList.h"
#include "recording/RecordingControl.h"
#include "recording/TakeNameUnits.h"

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
    const TakeNameIndex names[2] = {IndexTakeNames(lists[0].Cells().SharedSheet(), {}),
                                    IndexTakeNames(lists[1].Cells().SharedSheet(), {})};
    const std::vector<DuplicateTakeName> duplicates =
        FindDuplicateTakeNames({{"a", &names[0]}, {"b", &names[1]}}, 1);
    ASSERT_EQ(duplicates.size(), 1u);
    EXPECT_EQ(duplicates[0].name, "utt_0001");
    EXPECT_EQ(duplicates[0].uses[1].title, "b");
    EXPECT_EQ(duplicates[0].uses[1].row, 2);
}

// The stored texts are compared as characters: an 8-bit and a UTF-16 text of the same name
// are one name; a text that differs in one character is another.
TEST(DuplicateTakeNamesTest, NamesAreTheSameCharactersWhateverTheirStoredUnits) {
    const std::u16string wide = u"caf\u00e9";
    const std::string narrow = "caf\xe9";
    EXPECT_EQ(TakeNameUnits(std::u16string_view(wide)), TakeNameUnits(std::string_view(narrow)));
    EXPECT_EQ(TakeNameUnits(std::u16string_view(wide)).Hash(),
              TakeNameUnits(std::string_view(narrow)).Hash());
    EXPECT_FALSE(TakeNameUnits(std::u16string_view(u"cafe")) ==
                 TakeNameUnits(std::string_view(narrow)));

    CReportList list;
    list.Cells().BeginFill(4, 2);
    list.Cells().SetCellText(0, 1, u"7");
    list.Cells().SetCellText(1, 1, u"7");
    list.Cells().SetCellText(2, 1, u"x");
    list.Cells().SetCellText(3, 1, u"7 ");
    list.Cells().EndFill();
    const TakeNameIndex names = IndexTakeNames(list.Cells().SharedSheet(), {});
    const std::vector<DuplicateTakeName> duplicates = FindDuplicateTakeNames({{"s", &names}}, 0);
    ASSERT_EQ(duplicates.size(), 1u);
    EXPECT_EQ(duplicates[0].name, "7");
    ASSERT_EQ(duplicates[0].uses.size(), 2u);
    EXPECT_EQ(duplicates[0].uses[1].row, 2);
    EXPECT_EQ(names.FirstOf(u"7"), 0);
    EXPECT_EQ(names.next[0], 1);
    EXPECT_EQ(names.FirstOf(u"7 "), 3);
    EXPECT_EQ(names.FirstOf(u"8"), -1);
}

// The check of the stored units says what the check of the shown text says.
TEST(DuplicateTakeNamesTest, StoredUnitsNameATakeExactlyWhenTheirTextDoes) {
    const std::u16string texts[] = {u"utt_1",   u"          ", u"",
                                    u"a/b",     u"a\\b",       u"c:d",
                                    u"...",     u"..a",        std::u16string(u"a\0b", 3),
                                    u"\xd800x", u"x\xdc00",    u"\U0001F600",
                                    u"\u00a0",  u"名字"};
    for (const std::u16string& text : texts) {
        const QString shown = QString::fromStdU16String(text);
        EXPECT_EQ(IsTakeName(TakeNameUnits(std::u16string_view(text))), IsTakeName(shown))
            << shown.toStdString();
    }
}

} // namespace
