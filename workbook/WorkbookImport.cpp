/*
 * Opens a workbook and wraps each of its worksheets in a SheetData that shares ownership of the
 * whole workbook. The take folder is worked out, and made if asked, only once the workbook has
 * opened. A std::bad_alloc from any of these steps becomes an ordinary failed result.
 */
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

SheetData SheetDataOf(const std::shared_ptr<const Workbook>& workbook, const Sheet& sheet,
                      const QString& takeFolder) {
    return {QString::fromStdU16String(SheetTitle(sheet)),
            std::shared_ptr<const Sheet>(workbook, &sheet), takeFolder};
}

ImportedWorkbook Import(const QString& path, ReadWatch* watch, bool makeTakeFolder) {
    ImportedWorkbook imported;
    const std::shared_ptr<const Workbook> workbook =
        OpenWorkbookFile(std::filesystem::path(QFile::encodeName(path).toStdString()), watch);
    imported.error = workbook->Error();
    imported.cause = workbook->Cause();
    if (!imported.Opened()) {
        return imported;
    }
    imported.takeFolder = TakeFolderOf(path);
    if (makeTakeFolder) {
        MakeFolderIfMissing(imported.takeFolder);
    }
    for (std::size_t i = 0; i < workbook->SheetCount(); ++i) {
        // An index without a sheet is skipped but still counted: if 1 gives null, sheet 2 is
        // probed as 2 and lands in sheets[1].
        if (const Sheet* sheet = workbook->SheetAt(i)) {
            ProbeImport(ImportStep::Sheet, i);
            imported.sheets.push_back(SheetDataOf(workbook, *sheet, imported.takeFolder));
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
    // An errno value from before would otherwise be passed to the text of this error.
    cause = 0;
    takeFolder.clear();
    sheets = {};
}

ImportedWorkbook ImportWorkbook(const QString& path, ReadWatch* watch, bool makeTakeFolder) {
    try {
        return Import(path, watch, makeTakeFolder);
    } catch (const std::bad_alloc&) {
        // The sheets made so far went with the stack.
        ImportedWorkbook failed;
        failed.RanOutOfMemory();
        return failed;
    }
}
