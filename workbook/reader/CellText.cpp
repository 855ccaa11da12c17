#include "workbook/reader/CellText.h"

#include <cstdio>

namespace {

// Each byte becomes the UTF-16 unit of the same value, whatever the code page.
void AppendWidened(std::u16string& out, const char* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        out.push_back(static_cast<unsigned char>(text[i]));
    }
}

} // namespace

void AppendCellText(std::u16string& out, const XlsCell& cell) {
    // Large enough for "%.6f" of the largest double (309 digits before the separator).
    char buffer[400];
    switch (cell.Kind()) {
    case CellKind::Empty:
        out.append(u"          ");
        return;
    case CellKind::Integer:
        AppendWidened(out, buffer, std::snprintf(buffer, sizeof buffer, "%d", cell.AsInteger()));
        return;
    case CellKind::Real:
        AppendWidened(out, buffer, std::snprintf(buffer, sizeof buffer, "%.6f", cell.AsReal()));
        return;
    case CellKind::NarrowText:
        AppendWidened(out, cell.AsNarrowText(), cell.TextLength());
        return;
    case CellKind::WideText:
        out.append(cell.AsWideText(), cell.TextLength());
        return;
    }
}

std::u16string CellText(const XlsCell& cell) {
    std::u16string text;
    AppendCellText(text, cell);
    return text;
}

std::u16string SheetTitle(const XlsSheet& sheet) {
    if (const char16_t* wide = sheet.WideName()) {
        return wide;
    }
    std::u16string title;
    if (const char* narrow = sheet.NarrowName()) {
        AppendWidened(title, narrow, std::char_traits<char>::length(narrow));
    }
    return title;
}
