#pragma once

#include "recording/TakeNameIndex.h"
#include "workbook/SheetData.h"

#include <QString>

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

class Sheet;
struct NumberFormat;

// What adding an import's sheets to the window needs from all of their rows: worked out on
// the reader's thread and handed over with the sheets, so that the window's thread only
// takes it, whatever the number of rows.
struct PreparedSheet {
    std::shared_ptr<const Sheet> sheet;
    TakeNameIndex names;
    bool looksLikeHeaderRow = false; // LooksLikeHeaderRow
};

struct PreparedImport {
    // The first sheets of the import, as many as the window has room for, in order.
    std::vector<PreparedSheet> sheets;
    // 1 when row 0 of the sheets is their header, which names no take.
    int firstRow = 0;
    // DuplicateTakeNamesMessage of those sheets, by their titles.
    QString duplicateNames;
    // False when the preparing was stopped before its end.
    bool complete = false;

    // Whether this was made whole for the first count of sheets with firstRow.
    bool IsFor(std::size_t count, int first) const;
};

// The first count of sheets prepared, with real numbers written as numbers says; row 0 is
// their header when firstRow is 1. When stop becomes true meanwhile, what has not been made
// yet is left out.
PreparedImport PrepareImport(const std::vector<SheetData>& sheets, std::size_t count, int firstRow,
                             const NumberFormat& numbers, const std::atomic<bool>& stop);
