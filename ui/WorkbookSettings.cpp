#include "ui/WorkbookSettings.h"

#include "platform/CSettings.h"

#include <QCryptographicHash>

namespace {

const char* const kHeaderRow = "headerRow";
const char* const kHeaderRowOffered = "headerRowOffered";

QString KeyOf(const QString& workbook, const char* value) {
    const QByteArray hash =
        QCryptographicHash::hash(workbook.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("workbooks/%1/%2").arg(QString::fromLatin1(hash), QLatin1String(value));
}

} // namespace

bool HeaderRowSetting(const CSettings& settings, const QString& workbook) {
    return settings.Value(KeyOf(workbook, kHeaderRow), false).toBool();
}

void RememberHeaderRow(CSettings& settings, const QString& workbook, bool on) {
    settings.SetValue(KeyOf(workbook, kHeaderRow), on);
}

bool HeaderRowOffered(const CSettings& settings, const QString& workbook) {
    return settings.Value(KeyOf(workbook, kHeaderRowOffered), false).toBool();
}

void RememberHeaderRowOffered(CSettings& settings, const QString& workbook) {
    settings.SetValue(KeyOf(workbook, kHeaderRowOffered), true);
}
