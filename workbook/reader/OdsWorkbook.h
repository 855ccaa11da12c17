#pragma once

#include "workbook/reader/Workbook.h"

class ZipArchive;

// An OpenDocument spreadsheet (.ods): the tables of content.xml in order, streamed through
// expat. Repeated rows and columns are expanded only where they hold a value, so a sheet that
// repeats an empty row a million times costs nothing.
class OdsWorkbook : public Workbook {
public:
    // Reads the spreadsheet in archive. On false, Error() tells why.
    bool OpenArchive(ZipArchive& archive);

    // Repeated cells holding a value may expand to no more cells than this, in all sheets.
    static constexpr std::uint64_t kMaxCells = 1u << 24;

private:
    WorkbookError Load(ZipArchive& archive);
};
