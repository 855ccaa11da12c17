#pragma once

#include <QString>

#include <functional>

// One sheet of prompt rows as the take names are read from it: the title of its tab, its rows,
// the first row that is a prompt (1 when row 0 is the header) and the text of a cell as its
// list shows it (ten spaces for an empty cell). It holds no cells of its own, so it reads a
// prompt list or a sheet as imported alike.
struct PromptSheet {
    QString title;
    int rows = 0;
    int firstRow = 0;
    std::function<QString(int row, int column)> cellText;
};
