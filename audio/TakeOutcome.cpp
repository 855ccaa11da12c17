#include "audio/TakeOutcome.h"

#include "platform/ServerErrorText.h"
#include "wave/CTakeFile.h"

#include <QFileInfo>

bool TakeOutcome::LostSound() const {
    return soundLost || inputFailure != MMSYSERR_NOERROR;
}

QString TakeOutcome::WriteFailureText() const {
    return written ? QString() : QString::fromLatin1(kUnableToWrite);
}

QString TakeOutcome::LossText() const {
    QStringList causes;
    if (inputFailure != MMSYSERR_NOERROR) {
        causes << QStringLiteral("the take ended early: %1")
                      .arg(QString::fromStdString(FullWaveErrorText(inputFailure)));
    }
    if (soundLost) {
        causes << QStringLiteral("%1 s of sound were lost (the sound input stalled, or the take "
                                 "could not keep up with it)")
                      .arg(lostSeconds, 0, 'f', 2);
    }
    if (causes.isEmpty()) {
        return {};
    }
    return QStringLiteral("%1: %2").arg(QFileInfo(fileName).fileName(),
                                        causes.join(QStringLiteral("; ")));
}

QStringList TakeOutcome::Messages() const {
    QStringList messages;
    for (const QString& text : {WriteFailureText(), LossText()}) {
        if (!text.isEmpty()) {
            messages << text;
        }
    }
    return messages;
}
