#pragma once

#include <QString>

// Lines of tab-separated cells, one line a row and one TAB between two cells: a backslash,
// TAB, LF, CR or NUL inside a cell is written as a backslash and a letter (\0 for NUL, at
// which a reader of C strings would end the line).

// The letter written after the backslash for unit; '\0' when unit is written as it is.
constexpr char TabSeparatedEscape(char16_t unit) {
    return unit == u'\\'   ? '\\'
           : unit == u'\t' ? 't'
           : unit == u'\n' ? 'n'
           : unit == u'\r' ? 'r'
           : unit == u'\0' ? '0'
                           : '\0';
}

// text as one cell of a line.
QString TabSeparatedCell(const QString& text);
