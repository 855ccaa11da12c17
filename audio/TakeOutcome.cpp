/*
 * Turns what is recorded about a finished take into texts for the user. Messages gathers three
 * texts, each empty when it has nothing to report, and LossText builds its own from several
 * causes. Nothing here changes the outcome.
 */
#include "audio/TakeOutcome.h"

#include "wave/CTakeFile.h"

#include <QFileInfo>

namespace {

constexpr double kSecondsPerHour = 3600;

} // namespace

bool TakeOutcome::LostSound() const {
    return soundLost || bool(inputFailure);
}

bool TakeOutcome::Empty() const {
    // A failed write or input has its own text, so such a take does not count as empty.
    return !fileName.isEmpty() && seconds <= 0 && written && !inputFailure;
}

QString TakeOutcome::WriteFailureText() const {
    // The specific reason wins over the general text, whatever written says.
    if (!fileFailure.isEmpty()) {
        return fileFailure;
    }
    return written ? QString() : QString::fromLatin1(kUnableToWrite);
}

QString TakeOutcome::SizeLimitText() const {
    if (!sizeLimit) {
        return {};
    }
    // 5400 seconds read as 1.50 h.
    return QStringLiteral(
               "%1: the take reached the 4 GiB limit of a WAV file and ends at %2\u00A0h")
        .arg(QFileInfo(fileName).fileName(), QString::number(seconds / kSecondsPerHour, 'f', 2));
}

QString TakeOutcome::LossText() const {
    QStringList causes;
    if (Empty()) {
        causes << QStringLiteral("the take is empty: the sound input delivered nothing");
    }
    // Tested before the general branch, which would catch this code too.
    if (inputFailure.code == SoundError::inputGone) {
        causes << QStringLiteral("the input '%1' went away; the take ends at %2\u00A0s")
                      .arg(inputName, QString::number(seconds, 'f', 2));
    } else if (inputFailure) {
        causes << QStringLiteral("the take ended early: %1")
                      .arg(QString::fromStdString(inputFailure.Text()));
    }
    // Not part of the chain above: a take can both end early and lose sound.
    if (soundLost) {
        causes << QStringLiteral(
                      "%1\u00A0s of sound were lost (the sound input stalled, or the take "
                      "could not keep up with it)")
                      .arg(lostSeconds, 0, 'f', 2);
    }
    if (causes.isEmpty()) {
        return {};
    }
    // Both arguments go in at once, so a "%2" within the file name stays as it is.
    return QStringLiteral("%1: %2").arg(QFileInfo(fileName).fileName(),
                                        causes.join(QStringLiteral("; ")));
}

QStringList TakeOutcome::Messages() const {
    QStringList messages;
    for (const QString& text : {WriteFailureText(), SizeLimitText(), LossText()}) {
        if (!text.isEmpty()) {
            messages << text;
        }
    }
    return messages;
}
