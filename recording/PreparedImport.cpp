/*
 * Takes the sheets in order, giving each its index of take names and the header guess made from
 * that index, then looks through the kept indexes together for repeated names. The stop flag is
 * read before each sheet and again after that search, and IsFor turns down a result that was cut
 * short.
 */
#include "recording/PreparedImport.h"

#include "recording/DuplicateTakeNames.h"
#include "recording/HeaderRow.h"

#include <algorithm>

bool PreparedImport::IsFor(std::size_t count, int first) const {
    return complete && sheets.size() == count && firstRow == first;
}

PreparedImport PrepareImport(const std::vector<SheetData>& sheets, std::size_t count, int firstRow,
                             const NumberFormat& numbers, const std::atomic<bool>& stop) {
    PreparedImport prepared;
    prepared.firstRow = firstRow;
    for (std::size_t i = 0; i < std::min(count, sheets.size()) && !stop; ++i) {
        TakeNameIndex names = IndexTakeNames(sheets[i].sheet, numbers);
        const bool looksLikeHeaderRow = LooksLikeHeaderRow(names, numbers);
        prepared.sheets.push_back({sheets[i].sheet, std::move(names), looksLikeHeaderRow});
    }
    if (!stop) {
        // The entries point at the indexes inside prepared.sheets, which must not grow while
        // titled is in use: a push_back could move them.
        std::vector<TitledTakeNames> titled;
        for (std::size_t i = 0; i < prepared.sheets.size(); ++i) {
            titled.push_back({sheets[i].title, &prepared.sheets[i].names});
        }
        prepared.duplicateNames =
            DuplicateTakeNamesMessage(FindDuplicateTakeNames(titled, firstRow));
        prepared.complete = !stop;
    }
    return prepared;
}
