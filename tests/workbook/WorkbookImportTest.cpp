// The import on its own: the sheets of a workbook as values, or why it cannot be opened.
#include "workbook/WorkbookImport.h"
#include "tests/support/FixturePath.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "workbook/reader/CellText.h"

#include <map>
#include <utility>

namespace {

using Cells = std::map<std::pair<int, int>, QString>;

Cells CellsOf(const SheetData& sheet) {
    Cells cells;
    // The map would silently keep the first of two cells at one position, so the result of emplace
    // is checked to catch a cell visited twice.
    sheet.sheet->VisitCells([&](std::uint32_t row, std::uint32_t column, const Cell& cell) {
        EXPECT_TRUE(cells
                        .emplace(std::pair(int(row), int(column)),
                                 QString::fromStdU16String(CellText(cell)))
                        .second)
            << "cell " << row << "," << column << " listed twice";
    });
    return cells;
}

TEST(WorkbookImportTest, GivesEverySheetWithItsTextCellsOnlyAndMakesTheTakeFolder) {
    QTemporaryDir root;
    // The take folder is made beside the workbook and named after it without its extension, so the
    // import works on a copy in a scratch folder and leaves the fixtures' folder alone.
    const ImportedWorkbook workbook =
        ImportWorkbook(CopyFixture(root, "libreoffice-prompts.ods", "libreoffice-prompts.ods"));
    ASSERT_TRUE(workbook.Opened());
    EXPECT_EQ(workbook.takeFolder, root.filePath("libreoffice-prompts"));
    EXPECT_TRUE(QFileInfo(workbook.takeFolder).isDir());
    ASSERT_EQ(workbook.sheets.size(), 2u);

    const SheetData& prompts = workbook.sheets[0];
    EXPECT_EQ(prompts.title, "Prompts");
    // The size still covers the gap: rows 3 to 5 count among the 7 although no cell of theirs is
    // visited.
    EXPECT_EQ(prompts.sheet->RowCount(), 7u);
    EXPECT_EQ(prompts.sheet->ColumnCount(), 4u);
    EXPECT_EQ(prompts.takeFolder, workbook.takeFolder);
    const Cells cells = CellsOf(prompts);
    // `at` throws for a position that was not visited, so a missing cell fails the test too.
    EXPECT_EQ(cells.at({0, 0}), "你好，世界");
    EXPECT_EQ(cells.at({1, 0}), "Line one\nline two");
    EXPECT_EQ(cells.at({6, 0}), "after the gap");
    // The empty cells of a row and the empty rows are not listed.
    EXPECT_EQ(cells.count({2, 2}), 0u);
    // Row 4 lies in the middle of the gap.
    for (int column = 0; column < 4; ++column) {
        EXPECT_EQ(cells.count({4, column}), 0u);
    }

    EXPECT_EQ(workbook.sheets[1].title, "第二页");
    // Sheets have no folders of their own: both point to the workbook's one.
    EXPECT_EQ(workbook.sheets[1].takeFolder, workbook.takeFolder);
}

struct FailureCase {
    const char* fixture; // copied into the scratch folder; null for a file that is not there
    WorkbookError error;
    // A piece of the message is enough, so the rest of its wording may change.
    const char* reasonPart;
};

class WorkbookImportFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(WorkbookImportFailureTest, GivesTheReasonAndNoSheetsOrTakeFolder) {
    QTemporaryDir root;
    // With a null fixture nothing is created, and the path names a file that does not exist.
    const QString path = GetParam().fixture != nullptr
                             ? CopyFixture(root, GetParam().fixture, GetParam().fixture)
                             : root.filePath("missing.xls");
    const ImportedWorkbook workbook = ImportWorkbook(path);
    EXPECT_FALSE(workbook.Opened());
    EXPECT_EQ(workbook.error, GetParam().error);
    EXPECT_TRUE(workbook.FailureReason().contains(GetParam().reasonPart))
        << workbook.FailureReason().toStdString();
    EXPECT_TRUE(workbook.sheets.empty());
    EXPECT_TRUE(workbook.takeFolder.isEmpty());
    // The copy is taken away first, so whatever is left in the folder was made by the import. For
    // the missing file the removal fails, which does not matter here.
    QFileInfo(path).dir().remove(QFileInfo(path).fileName());
    EXPECT_TRUE(QDir(root.path()).isEmpty()) << "something was made beside the file";
}

// The three stand for different stages: the file cannot be read, its container is not recognised,
// and its content is locked by a password.
INSTANTIATE_TEST_SUITE_P(
    Files, WorkbookImportFailureTest,
    ::testing::Values(FailureCase{nullptr, WorkbookError::CannotRead, "No such file or directory"},
                      FailureCase{"bad-not-compound.xls", WorkbookError::NotCompoundFile,
                                  "not an Excel 97-2003"},
                      FailureCase{"bad-encrypted.xls", WorkbookError::Encrypted, "password"}));

} // namespace
