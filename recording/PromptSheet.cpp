/*
 * Finds the rows worth asking about in one pass over the cells and pairs them with a function that
 * makes a cell's text on demand. That function shares ownership of the sheet and holds its own
 * copy of the number format, so it outlives the caller's.
 */
#include "recording/PromptSheet.h"

#include "recording/RecordingControl.h"
#include "workbook/reader/CellText.h"
#include "workbook/reader/Sheet.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

std::vector<int> RowsWithValues(const Sheet& cells, int firstRow) {
    std::vector<int> rows;
    cells.VisitCells(
        [&](std::uint32_t row, std::uint32_t, const Cell&) {
            // Comparing with the last row alone keeps a row single only while cells arrive row by
            // row.
            if (int(row) >= firstRow && (rows.empty() || rows.back() != int(row))) {
                rows.push_back(int(row));
            }
        },
        std::uint32_t(std::max(kPromptColumn, kTakeNameColumn) + 1));
    return rows;
}

PromptSheet SheetPrompts(const QString& title, std::shared_ptr<const Sheet> cells, int firstRow,
                         const NumberFormat& numbers) {
    // Comes before the capture below, which moves cells away.
    std::vector<int> rows = RowsWithValues(*cells, firstRow);
    return {title, std::move(rows), [cells = std::move(cells), numbers](int row, int column) {
                // A negative column turns into a huge unsigned number and so gives an empty text
                // too.
                if (std::uint32_t(column) >= cells->ColumnCount()) {
                    return QString();
                }
                const Cell cell = cells->CellAt(std::uint32_t(row), std::uint32_t(column));
                if (cell.Kind() == CellKind::Empty) {
                    return QString();
                }
                std::u16string text;
                AppendCellText(text, cell, numbers);
                return QString::fromStdU16String(text);
            }};
}
