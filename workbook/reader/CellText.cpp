#include "workbook/reader/CellText.h"

#include <charconv>

namespace {

// Each byte becomes the UTF-16 unit of the same value, whatever the code page.
void AppendWidened(std::u16string& out, const char* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        out.push_back(static_cast<unsigned char>(text[i]));
    }
}

// "%.6f": to_chars gives the exactly rounded digits of printf, with a full stop before the
// decimals, which becomes the separator of numbers (printf groups no digits there).
void AppendReal(std::u16string& out, double value, const NumberFormat& numbers) {
    // Large enough for the largest double: 309 digits before the separator.
    char buffer[400];
    const char* const end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6).ptr;
    for (const char* c = buffer; c != end; ++c) {
        if (*c == '.') {
            out.append(numbers.decimalPoint);
        } else {
            out.push_back(char16_t(*c));
        }
    }
}

} // namespace

void AppendCellText(std::u16string& out, const Cell& cell, const NumberFormat& numbers) {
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
        AppendReal(out, cell.AsReal(), numbers);
        return;
    case CellKind::NarrowText:
        AppendWidened(out, cell.AsNarrowText(), cell.TextLength());
        return;
    case CellKind::WideText:
        out.append(cell.AsWideText(), cell.TextLength());
        return;
    }
}

std::u16string CellText(const Cell& cell, const NumberFormat& numbers) {
    std::u16string text;
    AppendCellText(text, cell, numbers);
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
