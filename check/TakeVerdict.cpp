#include "check/TakeVerdict.h"

#include <QStringList>

#include <cmath>

// A number and its unit are joined by a no-break space (U+00A0), so that a wrapped line never
// leaves the unit alone at the start of the next.

namespace {

// A level as the speaker reads it: whole decibels, with a true minus sign.
QString WholeDecibels(double level) {
    // Halves round away from zero, so -6.5 reads as 7 with a minus sign, while -0.4 becomes a
    // plain 0.
    const long rounded = std::lround(level);
    return rounded < 0 ? QStringLiteral("\u2212%1").arg(-rounded) : QString::number(rounded);
}

} // namespace

TakeVerdict::Rating TakeVerdict::Grade() const {
    if (lostSeconds > 0 || empty || noInput || silenceOnly || clippedRuns > 0 || tooQuiet ||
        startsCutOff || endsCutOff) {
        return Rating::fault;
    }
    return noisy || !LateStartText().isEmpty() ? Rating::warning : Rating::ok;
}

QString TakeVerdict::Text() const {
    QStringList findings;
    if (lostSeconds > 0) {
        findings << QStringLiteral("lost %1\u00A0s of sound").arg(lostSeconds, 0, 'f', 2);
    }
    if (empty) {
        findings << QStringLiteral("empty");
    } else if (noInput) {
        findings << QStringLiteral("no sound from the input");
    } else if (silenceOnly) {
        findings << QStringLiteral("silence only");
    }
    if (clippedRuns > 0) {
        findings << QStringLiteral("clipped %1\u00D7").arg(clippedRuns);
    }
    if (tooQuiet) {
        findings << QStringLiteral("too quiet: peak %1\u00A0dBFS").arg(WholeDecibels(peakDb));
    }
    if (startsCutOff) {
        findings << QStringLiteral("starts cut off");
    }
    if (endsCutOff) {
        findings << QStringLiteral("ends cut off");
    }
    if (noisy) {
        findings << QStringLiteral("noisy: floor %1\u00A0dBFS").arg(WholeDecibels(noiseFloorDb));
    }
    if (const QString late = LateStartText(); !late.isEmpty()) {
        findings << late;
    }
    return findings.isEmpty() ? QStringLiteral("ok") : findings.join(QStringLiteral(", "));
}

QString TakeVerdict::LateStartText() const {
    if (!(lateStartSeconds > kLateStartSeconds)) {
        return {};
    }
    return QStringLiteral("began %1\u00A0s after the key").arg(lateStartSeconds, 0, 'f', 2);
}
