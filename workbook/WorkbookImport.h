#pragma once

#include "workbook/SheetData.h"
#include "workbook/reader/WorkbookError.h"

#include <QString>

#include <vector>

struct ReadWatch;

// What importing one workbook gave: its worksheets in order, each with the workbook's take
// folder, or why the file could not be opened (then there are no sheets and no take folder).
struct ImportedWorkbook {
    WorkbookError error = WorkbookError::None;
    int cause = 0; // the errno value of a failed open or read, 0 when unknown
    QString takeFolder;
    std::vector<SheetData> sheets;

    bool Opened() const { return error == WorkbookError::None; }
    // The reader's reason, followed for a file that cannot be read by the system's.
    QString FailureReason() const;
    // Drops every sheet and the take folder: the memory ran out while importing the workbook,
    // which fails as too large to open.
    void RanOutOfMemory();
};

// Reads the workbook at path (absolute), of any format, and makes its take folder when it is
// missing (one level, as the start of a take does; a failure shows when a take cannot be
// written). A file that is no workbook gets no take folder beside it. A workbook too large for
// the memory fails with WorkbookError::OutOfMemory and no sheets, wherever in the import the
// memory ran out. With a watch, another thread can follow the read and stop it. makeTakeFolder
// false reads the workbook only, for a mode that changes nothing.
ImportedWorkbook ImportWorkbook(const QString& path, ReadWatch* watch = nullptr,
                                bool makeTakeFolder = true);
