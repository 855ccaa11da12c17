// Damaged and hostile workbooks: each gives a clear outcome, the same from a path and from
// memory, and keeps whatever the file really holds.
#include "tests/support/FixturePath.h"
#include "workbook/reader/CellText.h"
#include "workbook/reader/XlsWorkbook.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Expected {
    std::uint32_t row;
    std::uint32_t column;
    std::u16string text;
};

struct BadCase {
    const char* file;
    bool opens;
    WorkbookError error;
    std::size_t sheets;
    std::vector<Expected> cells; // of the first sheet
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.file;
}

void ExpectOutcome(const XlsWorkbook& workbook, bool opened, const BadCase& c) {
    EXPECT_EQ(opened, c.opens);
    EXPECT_EQ(workbook.Error(), c.error) << WorkbookErrorText(workbook.Error());
    ASSERT_EQ(workbook.SheetCount(), c.sheets);
    for (const Expected& cell : c.cells) {
        EXPECT_EQ(CellText(workbook.SheetAt(0)->CellAt(cell.row, cell.column)), cell.text)
            << "(" << cell.row << ", " << cell.column << ")";
    }
}

class BadInput : public testing::TestWithParam<BadCase> {};

TEST_P(BadInput, GivesItsOutcomeFromPathAndMemory) {
    const BadCase& c = GetParam();
    XlsWorkbook fromPath;
    const bool opened = fromPath.Open(FixturePath(c.file));
    ExpectOutcome(fromPath, opened, c);

    const std::vector<char> bytes = ReadAll(FixturePath(c.file));
    ASSERT_FALSE(bytes.empty());
    XlsWorkbook fromMemory;
    const bool openedFromMemory = fromMemory.OpenMemory(bytes.data(), bytes.size());
    ExpectOutcome(fromMemory, openedFromMemory, c);
}

const std::u16string kEmpty(10, u' ');

INSTANTIATE_TEST_SUITE_P(
    Files, BadInput,
    testing::Values(
        BadCase{"bad-not-compound.xls", false, WorkbookError::NotCompoundFile, 0, {}},
        BadCase{"bad-truncated.xls", false, WorkbookError::BadContainer, 0, {}},
        BadCase{"bad-chain-loop.xls", false, WorkbookError::BadContainer, 0, {}},
        BadCase{"bad-encrypted.xls", false, WorkbookError::Encrypted, 0, {}},
        BadCase{"bad-not-biff8.xls", false, WorkbookError::NotWorkbook, 0, {}},
        BadCase{"bad-no-workbook-stream.xls", true, WorkbookError::None, 0, {}},
        BadCase{"bad-sheet-outside-stream.xls", true, WorkbookError::None, 1, {{0, 0, u"kept"}}},
        BadCase{"bad-sst-claims-more.xls",
                true,
                WorkbookError::None,
                1,
                {{0, 0, u"one"}, {0, 1, u"two"}, {0, 2, kEmpty}}},
        BadCase{
            "bad-huge-dimensions.xls", true, WorkbookError::None, 1, {{65535, 255, u"1.000000"}}},
        BadCase{"bad-sheets-overlap.xls", true, WorkbookError::None, 1, {{0, 0, u"kept"}}},
        BadCase{"bad-record-cut.xls",
                true,
                WorkbookError::None,
                1,
                {{0, 0, u"kept"}, {1, 0, kEmpty}}}));

// Dimensions claiming 2^32 rows and 65535 columns are held to the format's 65536 x 256, and an
// almost empty sheet of that size stores one cell, not one per place.
TEST(BadInput, HugeDimensionsCostNothingPerEmptyCell) {
    XlsWorkbook workbook;
    ASSERT_TRUE(workbook.Open(FixturePath("bad-huge-dimensions.xls")));
    const Sheet& sheet = *workbook.SheetAt(0);
    EXPECT_EQ(sheet.RowCount(), 65536u);
    EXPECT_EQ(sheet.ColumnCount(), 256u);
    EXPECT_EQ(sheet.ValueCount(), 1u);
}

