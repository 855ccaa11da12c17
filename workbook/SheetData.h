#pragma once

#include "workbook/reader/Sheet.h"

#include <QString>

#include <memory>

// One worksheet as the import hands it on: the title of its tab, the reader's sheet (which
// keeps the workbook that holds its cells and texts alive, so that its texts are never
// copied) and the folder its takes go to.
struct SheetData {
    QString title;
    std::shared_ptr<const Sheet> sheet;
    QString takeFolder;
};
