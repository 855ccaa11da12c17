#include "workbook/reader/CellText.h"

#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstring>

namespace {

// Each byte becomes the UTF-16 unit of the same value, whatever the code page.
void AppendWidened(std::u16string& out, const char* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        out.push_back(static_cast<unsigned char>(text[i]));
    }
}

// "%.6lf": to_chars gives the same exactly rounded digits much faster than printf where the
// locale's decimal separator is a full stop; other locales go through printf.
void AppendReal(std::u16string& out, double value) {
    // Large enough for the largest double: 309 digits before the separator.
    char buffer[400];
    if (std::strcmp(std::localeconv()->decimal_point, ".") == 0) {
        const auto result =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
        AppendWidened(out, buffer, static_cast<std::size_t>(result.ptr - buffer));
        return;
    }
    AppendWidened(out, buffer, std::snprintf(buffer, sizeof buffer, "%.6f", value));
}

} // namespace

void AppendCellText(std::u16string& out, const Cell& cell) {
    char digits[16];
    switch (cell.Kind()) {
    case CellKind::Empty:
        out.append(u"          ");
        return;
    case CellKind::Integer:
        AppendWidened(
            out, digits,
            static_cast<std::size_t>(
                std::to_chars(digits, digits + sizeof digits, cell.AsInteger()).ptr - digits));
        return;
    case CellKind::Real:
        AppendReal(out, cell.AsReal());
        return;
    case CellKind::NarrowText:
        AppendWidened(out, cell.AsNarrowText(), cell.TextLength());
        return;
    case CellKind::WideText:
        out.append(cell.AsWideText(), cell.TextLength());
        return;
    }
}

std::u16string CellText(const Cell& cell) {
    std::u16string text;
    AppendCellText(text, cell);
    return text;
}

std::u16string SheetTitle(const Sheet& sheet) {
    if (const char16_t* wide = sheet.WideName()) {
        return wide;
    }
    std::u16string title;
    if (const char* narrow = sheet.NarrowName()) {
        AppendWidened(title, narrow, std::char_traits<char>::length(narrow));
    }
    return title;
}
