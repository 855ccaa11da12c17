#pragma once

#include <string>

// Why a workbook could not be opened.
enum class XlsError {
    None,
    CannotRead,      // the file cannot be opened or read
    NotCompoundFile, // no compound file header
    BadContainer,    // the compound file's tables or chains are broken or truncated
    NotWorkbook,     // the "Workbook" stream does not begin an Excel 97-2003 workbook
    Encrypted,       // the workbook is protected with a password
};

// A short English description, e.g. for a message on standard error.
const char* XlsErrorText(XlsError error);
// The description followed, for a file that cannot be read, by the system's reason (cause, an
// errno value taken right after the failed open; 0 when unknown).
std::string XlsFailureText(XlsError error, int cause);
