#include "recording/TakeNameIndex.h"

#include "recording/PromptSheet.h"
#include "recording/RecordingControl.h"
#include "wave/TakeName.h"
#include "workbook/reader/CellText.h"
#include "workbook/reader/Sheet.h"

TakeNameIndex IndexTakeNames(const Sheet& cells, const NumberFormat& numbers) {
    TakeNameIndex index;
    QHash<QString, int> lastOf;
    std::u16string text;
    for (const int row : RowsWithValues(cells, 0)) {
        const Cell cell = cells.CellAt(std::uint32_t(row), std::uint32_t(kTakeNameColumn));
        if (cell.Kind() == CellKind::Empty) {
            continue;
        }
        text.clear();
        AppendCellText(text, cell, numbers);
        const QString name = QString::fromStdU16String(text);
        if (!IsTakeName(name)) {
            continue;
        }
        const int entry = int(index.rows.size());
        index.rows.push_back(row);
        index.next.push_back(-1);
        const auto last = lastOf.find(name);
        if (last == lastOf.end()) {
            index.first.insert(name, entry);
            lastOf.insert(name, entry);
        } else {
            index.next[std::size_t(*last)] = entry;
            *last = entry;
        }
    }
    index.rows.shrink_to_fit();
    index.next.shrink_to_fit();
    return index;
}
