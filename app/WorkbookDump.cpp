#include "app/WorkbookDump.h"

#include "app/CCommandLine.h"
#include "app/StandardOutput.h"
#include "check/TabSeparated.h"
#include "workbook/ImportProbe.h"
#include "workbook/reader/CellText.h"
#include "workbook/reader/NumberFormat.h"
#include "workbook/reader/WorkbookFile.h"

#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>

namespace {

// Writes code as UTF-8 at at; returns the end.
char* PutUtf8(char* at, char32_t code) {
    if (code < 0x80) {
        *at++ = static_cast<char>(code);
    } else if (code < 0x800) {
        *at++ = static_cast<char>(0xC0 | (code >> 6));
        *at++ = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *at++ = static_cast<char>(0xE0 | (code >> 12));
        *at++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *at++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *at++ = static_cast<char>(0xF0 | (code >> 18));
        *at++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        *at++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *at++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    return at;
}

// Writes unit at at, escaped when it is a backslash, TAB, LF or CR; returns the end, or null
// when unit needs no escape.
char* PutEscape(char* at, char16_t unit) {
    const char escape = TabSeparatedEscape(unit);
    if (escape == '\0') {
        return nullptr;
    }
    *at++ = '\\';
    *at++ = escape;
    return at;
}

// Appends text as UTF-8 with backslash, TAB, LF and CR escaped, so that one line is one row
// and one TAB separates two cells; a UTF-16 unit outside a valid pair becomes U+FFFD. The
// bytes are written in place: no unit takes more than three of them (a pair takes four).
void AppendEscaped(std::string& out, std::u16string_view text) {
    const std::size_t start = out.size();
    out.resize(start + 3 * text.size());
    char* at = out.data() + start;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0x20 && unit < 0x80 && unit != u'\\') {
            *at++ = static_cast<char>(unit);
        } else if (char* escaped = PutEscape(at, unit)) {
            at = escaped;
        } else if (unit < 0xD800 || unit > 0xDFFF) {
            at = PutUtf8(at, unit);
        } else if (unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                   text[i + 1] <= 0xDFFF) {
            at = PutUtf8(at, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            at = PutUtf8(at, 0xFFFD);
        }
    }
    out.resize(static_cast<std::size_t>(at - out.data()));
}

// Writes the text gathered to standard output; false once a write there failed.
bool WriteOut(std::string& text, CStandardOutput& out) {
    const bool written = out.Write(text);
    text.clear();
    return written;
}

// Prints the rows of one sheet up to place (row, column), the cells before it empty.
class GridPrinter {
public:
    GridPrinter(const Sheet& sheet, const NumberFormat& numbers, std::string& out,
                CStandardOutput& standardOutput)
        : m_sheet(sheet), m_numbers(numbers), m_out(out), m_standardOutput(standardOutput) {}

    // Prints the empty places up to (row, column), then the cell there.
    void Print(std::uint32_t row, std::uint32_t column, const Cell& cell) {
        EmptyUpTo(row, column);
        Put(cell);
    }
    // Prints the empty places to the end of the grid.
    void Finish() { EmptyUpTo(m_sheet.RowCount(), 0); }

private:
    void EmptyUpTo(std::uint32_t row, std::uint32_t column) {
        const Cell empty{};
        while (m_row < row || (m_row == row && m_column < column)) {
            if (m_column < m_sheet.ColumnCount()) {
                Put(empty);
            } else {
                EndRow();
            }
        }
    }
    void Put(const Cell& cell) {
        if (m_column > 0) {
            m_out.push_back('\t');
        }
        m_text.clear();
        AppendCellText(m_text, cell, m_numbers);
        AppendEscaped(m_out, m_text);
        if (++m_column == m_sheet.ColumnCount()) {
            EndRow();
        }
    }
    void EndRow() {
        m_out.push_back('\n');
        ++m_row;
        m_column = 0;
        if (m_out.size() > (1 << 16)) {
            WriteOut(m_out, m_standardOutput);
        }
    }

