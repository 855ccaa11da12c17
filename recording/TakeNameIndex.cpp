#include "recording/TakeNameIndex.h"

#include "recording/PromptSheet.h"
#include "recording/RecordingControl.h"
#include "workbook/reader/CellText.h"
#include "workbook/reader/Sheet.h"

#include <utility>

namespace {

// A number's take name, written after the others in numberTexts: where it begins there.
struct NumberName {
    std::size_t entry;
    std::size_t at;
    std::size_t length;
};

// The take names of the rows that hold one, texts as the sheet stores them; numbers are
// written into numberTexts and their entries left empty until it is complete.
void CollectNames(const Sheet& cells, const NumberFormat& numbers, TakeNameIndex& index,
                  std::u16string& numberTexts, std::vector<NumberName>& numberNames) {
    for (const int row : RowsWithValues(cells, 0)) {
        const Cell cell = cells.CellAt(std::uint32_t(row), std::uint32_t(kTakeNameColumn));
        if (cell.Kind() == CellKind::Integer || cell.Kind() == CellKind::Real) {
            const std::size_t at = numberTexts.size();
            AppendCellText(numberTexts, cell, numbers);
            const TakeNameUnits name(std::u16string_view(numberTexts).substr(at));
            if (IsTakeName(name)) {
                numberNames.push_back({index.rows.size(), at, numberTexts.size() - at});
                index.rows.push_back(row);
                index.names.emplace_back();
            } else {
                numberTexts.resize(at);
            }
        } else if (const TakeNameUnits name = TakeNameUnits::OfText(cell); IsTakeName(name)) {
            index.rows.push_back(row);
            index.names.push_back(name);
        }
    }
}

} // namespace

TakeNameIndex IndexTakeNames(std::shared_ptr<const Sheet> cells, const NumberFormat& numbers) {
    TakeNameIndex index;
    auto numberTexts = std::make_shared<std::u16string>();
    std::vector<NumberName> numberNames;
    CollectNames(*cells, numbers, index, *numberTexts, numberNames);
    for (const NumberName& number : numberNames) {
        index.names[number.entry] =
            TakeNameUnits(std::u16string_view(*numberTexts).substr(number.at, number.length));
    }
    // Per first entry of a name, the entry last seen with it, so that each links to the next.
    index.first = TakeNameTable(index.rows.size());
    index.next.assign(index.rows.size(), -1);
    std::vector<int> last(index.rows.size(), -1);
    for (std::size_t entry = 0; entry < index.names.size(); ++entry) {
        const int first = index.first.FindOrAdd(index.names[entry], int(entry));
        const std::size_t of = first < 0 ? entry : std::size_t(first);
        if (first >= 0) {
            index.next[std::size_t(last[of])] = int(entry);
        }
        last[of] = int(entry);
    }
    index.cells = std::move(cells);
    index.numberTexts = std::move(numberTexts);
    return index;
}
