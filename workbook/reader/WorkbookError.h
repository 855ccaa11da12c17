#pragma once

#include <string>

// Why a workbook, of any format, could not be opened.
enum class WorkbookError {
    None,
    CannotRead,      // the file cannot be opened or read
    NotCompoundFile, // no compound file header
    BadContainer,    // the compound file's tables or chains are broken or truncated
    NotWorkbook,     // the "Workbook" stream does not begin an Excel 97-2003 workbook
    Encrypted,       // the workbook is protected with a password
    BadZip,          // the zip container of an .xlsx or .ods file is damaged or truncated
    NotSpreadsheet,  // a zip file that is neither an .xlsx nor an .ods spreadsheet
    BadXml,          // a part of an .xlsx or .ods file is not well-formed XML, or has a DTD
    XmlTooDeep,      // a part of an .xlsx or .ods file nests past kMaxXmlDepth elements
    TooLarge,        // the file unpacks or expands to more than a workbook can hold
    NotText,         // a text file holding NUL characters or bytes of no known encoding
    OutOfMemory,     // the memory ran out while reading or importing the workbook
};

// A short English description, e.g. for a message on standard error.
const char* WorkbookErrorText(WorkbookError error);
// The description followed, for a file that cannot be read, by the system's reason (cause, an
// errno value taken right after the failed open or read, as Workbook::Cause() keeps it; 0 when
// unknown).
std::string WorkbookFailureText(WorkbookError error, int cause);