    const Sheet& m_sheet;
    const NumberFormat& m_numbers;
    std::string& m_out;
    CStandardOutput& m_standardOutput;
    std::u16string m_text;
    std::uint32_t m_row = 0;
    std::uint32_t m_column = 0;
};

void DumpSheet(std::size_t index, const Sheet& sheet, const NumberFormat& numbers, std::string& out,
               CStandardOutput& standardOutput) {
    out.append("# ").append(std::to_string(index)).push_back('\t');
    AppendEscaped(out, SheetTitle(sheet));
    out.append("\t").append(std::to_string(sheet.RowCount()));
    out.append("\t").append(std::to_string(sheet.ColumnCount())).push_back('\n');
    // Walk the stored cells alongside the grid instead of looking each place up.
    GridPrinter grid(sheet, numbers, out, standardOutput);
    sheet.VisitCells([&grid](std::uint32_t row, std::uint32_t column, const Cell& cell) {
        grid.Print(row, column, cell);
    });
    grid.Finish();
}

// The most cells (rows times columns of each sheet's grid, summed over the workbook) that a
// dump prints, about a gigabyte of text when they are empty, where one cell in the far corner
// of a sheet claims a grid of seventeen thousand million.
constexpr std::uint64_t kMostCells = 100'000'000;

void ReportFailure(const char* file, const std::string& reason) {
    std::fprintf(stderr, "sonimer: cannot open %s: %s\n", file, reason.c_str());
}

void ReportTooManyCells(const char* file, std::size_t index, const Sheet& sheet,
                        std::uint64_t cells) {
    std::string title;
    AppendEscaped(title, SheetTitle(sheet));
    std::fprintf(stderr,
                 "sonimer: cannot dump %s: sheet %zu (%s) of %u rows by %u columns brings the "
                 "workbook to %llu cells, past the %llu that --dump prints\n",
                 file, index, title.c_str(), unsigned(sheet.RowCount()),
                 unsigned(sheet.ColumnCount()), static_cast<unsigned long long>(cells),
                 static_cast<unsigned long long>(kMostCells));
}

// Prints the worksheets in order until one would take the cells printed past kMostCells; that
// sheet is not begun. A failed write to standard output ends the dump after its sheet.
int DumpWorkbook(const char* file, const Workbook& workbook, const NumberFormat& numbers,
                 CStandardOutput& standardOutput) {
    std::string out;
    std::uint64_t cells = 0;
    for (std::size_t i = 0; i < workbook.SheetCount(); ++i) {
        const Sheet* sheet = workbook.SheetAt(i);
        if (sheet == nullptr) {
            continue;
        }
        cells += std::uint64_t(sheet->RowCount()) * sheet->ColumnCount();
        if (cells > kMostCells) {
            standardOutput.Finish(1);
            ReportTooManyCells(file, i, *sheet, cells);
            return 1;
        }
        ProbeImport(ImportStep::Dump, i);
        DumpSheet(i, *sheet, numbers, out, standardOutput);
        // A sheet printed is written out whole, whatever happens to the next.
        if (!WriteOut(out, standardOutput)) {
            break;
        }
    }
    return standardOutput.Finish(0);
}

} // namespace

int RunWorkbookDump(const CCommandLine& commandLine, const NumberFormat& numbers) {
    const char* file = commandLine.Workbook().constData();
    CStandardOutput standardOutput;
    try {
        const std::unique_ptr<Workbook> workbook = OpenWorkbookFile(file);
        if (workbook->Error() != WorkbookError::None) {
            ReportFailure(file, WorkbookFailureText(workbook->Error(), workbook->Cause()));
            return 1;
        }
        return DumpWorkbook(file, *workbook, numbers, standardOutput);
    } catch (const std::bad_alloc&) {
        // What was written out stays; the text not yet written went with the stack.
        standardOutput.Finish(1);
        ReportFailure(file, WorkbookFailureText(WorkbookError::OutOfMemory, 0));
        return 1;
    }
}
