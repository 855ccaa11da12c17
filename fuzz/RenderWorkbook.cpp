/*
 * Turns a workbook's titles and cells into text in one reused string, whose contents are then
 * discarded.
 */
#include "fuzz/RenderWorkbook.h"

#include "workbook/reader/CellText.h"

#include <string>

void RenderWorkbook(const Workbook& workbook) {
    if (workbook.Error() != WorkbookError::None) {
        return;
    }
    std::u16string text;
    for (std::size_t i = 0; i < workbook.SheetCount(); ++i) {
        const Sheet* sheet = workbook.SheetAt(i);
        text = SheetTitle(*sheet);
        sheet->VisitCells([&](std::uint32_t row, std::uint32_t column, const Cell& cell) {
            // Bounds the string to one cell's two renderings.
            text.clear();
            AppendCellText(text, cell, {});
            // The same place again, now through the lookup by row and column.
            AppendCellText(text, sheet->CellAt(row, column), {});
        });
    }
}
