/*
 * Checks two things: how a sheet model stores and returns cell text, and which strings count as
 * take names. Each model test opens a fill with the sheet's size, sets cells, closes the fill and
 * then reads back, so the reads see the finished sheet. Name checks need no model and run from a
 * table of strings and expected answers.
 */
#include "recording/CSheetModel.h"
#include "recording/RecordingControl.h"

#include <QSignalSpy>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Ten spaces, the text an in-range cell gives when nothing was set in it. A cell set to "" stays
// distinct from it and reads back as "".
const QString kTen = "          ";

TEST(SheetModelTest, CellsReadBackAsSetWhateverTheOrder) {
    CSheetModel model;
    model.BeginFill(4, 130);
    const QString longText(0x9000, u'x'); // needs the two-unit length
    struct Cell {
        int row;
        int column;
        QString text;
    };
    // Out of column order, across word boundaries of the row's bits, overwrites and clears.
    const Cell cells[] = {
        {0, 0, "a"},        {0, 129, "last"}, {0, 64, "mid"},    {0, 63, "before mid"},
        {1, 5, longText},   {1, 2, "two"},    {1, 6, "six"},     {0, 64, "mid again"},
        {2, 0, ""},         {2, 1, kTen},     {3, 7, "cleared"}, {3, 7, kTen},
        {1, 2, "two more"}, {0, 0, "é中"},
    };
    for (const Cell& cell : cells) {
        model.SetCellText(cell.row, cell.column, cell.text);
    }
    model.EndFill();
    // Holds the last text set for each cell, plus (0, 1) and (1, 0), which were never set and so
    // must read as ten spaces.
    const Cell expected[] = {
        {0, 0, "é中"},    {0, 1, kTen},       {0, 63, "before mid"}, {0, 64, "mid again"},
        {0, 129, "last"}, {1, 2, "two more"}, {1, 5, longText},      {1, 6, "six"},
        {1, 0, kTen},     {2, 0, ""},         {2, 1, kTen},          {3, 7, kTen},
    };
    for (const Cell& cell : expected) {
        EXPECT_EQ(model.CellText(cell.row, cell.column), cell.text)
            << cell.row << "," << cell.column;
    }
}

TEST(SheetModelTest, OutsideTheSheetIsEmptyAndSettingThereChangesNothing) {
    CSheetModel model;
    model.BeginFill(2, 1);
    model.SetCellText(2, 0, u"below");
    model.SetCellText(0, 1, u"right");
    model.SetCellText(-1, 0, u"above");
    model.EndFill();
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 1);
    // Only the first element spells out the pair type; the braced ones after it take their type
    // from it.
    for (const auto& [row, column] : {std::pair{2, 0}, {0, 1}, {-1, 0}, {0, -1}}) {
        EXPECT_EQ(model.CellText(row, column), "");
    }
    // This cell is inside the sheet but unset, so it gives ten spaces, where the positions outside
    // gave an empty string.
    EXPECT_EQ(model.CellText(1, 0), kTen);
}

TEST(SheetModelTest, FillIsOneResetAndAnEditAfterItTellsTheViews) {
    CSheetModel model;
    // Both spies must exist before BeginFill, or signals sent while filling would go uncounted.
    QSignalSpy resets(&model, &CSheetModel::modelReset);
    QSignalSpy changes(&model, &CSheetModel::dataChanged);
    model.BeginFill(100, 10);
    for (int r = 0; r < 100; ++r) {
        model.SetCellText(r, 3, u"text");
    }
    model.EndFill();
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(changes.size(), 0);
    model.SetCellText(5, 3, u"edited");
    // Asserted, not just expected, because front() on an empty spy is undefined.
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.front().at(0).value<QModelIndex>(), model.index(5, 3));
    EXPECT_EQ(model.data(model.index(5, 3)).toString(), "edited");
}

TEST(TakeNameTest, OnlyNamesOfAFileInTheTakeFolderAreTakeNames) {
    // Together these two halves form one valid surrogate pair; alone or in reverse order they are
    // broken text.
    const QChar high(0xD83D);
    const QChar low(0xDE00);
    const std::pair<QString, bool> cases[] = {
        {"0001", true},
        {"a.b", true},
        {".hidden", true},
        {"..x", true},
        {"名字", true},
        {" a ", true}, // used as it stands, not trimmed
        {QString("a") + high + low, true},
        {"", false},
        {kTen, false}, // an empty cell
        {" ", false},
        {"\t\n\r", false},
        {"\u00A0\u3000", false},
        {QString("a") + high, false},
        {QString(low) + "a", false},
        {QString("a") + low + high, false},
        {".", false},
        {"..", false},
        {"....", false},
        {"a/b", false},
        {"a\\b", false},
        {"c:", false},
        {"/abs", false},
        {QString("a") + QChar(0) + "b", false},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(IsTakeName(name), expected) << name.toStdString();
    }
}

// The largest sheet a workbook may claim, with a single cell in its far corner (what a hostile
// .xlsx needs one cell for), costs a little per row, not a bit per cell of the grid.
TEST(SheetModel, AHugeSheetWithOneCellCostsLittle) {
    const auto residentBytes = [] {
        std::ifstream statm("/proc/self/statm");
        long pages = 0;
        long resident = 0;
        statm >> pages >> resident;
        // The second statm field counts resident pages, so it is multiplied by the page size to
        // get bytes.
        return resident * sysconf(_SC_PAGESIZE);
    };
    const long before = residentBytes();
    CSheetModel model;
    model.BeginFill(1048576, 16384);
    model.SetCellText(1048575, 16383, u"corner");
    model.EndFill();
    EXPECT_EQ(model.CellText(1048575, 16383), "corner");
    EXPECT_EQ(model.CellText(0, 0), CSheetModel::kEmptyCellText);
    // The grid has 2^20 rows by 2^14 columns, so one bit per cell would take 2 GiB. The 256 MiB
    // bound allows 256 bytes per row. The model is still alive here, so its memory is counted.
    EXPECT_LT(residentBytes() - before, 256L << 20);
}

} // namespace
