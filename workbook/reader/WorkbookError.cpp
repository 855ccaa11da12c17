/*
 * Maps each load outcome to a fixed English phrase; the longer form copies that phrase into a
 * string and adds the system's reason only for a file that could not be read. The phrases are
 * string literals, so callers may keep the pointer without freeing it.
 */
#include "workbook/reader/WorkbookError.h"

#include "workbook/reader/XmlReader.h"

#include <cstring>

const char* WorkbookErrorText(WorkbookError error) {
    switch (error) {
    case WorkbookError::None:
        return "no error";
    case WorkbookError::CannotRead:
        return "the file cannot be read";
    case WorkbookError::NotCompoundFile:
        return "not an Excel 97-2003 workbook (no compound file header)";
    case WorkbookError::BadContainer:
        return "the compound file is damaged or truncated";
    case WorkbookError::NotWorkbook:
        return "the Workbook stream is not an Excel 97-2003 workbook";
    case WorkbookError::Encrypted:
        return "the workbook is protected with a password";
    case WorkbookError::BadZip:
        return "the zip container is damaged or truncated";
    case WorkbookError::NotSpreadsheet:
        return "not a spreadsheet (a zip file without an .xlsx or .ods workbook)";
    case WorkbookError::BadXml:
        return "the workbook's XML is damaged or holds a document type declaration";
    case WorkbookError::XmlTooDeep:
        // Breaks the build when the limit changes, since the 256 in the text below is typed by
        // hand.
        static_assert(kMaxXmlDepth == 256, "the text names the limit");
        return "the workbook's XML nests more than 256 levels deep";
    case WorkbookError::TooLarge:
        return "the workbook unpacks to more cells or bytes than can be read";
    case WorkbookError::NotText:
        return "not a text file (NUL characters, or neither UTF-8, UTF-16 nor GB18030)";
    case WorkbookError::OutOfMemory:
        return "too large to open";
    }
    // Reached only by a value outside the enumerators, as every case above returns.
    return "unknown error";
}

std::string WorkbookFailureText(WorkbookError error, int cause) {
    std::string text = WorkbookErrorText(error);
    // A cause of 0 means unknown, and strerror(0) would add a misleading "no error" style reason.
    if (error == WorkbookError::CannotRead && cause != 0) {
        // Copied at once, because a later strerror call may overwrite its buffer.
        text.append(": ").append(std::strerror(cause));
    }
    return text;
}
