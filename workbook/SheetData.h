#pragma once

#include <QString>

#include <vector>

// One cell of a worksheet that has a text.
struct SheetCell {
    int row = 0;
    int column = 0;
    QString text;
};

// One worksheet as the import hands it on: the title of its tab, its size, the cells that
// have a text (the others are empty and not listed, so a large sparse sheet costs little) and
// the folder its takes go to.
struct SheetData {
    QString title;
    int rows = 0;
    int columns = 0;
    std::vector<SheetCell> cells;
    QString takeFolder;
};
