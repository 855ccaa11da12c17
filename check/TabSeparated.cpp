/*
 * Escapes a cell one UTF-16 unit at a time, so that a TAB inside it becomes a backslash and "t".
 */
#include "check/TabSeparated.h"

QString TabSeparatedCell(const QString& text) {
    QString cell;
    cell.reserve(text.size());
    for (const QChar unit : text) {
        // '\0' counts as false, so a unit without an escape goes to the else branch.
        if (const char escape = TabSeparatedEscape(unit.unicode())) {
            cell += QLatin1Char('\\');
            cell += QLatin1Char(escape);
        } else {
            cell += unit;
        }
    }
    return cell;
}
