#include "app/WorkbookDump.h"

#include "workbook/reader/CellText.h"
#include "workbook/reader/WorkbookFile.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// Appends text as UTF-8 with backslash, TAB, LF and CR escaped, so that one line is one row
// and one TAB separates two cells; a UTF-16 unit outside a valid pair becomes U+FFFD.
void AppendEscaped(std::string& out, std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        switch (unit) {
        case u'\\':
            out.append("\\\\");
            continue;
        case u'\t':
            out.append("\\t");
            continue;
        case u'\n':
            out.append("\\n");
            continue;
        case u'\r':
            out.append("\\r");
            continue;
        default:
            break;
        }
        if (unit < 0xD800 || unit > 0xDFFF) {
            AppendUtf8(out, unit);
        } else if (unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                   text[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            AppendUtf8(out, 0xFFFD);
        }
    }
}

void WriteOut(std::string& out) {
    std::fwrite(out.data(), 1, out.size(), stdout);
    out.clear();
}

void DumpSheet(std::size_t index, const XlsSheet& sheet, std::string& out) {
    out.append("# ").append(std::to_string(index)).push_back('\t');
    AppendEscaped(out, SheetTitle(sheet));
    out.append("\t").append(std::to_string(sheet.RowCount()));
    out.append("\t").append(std::to_string(sheet.ColumnCount())).push_back('\n');
    // Walk the stored cells alongside the grid instead of looking each place up.
    const auto cells = sheet.Cells();
    auto next = cells.begin();
    const XlsCell empty{};
    std::u16string text;
    for (std::uint32_t row = 0; row < sheet.RowCount(); ++row) {
        for (std::uint32_t column = 0; column < sheet.ColumnCount(); ++column) {
            const bool stored = next != cells.end() && next->row == row && next->column == column;
            text.clear();
            AppendCellText(text, stored ? (next++)->cell : empty);
            if (column > 0) {
                out.push_back('\t');
            }
            AppendEscaped(out, text);
        }
        out.push_back('\n');
        if (out.size() > (1 << 16)) {
            WriteOut(out);
        }
    }
}

} // namespace

int RunWorkbookDump(int argc, char** argv) {
    const char* file = nullptr;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string_view(argv[i]) == "--dump") {
            file = argv[i + 1];
        }
    }
    if (file == nullptr) {
        std::fputs("Usage: sonimer --dump WORKBOOK\n", stderr);
        return 2;
    }
    // Numbers are formatted as the prompt lists format them, in the user's locale.
    std::setlocale(LC_ALL, "");
    errno = 0;
    errno = 0;
    const std::unique_ptr<Workbook> opened = OpenWorkbookFile(file);
    const Workbook& workbook = *opened;
    if (workbook.Error() != XlsError::None) {
        const std::string reason = XlsFailureText(workbook.Error(), errno);
        std::fprintf(stderr, "sonimer: cannot open %s: %s\n", file, reason.c_str());
        return 1;
    }
    std::string out;
    for (std::size_t i = 0; i < workbook.SheetCount(); ++i) {
        if (const XlsSheet* sheet = workbook.SheetAt(i)) {
            DumpSheet(i, *sheet, out);
        }
    }
    WriteOut(out);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
