#include "recording/PreparedImport.h"

#include "recording/DuplicateTakeNames.h"
#include "recording/HeaderRow.h"
#include "recording/PromptSheet.h"

#include <algorithm>

bool PreparedImport::IsFor(std::size_t count, int first) const {
    return complete && sheets.size() == count && firstRow == first;
}

PreparedImport PrepareImport(const std::vector<SheetData>& sheets, std::size_t count, int firstRow,
                             const NumberFormat& numbers, const std::atomic<bool>& stop) {
    PreparedImport prepared;
    prepared.firstRow = firstRow;
    std::vector<PromptSheet> prompts;
    for (std::size_t i = 0; i < std::min(count, sheets.size()) && !stop; ++i) {
        const SheetData& sheet = sheets[i];
        prepared.sheets.push_back({sheet.sheet, IndexTakeNames(*sheet.sheet, numbers),
                                   LooksLikeHeaderRow(sheet.sheet, numbers)});
        prompts.push_back(SheetPrompts(sheet.title, sheet.sheet, firstRow, numbers));
    }
    if (!stop) {
        prepared.duplicateNames = DuplicateTakeNamesMessage(FindDuplicateTakeNames(prompts));
        prepared.complete = !stop;
    }
    return prepared;
}
