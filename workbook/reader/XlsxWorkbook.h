#pragma once

#include "workbook/reader/Workbook.h"

class ZipArchive;

// An .xlsx workbook (SpreadsheetML): its worksheets in workbook order, chart and dialog sheets
// left out, every part streamed through expat.
class XlsxWorkbook : public Workbook {
public:
    // Reads the workbook in archive, which holds xl/workbook.xml. On false, Error() tells why.
    bool OpenArchive(ZipArchive& archive);

private:
    WorkbookError Load(ZipArchive& archive);
};
