/*
 * Guesses whether a sheet's first row is a header, and reads and sets that choice for a workbook.
 * LooksLikeHeaderRow compares the name cell of row 0 with the take names below: they must form one
 * numbered series that the header does not fit. The choice is stored in the marks of each list, so
 * SetHeaderRow writes it to all lists of the workbook, while HasHeaderRow is content with one that
 * has it.
 */
#include "recording/HeaderRow.h"

#include "recording/CPromptListCtrl.h"
#include "recording/CRecordingSession.h"
#include "recording/PromptSheet.h"
#include "recording/RecordingControl.h"

#include "workbook/reader/Sheet.h"

#include "workbook/reader/CellText.h"

#include <QChar>

#include <algorithm>

namespace {

// Takes any Unicode decimal digit, not just 0 to 9, but looks at one UTF-16 unit, so a digit
// stored as a surrogate pair is not seen as one.
bool IsDigit(char16_t unit) {
    return QChar::isDigit(char32_t(unit));
}

std::size_t SkipDigits(const TakeNameUnits& text, std::size_t at) {
    while (at < text.size() && IsDigit(text[at])) {
        ++at;
    }
    return at;
}

// Whether a and b are the same text but for their runs of digits, which may differ in value
// and in length.
bool SameShape(const TakeNameUnits& a, const TakeNameUnits& b) {
    std::size_t i = 0;
    std::size_t j = 0;
    // For "day9" and "day10" the letters match one by one, then both runs of digits are skipped
    // whole and both texts end together. "day" and "day1" differ, as the second has units left
    // over.
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            i = SkipDigits(a, i);
            j = SkipDigits(b, j);
        } else if (a[i] == b[j]) {
            ++i;
            ++j;
        } else {
            return false;
        }
    }
    return i == a.size() && j == b.size();
}

bool HasDigit(const TakeNameUnits& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsDigit(text[i])) {
            return true;
        }
    }
    return false;
}

// An empty text is blank too.
bool IsBlank(const TakeNameUnits& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!QChar::isSpace(char32_t(text[i]))) {
            return false;
        }
    }
    return true;
}

// The units of a cell's text; a number is written into buffer, which they then point into.
TakeNameUnits UnitsOf(const Cell& cell, const NumberFormat& numbers, std::u16string& buffer) {
    if (cell.Kind() != CellKind::Integer && cell.Kind() != CellKind::Real) {
        return TakeNameUnits::OfText(cell);
    }
    buffer.clear();
    AppendCellText(buffer, cell, numbers);
    return TakeNameUnits(std::u16string_view(buffer));
}

// Whether a row below row 0 has header as the text of its name cell. The index answers for a
// take name; another text is looked for in the cells.
bool UsedBelow(const TakeNameIndex& names, const TakeNameUnits& header,
               const NumberFormat& numbers) {
    // Row 0 can only be the first entry. Its next is negative when no later row has the same name.
    if (!names.rows.empty() && names.rows.front() == 0) {
        return names.next.front() >= 0;
    }
    bool used = false;
    // Apart from the caller's buffer, since header may point into that one and would be
    // overwritten by the first number read here.
    std::u16string buffer;
    names.cells->VisitCells(
        [&](std::uint32_t row, std::uint32_t column, const Cell& cell) {
            used = used || (row > 0 && column == std::uint32_t(kTakeNameColumn) &&
                            UnitsOf(cell, numbers, buffer) == header);
        },
        std::uint32_t(kTakeNameColumn + 1));
    return used;
}

} // namespace

bool LooksLikeHeaderRow(const TakeNameIndex& names, const NumberFormat& numbers) {
    const Sheet& cells = *names.cells;
    if (cells.ColumnCount() <= std::uint32_t(kTakeNameColumn)) {
        return false;
    }
    std::u16string headerText;
    const TakeNameUnits header =
        UnitsOf(cells.CellAt(0, std::uint32_t(kTakeNameColumn)), numbers, headerText);
    // A text that turns up again further down is taken for content, not for a column's title.
    if (IsBlank(header) || UsedBelow(names, header, numbers)) {
        return false;
    }
    TakeNameUnits shape; // the first take name below the header
    int named = 0;
    for (std::size_t entry = 0; entry < names.rows.size(); ++entry) {
        // Row 0 is the row in question, so it must neither set the shape nor count as a name.
        if (names.rows[entry] == 0) {
            continue;
        }
        const TakeNameUnits& name = names.names[entry];
        if (named == 0) {
            shape = name;
        }
        // One name without a digit, or of another shape than the first, settles it as no header.
        if (!HasDigit(name) || !SameShape(shape, name)) {
            return false;
        }
        ++named;
    }
    // A single name shows no series. "Name" above "s01" and "s02" is a header; "s00" above them
    // has their shape and is the first take.
    return named >= 2 && !SameShape(shape, header);
}

QString ShownWorkbook(const CRecordingSession& session) {
    const CPromptListCtrl* shown = ShownList(session);
    for (const SheetEntry& sheet : session.m_sheets) {
        if (sheet.list == shown) {
            return sheet.workbook;
        }
    }
    // Empty when the list shown belongs to none of the session's sheets.
    return {};
}

bool HasHeaderRow(const CRecordingSession& session, const QString& workbook) {
    return std::any_of(session.m_sheets.begin(), session.m_sheets.end(),
                       [&](const SheetEntry& sheet) {
                           return sheet.workbook == workbook && sheet.list->Marks().HasHeaderRow();
                       });
}

void SetHeaderRow(CRecordingSession& session, const QString& workbook, bool on) {
    for (const SheetEntry& sheet : session.m_sheets) {
        if (sheet.workbook == workbook) {
            sheet.list->Marks().SetHeaderRow(on);
        }
    }
    // Called once, after the loop, when the workbook's lists agree again.
    ShowTakeLine(session);
}
