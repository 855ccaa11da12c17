#include "workbook/WorkbookImport.h"

#include "workbook/ImportProbe.h"
#include "workbook/TakeFolder.h"
#include "workbook/reader/CellText.h"
#include "workbook/reader/WorkbookFile.h"

#include <QFile>

#include <filesystem>
#include <memory>
#include <new>

namespace {

// The text of every cell that has a record; the others stay out of the list.
SheetData SheetDataOf(const Sheet& sheet, const QString& takeFolder) {
    SheetData data;
    data.title = QString::fromStdU16String(SheetTitle(sheet));
    data.rows = int(sheet.RowCount());
    data.columns = int(sheet.ColumnCount());
    data.takeFolder = takeFolder;
    std::u16string text;
    for (const PlacedCell& placed : sheet.Cells()) {
        if (placed.cell.Kind() == CellKind::Empty) {
            continue;
        }
        text.clear();
        AppendCellText(text, placed.cell);
        data.cells.push_back(
            {int(placed.row), int(placed.column), QString::fromStdU16String(text)});
    }
    return data;
}

ImportedWorkbook Import(const QString& path) {
    ImportedWorkbook imported;
    const std::unique_ptr<Workbook> workbook =
        OpenWorkbookFile(std::filesystem::path(QFile::encodeName(path).toStdString()));
    imported.error = workbook->Error();
    imported.cause = workbook->Cause();
    if (!imported.Opened()) {
        return imported;
    }
    imported.takeFolder = TakeFolderOf(path);
    MakeFolderIfMissing(imported.takeFolder);
    for (std::size_t i = 0; i < workbook->SheetCount(); ++i) {
        if (const Sheet* sheet = workbook->SheetAt(i)) {
            ProbeImport(ImportStep::Sheet, i);
            imported.sheets.push_back(SheetDataOf(*sheet, imported.takeFolder));
        }
    }
    return imported;
}

} // namespace

QString ImportedWorkbook::FailureReason() const {
    return QString::fromStdString(WorkbookFailureText(error, cause));
}

void ImportedWorkbook::RanOutOfMemory() {
    error = WorkbookError::OutOfMemory;
    cause = 0;
    takeFolder.clear();
    sheets = {};
}

ImportedWorkbook ImportWorkbook(const QString& path) {
    try {
        return Import(path);
    } catch (const std::bad_alloc&) {
        // The sheets made so far went with the stack.
        ImportedWorkbook failed;
        failed.RanOutOfMemory();
        return failed;
    }
}
