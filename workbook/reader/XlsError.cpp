/*
 * Turns an error code into a short English phrase and, for a file that cannot be read, adds the
 * system's reason.
 */
#include "workbook/reader/XlsError.h"

#include <cstring>

const char* XlsErrorText(XlsError error) {
    // There is no default label, so a compiler that warns about unhandled enumerators can name a
    // forgotten one; a value outside the list reaches the last return.
    switch (error) {
    case XlsError::None:
        return "no error";
    case XlsError::CannotRead:
        return "the file cannot be read";
    case XlsError::NotCompoundFile:
        return "not an Excel 97-2003 workbook (no compound file header)";
    case XlsError::BadContainer:
        return "the compound file is damaged or truncated";
    case XlsError::NotWorkbook:
        return "the Workbook stream is not an Excel 97-2003 workbook";
    case XlsError::Encrypted:
        return "the workbook is protected with a password";
    case XlsError::BadZip:
        return "the zip container is damaged or truncated";
    case XlsError::NotSpreadsheet:
        return "not a spreadsheet (a zip file without an .xlsx or .ods workbook)";
    case XlsError::BadXml:
        return "the workbook's XML is damaged or holds a document type declaration";
    case XlsError::TooLarge:
        return "the workbook unpacks to more cells or bytes than can be read";
    case XlsError::NotText:
        return "not a text file (NUL characters, or neither UTF-8, UTF-16 nor GB18030)";
    case XlsError::OutOfMemory:
        return "too large to open";
    }
    return "unknown error";
}

std::string XlsFailureText(XlsError error, int cause) {
    std::string text = XlsErrorText(error);
    // The cause counts only for CannotRead: ENOENT typically gives "the file cannot be read: No
    // such file or directory".
    if (error == XlsError::CannotRead && cause != 0) {
        text.append(": ").append(std::strerror(cause));
    }
    return text;
}
