#include "recording/HeaderRow.h"

#include "recording/CPromptListCtrl.h"
#include "recording/CRecordingSession.h"
#include "recording/PromptSheet.h"
#include "recording/RecordingControl.h"

#include "workbook/reader/Sheet.h"

#include <QStringView>

#include <algorithm>

namespace {

qsizetype SkipDigits(QStringView text, qsizetype at) {
    while (at < text.size() && text[at].isDigit()) {
        ++at;
    }
    return at;
}

// Whether a and b are the same text but for their runs of digits, which may differ in value
// and in length.
bool SameShape(QStringView a, QStringView b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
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

bool HasDigit(QStringView text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

} // namespace

bool LooksLikeHeaderRow(std::shared_ptr<const Sheet> cells, const NumberFormat& numbers) {
    if (cells->ColumnCount() <= std::uint32_t(kTakeNameColumn)) {
        return false;
    }
    const PromptSheet below = SheetPrompts(QString(), std::move(cells), 1, numbers);
    const QString header = below.cellText(0, kTakeNameColumn);
    if (header.trimmed().isEmpty()) {
        return false;
    }
    QString shape; // the first take name below the header
    int named = 0;
    for (const int row : below.rows) {
        const QString name = below.cellText(row, kTakeNameColumn);
        if (name == header) {
            return false;
        }
        if (!IsTakeName(name)) {
            continue;
        }
        if (named == 0) {
            shape = name;
        }
        if (!HasDigit(name) || !SameShape(shape, name)) {
            return false;
        }
        ++named;
    }
    return named >= 2 && !SameShape(shape, header);
}

QString ShownWorkbook(const CRecordingSession& session) {
    const CPromptListCtrl* shown = ShownList(session);
    for (const SheetEntry& sheet : session.m_sheets) {
        if (sheet.list == shown) {
            return sheet.workbook;
        }
    }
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
    ShowTakeLine(session);
}