// 4000 empty sheets whose Dimensions claim 65536 x 256 have that size and hold no cell, so
// they cost nothing per claimed row; a sheet's size is its Dimensions record's, whatever its
// cell records reach.
TEST(BadInput, DimensionsGiveTheSizeWhateverTheCellsHold) {
    XlsWorkbook workbook;
    ASSERT_TRUE(workbook.Open(FixturePath("bad-empty-sheets-claim-rows.xls")));
    ASSERT_EQ(workbook.SheetCount(), 4000u);
    EXPECT_EQ(workbook.SheetAt(0)->RowCount(), 65536u);
    EXPECT_EQ(workbook.SheetAt(3999)->ColumnCount(), 256u);
    EXPECT_EQ(workbook.SheetAt(3999)->ValueCount(), 0u);
    const Sheet& blanks = *workbook.SheetAt(1);
    EXPECT_EQ(SheetTitle(blanks), u"Blanks");
    EXPECT_EQ(blanks.RowCount(), 65536u);
    EXPECT_EQ(blanks.ColumnCount(), 256u);
    EXPECT_EQ(CellText(blanks.CellAt(0, 0)), u"kept");
    EXPECT_EQ(CellText(blanks.CellAt(5, 4)), kEmpty);
}

TEST(BadInput, MissingFileDirectoryPipeAndEmptyMemory) {
    XlsWorkbook workbook;
    EXPECT_FALSE(workbook.Open(FixturePath("no-such-workbook.xls")));
    EXPECT_EQ(workbook.Error(), WorkbookError::CannotRead);
    EXPECT_EQ(workbook.Cause(), ENOENT);
    EXPECT_FALSE(workbook.Open(SONIMER_SOURCE_DIR));
    EXPECT_EQ(workbook.Error(), WorkbookError::CannotRead);
    EXPECT_EQ(workbook.Cause(), EISDIR);
    // A named pipe would block a plain open until someone writes to it.
    QTemporaryDir dir;
    const std::string pipe = dir.filePath("pipe.xls").toStdString();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(workbook.Open(pipe));
    EXPECT_EQ(workbook.Error(), WorkbookError::CannotRead);
    EXPECT_FALSE(workbook.OpenMemory(nullptr, 0));
    EXPECT_EQ(workbook.Error(), WorkbookError::NotCompoundFile);
    EXPECT_EQ(workbook.Cause(), 0); // the cause of the last failed open is forgotten
    EXPECT_EQ(workbook.SheetCount(), 0u);
}

// Opening again forgets the previous workbook entirely.
TEST(BadInput, FailedOpenAfterGoodOneLeavesNoSheets) {
    XlsWorkbook workbook;
    ASSERT_TRUE(workbook.Open(FixturePath("built-records.xls")));
    ASSERT_EQ(workbook.SheetCount(), 1u);
    EXPECT_FALSE(workbook.Open(FixturePath("bad-truncated.xls")));
    EXPECT_EQ(workbook.SheetCount(), 0u);
    EXPECT_EQ(workbook.SheetAt(0), nullptr);
}

// A workbook large enough that its allocation table needs DIFAT sectors beyond the header's
// 109 entries, made by the builder at run time rather than committed.
TEST(CompoundFile, ReadsTheAllocationTableThroughDifatSectors) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("difat.xls");
    QProcess builder;
    builder.start("/usr/bin/python3",
                  {QString(SONIMER_SOURCE_DIR) + "/tools/xls-builder.py", "--difat", path});
    ASSERT_TRUE(builder.waitForFinished(120000));
    ASSERT_EQ(builder.exitCode(), 0) << builder.readAllStandardError().toStdString();

    XlsWorkbook workbook;
    ASSERT_TRUE(workbook.Open(path.toStdString())) << WorkbookErrorText(workbook.Error());
    const Sheet& sheet = *workbook.SheetAt(0);
    ASSERT_EQ(sheet.RowCount(), 30000u);
    EXPECT_EQ(CellText(sheet.CellAt(29999, 1)), u"29999");
    EXPECT_EQ(CellText(sheet.CellAt(29999, 0)).substr(0, 10), u"row 29999 ");
}

} // namespace
