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
        for (const PlacedCell& placed : sheet->Cells()) {
            text.clear();
            AppendCellText(text, placed.cell);
            AppendCellText(text, sheet->CellAt(placed.row, placed.column));
        }
    }
}
