#pragma once

#include "recording/PromptSheet.h"
#include "recording/TakeNameIndex.h"

#include <QString>
#include <vector>

// A row that uses a take name: the tab title and the row as the workbook numbers it (from 1).
struct TakeNameUse {
    QString title;
    int row;
};

// A take name used by more than one row, and those rows in list and row order.
struct DuplicateTakeName {
    QString name;
    std::vector<TakeNameUse> uses;
};

// The take names that more than one row of these sheets uses, in the order of their first use.
// The sheets of one workbook share its take folder, so a name in two of them is one file too.
// Rows without a take name make no file and are left out; so are those before a sheet's rows
// (a header row).
std::vector<DuplicateTakeName> FindDuplicateTakeNames(const std::vector<PromptSheet>& sheets);

// The take names of one sheet, by the title of its tab.
struct TitledTakeNames {
    QString title;
    const TakeNameIndex* names;
};

// The same from the sheets' indices, rows before firstRow left out, comparing the stored texts.
std::vector<DuplicateTakeName> FindDuplicateTakeNames(const std::vector<TitledTakeNames>& sheets,
                                                      int firstRow);

// The message telling the user of them, at most kListedNames names with at most kListedRows
// rows each; an empty string when there are none.
QString DuplicateTakeNamesMessage(const std::vector<DuplicateTakeName>& duplicates);

// The rows of uses as "day1 rows 2, 5; day2 row 3", at most kListedRows of them.
QString TakeNameUsesText(const std::vector<TakeNameUse>& uses);

constexpr int kListedNames = 10;
constexpr int kListedRows = 10;
