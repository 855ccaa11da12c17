#pragma once

#include "recording/PromptSheet.h"

#include <QString>
#include <vector>

class CReportList;

// One list as an import filled it, with the title of its tab; the rows before firstRow (a
// header row) name no take.
struct NamedList {
    QString title;
    const CReportList* list;
    int firstRow = 0;
};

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

// The take names that more than one row of these lists uses, in the order of their first use.
// The lists of one workbook share its take folder, so a name in two of them is one file too.
// Rows without a take name make no file and are left out.
std::vector<DuplicateTakeName> FindDuplicateTakeNames(const std::vector<NamedList>& lists);
std::vector<DuplicateTakeName> FindDuplicateTakeNames(const std::vector<PromptSheet>& sheets);

// The message telling the user of them, at most kListedNames names with at most kListedRows
// rows each; an empty string when there are none.
QString DuplicateTakeNamesMessage(const std::vector<DuplicateTakeName>& duplicates);

// The rows of uses as "day1 rows 2, 5; day2 row 3", at most kListedRows of them.
QString TakeNameUsesText(const std::vector<TakeNameUse>& uses);

constexpr int kListedNames = 10;
constexpr int kListedRows = 10;
