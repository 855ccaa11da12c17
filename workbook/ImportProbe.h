#pragma once

#include <cstddef>
#include <functional>

// The steps of an import that hold a whole sheet in memory at once.
enum class ImportStep {
    Sheet, // a sheet read becomes a SheetData
    List,  // a SheetData becomes a prompt list
    Dump,  // --dump prints the sheet
};

// Called by the import before each step of each sheet; sheet counts from 0, for List among the
// worksheets imported, otherwise among all the sheets of the workbook.
// A test sets one that throws std::bad_alloc to make the memory run out at a step of its
// choosing, as a workbook too large for the machine would; an empty probe (the default)
// does nothing.
using ImportProbe = std::function<void(ImportStep step, std::size_t sheet)>;
void SetImportProbe(ImportProbe probe);
void ProbeImport(ImportStep step, std::size_t sheet);
