// Workbooks written by real spreadsheet programs (and by our builder for records they never
// write): each cell's text against what the fixture script told the writer to write.
#include "tests/support/FixturePath.h"
#include "workbook/reader/CellText.h"
#include "workbook/reader/WorkbookFile.h"
#include "workbook/reader/XlsWorkbook.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>
#include <vector>

namespace {

// The length is passed explicitly, so the text is converted to its full size instead of up to the
// first zero unit. Working in UTF-8 lets the expected texts be plain string literals and keeps
// failure messages readable.
std::string Utf8(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toStdString();
}

// CellText shows a cell without a value as ten spaces, while a text cell of length zero gives "".
// In built-records.xls, (4, 0) is the zero-length text and (4, 2) the empty cell, so swapping the
// two expectations would hide a real difference.
const std::string kEmpty(10, ' ');

// Positions are zero-based, and sheet counts worksheets only: index 2 of writeexcel-sheets.xls is
// "Data", whatever chart sheets the file also holds.
struct CellCase {
    const char* file;
    std::size_t sheet;
    std::uint32_t row;
    std::uint32_t column;
    // UTF-8, in the form CellText shows. It also tells number kinds apart: an integer cell gives
    // "42", a real one "42.000000" with six decimals.
    std::string text;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CellCase. Without it a failed case would be named by a dump of the struct's bytes.
void PrintTo(const CellCase& c, std::ostream* os) {
    *os << c.file << " sheet " << c.sheet << " (" << c.row << ", " << c.column << ")";
}

class FixtureCell : public testing::TestWithParam<CellCase> {};

// Each case opens its workbook afresh, so no case depends on what another one read.
TEST_P(FixtureCell, ShowsWhatTheWriterWrote) {
    const CellCase& c = GetParam();
    XlsWorkbook workbook;
    ASSERT_TRUE(workbook.Open(FixturePath(c.file))) << WorkbookErrorText(workbook.Error());
    const Sheet* sheet = workbook.SheetAt(c.sheet);
    ASSERT_NE(sheet, nullptr);
    // The place must lie inside the sheet before its text is compared. CellAt gives an empty cell
    // for a place outside, so without these two checks a kEmpty case would pass even if the sheet
    // were read too small.
    ASSERT_LT(c.row, sheet->RowCount());
    ASSERT_LT(c.column, sheet->ColumnCount());
    EXPECT_EQ(Utf8(CellText(sheet->CellAt(c.row, c.column))), c.text);
}

// 1000 times ten digits plus "END" makes 10003 characters, more than the 8224 bytes one BIFF8
// record body holds, so the string has to be continued. The ending shows that the last piece
// arrived, and the digits that nothing was lost or doubled at a join.
const std::string kLong = [] {
    std::string text;
    for (int i = 0; i < 1000; ++i) {
        text += "0123456789";
    }
    return text + "END";
}();

// 536870912 is 2^29, one more than the largest signed 30-bit integer an RK value holds, so it
// shows as a real, unlike 42. Hundredths become reals too: 1234 / 100 gives "12.340000". Booleans
// show as "1" and "0". On the sparse sheet, (65535, 254) is the neighbour of the last cell, so a
// value placed one column off would be noticed.
INSTANTIATE_TEST_SUITE_P(
    Xlwt, FixtureCell,
    testing::Values(
        // Integer RK, hundredths RK, Number for what RK cannot hold, Booleans, empty string.
        CellCase{"xlwt-numbers-grid.xls", 0, 0, 0, "42"},
        CellCase{"xlwt-numbers-grid.xls", 0, 0, 1, "-12"},
        CellCase{"xlwt-numbers-grid.xls", 0, 0, 2, "12.340000"},
        CellCase{"xlwt-numbers-grid.xls", 0, 0, 3, "-0.050000"},
        CellCase{"xlwt-numbers-grid.xls", 0, 0, 4, "0.333333"},
        CellCase{"xlwt-numbers-grid.xls", 0, 0, 5, "10000000000.000000"},
        CellCase{"xlwt-numbers-grid.xls", 0, 0, 6, "536870912.000000"},
        CellCase{"xlwt-numbers-grid.xls", 0, 0, 7, "1"},
        CellCase{"xlwt-numbers-grid.xls", 0, 0, 8, "0"},
        CellCase{"xlwt-numbers-grid.xls", 0, 0, 9, kEmpty},
        CellCase{"xlwt-numbers-grid.xls", 0, 1, 0, "caf\u00e9"},
        CellCase{"xlwt-numbers-grid.xls", 0, 1, 1, "\u63d0\u793a\u8bcd"},
        CellCase{"xlwt-numbers-grid.xls", 0, 1, 2, "tab\there"},
        // A sparse sheet of 65536 rows by 256 columns.
        CellCase{"xlwt-numbers-grid.xls", 1, 0, 0, "top left"},
        CellCase{"xlwt-numbers-grid.xls", 1, 100, 100, "7"},
        CellCase{"xlwt-numbers-grid.xls", 1, 65535, 255, "bottom right"},
        CellCase{"xlwt-numbers-grid.xls", 1, 65535, 254, kEmpty}));

// The record decides a number's kind, not its value: 42 in a Number record stays "42.000000",
// where the RK integer of the xlwt file gives "42". The zero-length shared string gives "", not
// the ten spaces of an empty cell.
INSTANTIATE_TEST_SUITE_P(WriteExcel, FixtureCell,
                         testing::Values(
                             // Whole numbers as Number records, a zero-length shared string, a
                             // shared string across CONTINUE records, a formula's cached value; a
                             // chart sheet and an embedded chart that must not disturb the sheets.
                             CellCase{"writeexcel-sheets.xls", 0, 0, 0, "42.000000"},
                             CellCase{"writeexcel-sheets.xls", 0, 0, 1, ""},
                             CellCase{"writeexcel-sheets.xls", 0, 0, 2, kLong},
                             CellCase{"writeexcel-sheets.xls", 0, 1, 0, "Gr\u00fc\u00dfe"},
                             CellCase{"writeexcel-sheets.xls", 0, 1, 1, "\u63d0\u793a"},
                             CellCase{"writeexcel-sheets.xls", 0, 2, 0, "43.000000"},
                             CellCase{"writeexcel-sheets.xls", 0, 3, 0, "1.500000"},
                             CellCase{"writeexcel-sheets.xls", 1, 0, 1, "take-01"},
                             CellCase{"writeexcel-sheets.xls", 2, 2, 0, "3.000000"}));

// The second sheet has text at (0, 255) and (65535, 0), the last column and the last row the
// format allows. In the run of RK values, column 5 is also the last column of its sheet, so a run
// cut short would lose it. An error result such as =1/0 reads as an empty cell.
INSTANTIATE_TEST_SUITE_P(
    LibreOffice, FixtureCell,
    testing::Values(CellCase{"libreoffice-types.xls", 0, 0, 0, "42"},
                    CellCase{"libreoffice-types.xls", 0, 0, 1, "-12"},
                    CellCase{"libreoffice-types.xls", 0, 0, 2, "3.500000"},
                    CellCase{"libreoffice-types.xls", 0, 0, 3, "0.100000"},
                    CellCase{"libreoffice-types.xls", 0, 0, 4, "10000000000.000000"},
                    CellCase{"libreoffice-types.xls", 0, 1, 0, "1"},
                    CellCase{"libreoffice-types.xls", 0, 1, 1, "0"},
                    CellCase{"libreoffice-types.xls", 0, 1, 2, kEmpty}, // =1/0
                    CellCase{"libreoffice-types.xls", 0, 1, 3, "3.000000"},
                    CellCase{"libreoffice-types.xls", 0, 1, 4, "1"},
                    CellCase{"libreoffice-types.xls", 0, 1, 5, ""},
                    CellCase{"libreoffice-types.xls", 0, 2, 0, "caf\u00e9"},
                    CellCase{"libreoffice-types.xls", 0, 2, 1, "\u63d0\u793a"},
                    CellCase{"libreoffice-types.xls", 0, 2, 2, kEmpty},
                    CellCase{"libreoffice-types.xls", 0, 2, 3, "1"}, // a run of RK values
                    CellCase{"libreoffice-types.xls", 0, 2, 5, "3"},
                    CellCase{"libreoffice-types.xls", 1, 0, 0, "first"},
                    CellCase{"libreoffice-types.xls", 1, 0, 255, "last column"},
                    CellCase{"libreoffice-types.xls", 1, 65535, 0, "last row"},
                    CellCase{"libreoffice-types.xls", 2, 0, 1, "take-01"}));

// A formula whose result is the empty string is still text and gives "", while one that ends in an
// error gives the ten spaces of an empty cell. Columns 3 and 4 of the first row hold the two side
// by side.
INSTANTIATE_TEST_SUITE_P(
    Gnumeric, FixtureCell,
    testing::Values(
        // Formula results: strings from the String record, Booleans, an empty string, an error.
        CellCase{"gnumeric-formulas.xls", 0, 0, 0, "abcd"},
        CellCase{"gnumeric-formulas.xls", 0, 0, 1, "3.000000"},
        CellCase{"gnumeric-formulas.xls", 0, 0, 2, "1"},
        CellCase{"gnumeric-formulas.xls", 0, 0, 3, ""},
        CellCase{"gnumeric-formulas.xls", 0, 0, 4, kEmpty},
        CellCase{"gnumeric-formulas.xls", 0, 0, 5, "0"},
        CellCase{"gnumeric-formulas.xls", 0, 0, 6, "prompt-take-01"},
        CellCase{"gnumeric-formulas.xls", 0, 1, 2, "42"},
        CellCase{"gnumeric-formulas.xls", 0, 1, 3, "2.250000"},
        CellCase{"gnumeric-formulas.xls", 0, 1, 4, "1"},
        CellCase{"gnumeric-formulas.xls", 0, 1, 5, "\u63d0\u793a"}));

// The text at (4, 1) starts with thirty 8-bit digits and goes on in UTF-16, so its last three
// characters show whether the change of width was followed. Tab, backslash, newline and carriage
// return at (7, 3) must come through unescaped. For the embedded chart the place (0, 0) is checked
// to be empty as well, so that a value wrongly stored there would show.
INSTANTIATE_TEST_SUITE_P(
    Builder, FixtureCell,
    testing::Values(
        // Label and RString records give their text; formulas their cached result.
        CellCase{"built-records.xls", 0, 0, 0, "Label caf\u00e9"},
        CellCase{"built-records.xls", 0, 0, 1, "Label \u63d0\u793a"},
        CellCase{"built-records.xls", 0, 0, 2, "Rich text"},
        CellCase{"built-records.xls", 0, 0, 3, "take-01"},
        CellCase{"built-records.xls", 0, 1, 0, "1.500000"},
        CellCase{"built-records.xls", 0, 1, 1, "0.125000"},
        CellCase{"built-records.xls", 0, 1, 2, "12.340000"},
        CellCase{"built-records.xls", 0, 1, 3, "-12"},
        CellCase{"built-records.xls", 0, 2, 0, "2.500000"},
        CellCase{"built-records.xls", 0, 2, 1, "from formula"},
        CellCase{"built-records.xls", 0, 2, 2, "1"}, CellCase{"built-records.xls", 0, 2, 3, ""},
        CellCase{"built-records.xls", 0, 3, 0, kEmpty}, CellCase{"built-records.xls", 0, 3, 1, "0"},
        CellCase{"built-records.xls", 0, 3, 2, "1"}, CellCase{"built-records.xls", 0, 3, 3, kEmpty},
        CellCase{"built-records.xls", 0, 4, 0, ""},
        CellCase{"built-records.xls", 0, 4, 1, "012345678901234567890123456789\u00e9\u63d0\u793a"},
        CellCase{"built-records.xls", 0, 4, 2, kEmpty},
        CellCase{"built-records.xls", 0, 5, 0, "42.000000"},
        CellCase{"built-records.xls", 0, 7, 3, "a\tb\\c\nd\re"},
        CellCase{"built-sector4096.xls", 0, 0, 0, "four kilobyte sectors"},
        CellCase{"built-ministream-offset.xls", 0, 0, 0, "in the mini stream"},
        CellCase{"built-embedded-chart.xls", 0, 0, 0, kEmpty},
        CellCase{"built-embedded-chart.xls", 0, 1, 1, "3.000000"}));

// Rows and columns are the size the sheet declares, not the number of cells it stores.
struct SheetShape {
    std::string title;
    std::uint32_t rows;
    std::uint32_t columns;
    bool wideName;
};

struct SheetsCase {
    const char* file;
    // The complete list in order. Its length is compared too, so a chart sheet taken for a
    // worksheet fails the case.
    std::vector<SheetShape> sheets;
};

void PrintTo(const SheetsCase& c, std::ostream* os) {
    *os << c.file;
}

class FixtureSheets : public testing::TestWithParam<SheetsCase> {};

// Worksheets in stream order with their names and Dimensions; chart sheets are not sheets.
TEST_P(FixtureSheets, ListsTheWorksheets) {
    const SheetsCase& c = GetParam();
    XlsWorkbook workbook;
    ASSERT_TRUE(workbook.Open(FixturePath(c.file))) << WorkbookErrorText(workbook.Error());
    // Has to stop the test on a mismatch, because the loop pairs sheets with expectations by
    // index.
    ASSERT_EQ(workbook.SheetCount(), c.sheets.size());
    for (std::size_t i = 0; i < c.sheets.size(); ++i) {
        const Sheet* sheet = workbook.SheetAt(i);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(Utf8(SheetTitle(*sheet)), c.sheets[i].title);
        EXPECT_EQ(sheet->RowCount(), c.sheets[i].rows) << c.sheets[i].title;
        EXPECT_EQ(sheet->ColumnCount(), c.sheets[i].columns) << c.sheets[i].title;
        // Together with the next check this pins that exactly one of the two names is set: the
        // wide one when wideName is true, otherwise the narrow one.
        EXPECT_EQ(sheet->WideName() != nullptr, c.sheets[i].wideName) << c.sheets[i].title;
        EXPECT_EQ(sheet->NarrowName() == nullptr, c.sheets[i].wideName) << c.sheets[i].title;
    }
    // One index past the last sheet gives null.
    EXPECT_EQ(workbook.SheetAt(c.sheets.size()), nullptr);
}

// "First" has no rows or columns and still counts as a sheet. "Grid" has the full 65536 x 256
// although only three of its cells are stored.
INSTANTIATE_TEST_SUITE_P(
    Writers, FixtureSheets,
    testing::Values(SheetsCase{"writeexcel-sheets.xls",
                               {{"\u00dcbersicht", 5, 3, true},
                                {"\u63d0\u793a\u8bcd", 1, 2, true},
                                {"Data", 3, 1, false}}},
                    SheetsCase{"libreoffice-types.xls",
                               {{"Types", 3, 6, false},
                                {"Gr\u00f6\u00dfe", 65536, 256, false},
                                {"\u63d0\u793a", 1, 2, true}}},
                    SheetsCase{"xlwt-numbers-grid.xls",
                               {{"Numbers", 2, 10, false}, {"Grid", 65536, 256, false}}},
                    SheetsCase{"built-chart-sheet.xls",
                               {{"First", 0, 0, false}, {"Caf\u00e9", 1, 1, false}}},
                    SheetsCase{"built-embedded-chart.xls", {{"Sheet", 2, 2, false}}}));

// Text cells keep the form the file stores: 8-bit or UTF-16, a string continued in UTF-16
// after an 8-bit start becoming UTF-16 as a whole.
TEST(Cell, KeepsNarrowAndWideText) {
    XlsWorkbook workbook;
    ASSERT_TRUE(workbook.Open(FixturePath("built-records.xls")));
    const Sheet& sheet = *workbook.SheetAt(0);
    const Cell& narrow = sheet.CellAt(0, 0);
    // The kind is settled first, since the next line reads the cell as narrow text.
    ASSERT_EQ(narrow.Kind(), CellKind::NarrowText);
    // The stored bytes are compared without conversion: the accented letter is the single byte E9,
    // not the two bytes UTF-8 would need.
    EXPECT_STREQ(narrow.AsNarrowText(), "Label caf\xe9");
    EXPECT_EQ(sheet.CellAt(0, 1).Kind(), CellKind::WideText);
    EXPECT_EQ(sheet.CellAt(4, 1).Kind(), CellKind::WideText);
    // This text has length zero, yet its kind is text and not Empty, which is why it shows as ""
    // and not as ten spaces.
    EXPECT_EQ(sheet.CellAt(4, 0).Kind(), CellKind::NarrowText);
    EXPECT_EQ(sheet.CellAt(1, 3).AsInteger(), -12);
    // The value is 42, a whole number, but the cell stays a real because it is not converted to an
    // integer.
    EXPECT_EQ(sheet.CellAt(5, 0).Kind(), CellKind::Real);
}

// The sparse 65536 x 256 sheet holds only its three cells, in row and column order, and the
// visit agrees with CellAt.
TEST(Sheet, VisitsOnlyStoredCellsInOrder) {
    XlsWorkbook workbook;
    ASSERT_TRUE(workbook.Open(FixturePath("xlwt-numbers-grid.xls")));
    const Sheet& grid = *workbook.SheetAt(1);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> places;
    grid.VisitCells([&](std::uint32_t row, std::uint32_t column, const Cell& cell) {
        places.emplace_back(row, column);
        EXPECT_EQ(CellText(cell), CellText(grid.CellAt(row, column)));
    });
    // Comparing the whole list checks order and completeness at once: a skipped cell, a repeated
    // one or a visit to one of the millions of empty places would all change it.
    EXPECT_EQ(places, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                          {0, 0}, {100, 100}, {65535, 255}}));
    // Both the row and the column lie outside the sheet, and the answer is an empty cell rather
    // than a failure.
    EXPECT_EQ(grid.CellAt(70000, 300).Kind(), CellKind::Empty);
}

