/*
 * Stores choices per workbook in the settings, under keys that KeyOf derives from the workbook's
 * path; readers and writers share no other state, and both flags read as false until set.
 */
#include "ui/WorkbookSettings.h"

#include "check/SpeakerFolder.h"
#include "platform/CSettings.h"

#include <QCryptographicHash>

namespace {

const char* const kHeaderRow = "headerRow";
const char* const kHeaderRowOffered = "headerRowOffered";
const char* const kSpeaker = "speaker";

// Hashing turns the path into 40 hex digits, so its slashes add no levels to the key. Another
// spelling of the same path gives another key.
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

QString SpeakerSetting(const CSettings& settings, const QString& workbook, bool* refused) {
    const QString key = KeyOf(workbook, kSpeaker);
    const QVariant stored = settings.Value(key);
    // A value of another type is not converted: a stored number 12 does not become speaker "12".
    const QString speaker = stored.typeId() == QMetaType::QString ? stored.toString() : QString();
    *refused = settings.Contains(key) && !IsSpeakerId(speaker);
    return *refused ? QString() : speaker;
}

void RememberSpeaker(CSettings& settings, const QString& workbook, const QString& speaker) {
    if (speaker.isEmpty()) {
        // Removed rather than stored empty, so that SpeakerSetting finds no key and does not
        // report a refusal.
        settings.Remove(KeyOf(workbook, kSpeaker));
    } else {
        settings.SetValue(KeyOf(workbook, kSpeaker), speaker);
    }
}
