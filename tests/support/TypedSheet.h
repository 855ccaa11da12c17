#pragma once

#include "workbook/SheetData.h"
#include "workbook/TypedWorkbook.h"

#include <QString>

#include <memory>
#include <vector>

struct TypedCell {
    int row;
    int column;
    QString text;
};

// A sheet of rows x columns holding the given texts, as the import would hand it on.
inline SheetData TypedSheet(const QString& title, int rows, int columns, const QString& folder,
                            const std::vector<TypedCell>& cells = {}) {
    auto workbook = std::make_shared<TypedWorkbook>(rows, columns);
    for (const TypedCell& cell : cells) {
        workbook->SetText(cell.row, cell.column, cell.text.toStdU16String());
    }
    workbook->Order();
    return {title, std::shared_ptr<const Sheet>(workbook, workbook->SheetAt(0)), folder};
}