// A visit of the first columns only leaves out the others, whether the sheet keeps its cells
// placed (an .xls) or as a text file's fields.
TEST(Sheet, VisitsTheFirstColumnsOnlyWhenAsked) {
    using Places = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    // Collects the places in the order they are visited. The second argument of VisitCells is a
    // number of columns, not the index of the last one.
    const auto visit = [](const Sheet& sheet, std::uint32_t columns) {
        Places places;
        sheet.VisitCells([&](std::uint32_t row, std::uint32_t column,
                             const Cell&) { places.emplace_back(row, column); },
                         columns);
        return places;
    };
    XlsWorkbook workbook;
    ASSERT_TRUE(workbook.Open(FixturePath("xlwt-numbers-grid.xls")));
    // 101 columns are 0 to 100, so the cell at column 100 is just inside and the one at column 255
    // is left out.
    EXPECT_EQ(visit(*workbook.SheetAt(1), 101), (Places{{0, 0}, {100, 100}}));
    const std::string text = "a,b,c\n,,d\ne,f\n";
    const auto list = OpenWorkbookMemory(text.data(), text.size(), "list.csv");
    // Two columns drop "c" and "d". Row 1 then has nothing to visit, as its first two fields are
    // empty, and row 2 follows row 0 directly.
    EXPECT_EQ(visit(*list->SheetAt(0), 2), (Places{{0, 0}, {0, 1}, {2, 0}, {2, 1}}));
    // All three columns give a to f, six places. Neither the two empty fields of row 1 nor the
    // third field that row 2 lacks is visited.
    EXPECT_EQ(visit(*list->SheetAt(0), 3).size(), 6u);
}

} // namespace
