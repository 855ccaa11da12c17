// Opens arbitrary bytes as a workbook and renders every stored cell and every sheet title, so
// that the sanitizers see every byte the readers hand out. The reader is chosen by content, so
// compound files reach the .xls reader, zip files the .xlsx and .ods readers, the rest the text
// reader.
#include "workbook/reader/CellText.h"
#include "workbook/reader/WorkbookFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto opened = OpenWorkbookMemory(data, size, "input");
    const Workbook& workbook = *opened;
    if (workbook.Error() != XlsError::None) {
        return 0;
    }
    std::u16string text;
    for (std::size_t i = 0; i < workbook.SheetCount(); ++i) {
        const XlsSheet* sheet = workbook.SheetAt(i);
        text = SheetTitle(*sheet);
        for (const PlacedCell& placed : sheet->Cells()) {
            text.clear();
            AppendCellText(text, placed.cell);
            AppendCellText(text, sheet->CellAt(placed.row, placed.column));
        }
    }
    return 0;
}
