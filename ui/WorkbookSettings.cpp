/*
 * Keeps two yes-or-no flags per workbook in QSettings; each reader and its writer build the same
 * key through KeyOf, and a flag never written reads as false.
 */
#include "ui/WorkbookSettings.h"

#include <QCryptographicHash>
#include <QSettings>

namespace {

const char* const kHeaderRow = "headerRow";
const char* const kHeaderRowOffered = "headerRowOffered";

QString KeyOf(const QString& workbook, const char* value) {
    // Hashing keeps the path's slashes out of the key, where QSettings would take them for
    // subgroups. The same file under another path gets another key.
    const QByteArray hash =
        QCryptographicHash::hash(workbook.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("workbooks/%1/%2").arg(QString::fromLatin1(hash), QLatin1String(value));
}

} // namespace

bool HeaderRowSetting(const QString& workbook) {
    return QSettings().value(KeyOf(workbook, kHeaderRow), false).toBool();
}

void RememberHeaderRow(const QString& workbook, bool on) {
    QSettings().setValue(KeyOf(workbook, kHeaderRow), on);
}

bool HeaderRowOffered(const QString& workbook) {
    return QSettings().value(KeyOf(workbook, kHeaderRowOffered), false).toBool();
}

void RememberHeaderRowOffered(const QString& workbook) {
    QSettings().setValue(KeyOf(workbook, kHeaderRowOffered), true);
}
