#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class Sheet;
struct NumberFormat;

// One sheet of prompt rows as the take names are read from it: the title of its tab, the rows
// that can name a take or hold a prompt (those whose prompt or take-name cell holds a value,
// from the first row that is a prompt on, in order; the others name no take) and the text of
// a cell. It holds no cells of its own, so that a sheet of a million rows without values costs
// nothing.
struct PromptSheet {
    QString title;
    std::vector<int> rows;
    std::function<QString(int row, int column)> cellText;
};

// The rows of cells from firstRow on whose prompt or take-name cell holds a value, in order.
std::vector<int> RowsWithValues(const Sheet& cells, int firstRow);

// The sheet's rows from firstRow on (1 when row 0 is the header), read on any thread: the
// prompt sheet holds the sheet, whose cells never change, and turns a cell into text only when
// asked, with real numbers written as numbers says; an empty cell gives an empty text.
PromptSheet SheetPrompts(const QString& title, std::shared_ptr<const Sheet> cells, int firstRow,
                         const NumberFormat& numbers);
