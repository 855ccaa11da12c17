#pragma once

#include "recording/TakeNameTable.h"

#include <QStringView>

#include <memory>
#include <string>
#include <vector>

class Sheet;
struct NumberFormat;

// The rows of a sheet that name a take, and which of them share a name: what the take marks
// of a list are kept by. Only the rows with a take name have an entry, so a sheet of a million
// empty rows costs nothing here. Row 0 has one like any other row: whether it is a header is
// decided where the index is used, so that the choice needs no new index. The names are the
// sheet's own texts (numbers written out beside them), held with the sheet.
struct TakeNameIndex {
    std::vector<int> rows; // per entry, in row order: its row
    std::vector<int>
        next; // per entry: the entry of the next row of the same name, -1 after the last
    std::vector<TakeNameUnits> names; // per entry: its take name
    TakeNameTable first;              // the entry of the first row of every take name
    std::shared_ptr<const Sheet> cells;
    std::shared_ptr<const std::u16string> numberTexts;

    // The entry of the first row of name, or -1 when no row has it.
    int FirstOf(QStringView name) const { return first.Find(TakeNameUnits(name)); }
};

// The index of cells' take names, read from its cells alone with real numbers written as
// numbers says, on any thread.
TakeNameIndex IndexTakeNames(std::shared_ptr<const Sheet> cells, const NumberFormat& numbers);
