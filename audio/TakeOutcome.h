#pragma once

#include "platform/SoundFailure.h"

#include <QString>
#include <QStringList>

// What became of one take once its file is complete: whether all of it reached the disk,
// whether the sound input ended it early, and how much sound its capture lost. The recorder
// hands it to its owner; the owner decides how to tell the user (Messages gives the texts).
struct TakeOutcome {
    QString fileName;    // the take's file, ".wav" included; empty: no take
    bool written = true; // every byte of the take reached its file
    // Why the take's file could not be made or take its name, naming the file; empty when it
    // was. Such a take has no file, and any earlier file of the name is as it was.
    QString fileFailure;
    SoundFailure inputFailure; // why the sound input ended the take early; none: it did not
    bool soundLost = false;    // the capture could not keep all of the sound
    double lostSeconds = 0;    // how much, as far as known (an overrun's length is not)
    double seconds = 0;        // the length of the take's sound
    // How long after its key the take's first sound was heard: the input opened later
    // than the key (sound from before it opened does not exist). 0: at its key.
    double lateStartSeconds = 0;
    QString inputName; // the description of the input the take recorded from
    // The take reached the 4 GiB limit of a WAV file and ended there, its file complete.
    bool sizeLimit = false;

    // Whether any sound is missing from the take: lost, or cut off by the input.
    bool LostSound() const;
    // Whether the take holds no sound although it was written and its input did not fail:
    // the input delivered nothing between its keys.
    bool Empty() const;
    // fileFailure when there is one, else "Unable to write to file" when bytes of the take
    // did not reach its file, else empty.
    QString WriteFailureText() const;
    // "NAME.wav: the take reached the 4 GiB limit ..." when it did, else empty.
    QString SizeLimitText() const;
    // "NAME.wav: " and what the take lost (empty, ended early, the input gone, sound lost), or
    // empty when nothing.
    QString LossText() const;
    // The texts for the user, in the order they are shown: the write failure, the size
    // limit, then the loss.
    QStringList Messages() const;
};
