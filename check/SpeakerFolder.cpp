/*
 * Ids are checked and folder paths joined purely as text; SpeakerFolderOf does not check the
 * speaker it gets, so IsSpeakerId has to come first.
 */
#include "check/SpeakerFolder.h"

namespace {

constexpr qsizetype kLongestSpeakerId = 32;

// With neither '/' nor '.' accepted, an id stays a single folder name.
bool IsSpeakerIdChar(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'-' || c == u'_';
}

} // namespace

bool IsSpeakerId(QStringView id) {
    if (id.isEmpty() || id.size() > kLongestSpeakerId || id == u"previous") {
        return false;
    }
    for (const QChar c : id) {
        if (!IsSpeakerIdChar(c)) {
            return false;
        }
    }
    return true;
}

QString SpeakerFolderOf(const QString& takeFolder, const QString& speaker) {
    if (speaker.isEmpty()) {
        return takeFolder;
    }
    // "takes/" and "anna" give "takes/anna/"; "takes" gives "takes/anna".
    const bool slashed = takeFolder.endsWith(u'/');
    return (slashed ? takeFolder : takeFolder + u'/') + speaker + (slashed ? "/" : "");
}
