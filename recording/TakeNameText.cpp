// Whether a cell's text names a take: apart from the rest of RecordingControl, which works on
// the lists' widgets, as the command-line take list uses it without them.
#include "recording/RecordingControl.h"

#include <algorithm>

namespace {

const QString kNoName = QStringLiteral("此行没有录音名");
const QString kBrokenText = QStringLiteral("录音名含无效字符");
const QString kSeparator = QStringLiteral("录音名不能含 %1");
const QString kNulCharacter = QStringLiteral("录音名不能含空字符");
const QString kDotsOnly = QStringLiteral("录音名不能只有句点");

bool IsBlank(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

// Why text cannot name a file directly in the take folder because of a character it holds,
// naming the first such character; empty when it holds none.
QString SeparatorReason(const QString& text) {
    for (const QChar c : text) {
        if (c == QChar(0)) {
            return kNulCharacter;
        }
        if (c == u'\\' || c == u'/' || c == u':') {
            return kSeparator.arg(c);
        }
    }
    return {};
}

} // namespace

QString NoTakeNameReason(const QString& text) {
    if (IsBlank(text)) {
        return kNoName;
    }
    if (!text.isValidUtf16()) {
        return kBrokenText;
    }
    if (const QString reason = SeparatorReason(text); !reason.isEmpty()) {
        return reason;
    }
    if (text.count(u'.') == text.size()) {
        return kDotsOnly;
    }
    return {};
}

bool IsTakeName(const QString& text) {
    return NoTakeNameReason(text).isEmpty();
}
