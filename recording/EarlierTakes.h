#pragma once

#include "wave/EarlierTakeFiles.h"

#include <QString>

// The earlier takes of a take name that the take folder keeps: previous/NAME/N.wav, the
// highest N the most recent (see CTakeFile).

// How many earlier takes of name folder keeps, and the number of the most recent (0: none).
EarlierTakeNumbers FindEarlierTakes(const QString& folder, const QString& name);
// The file of earlier take number n of name.
QString EarlierTakePath(const QString& folder, const QString& name, unsigned long n);
// "2 earlier takes kept", or an empty string for none.
QString EarlierTakesText(int count);

// Makes the most recent earlier take of name its take again: the file under the name is kept
// as an earlier take first (one above the highest number), then the earlier file takes the
// name in one step, so the name always holds a whole take and no file is lost. Refused while
// a take of that name is being written. On false nothing changed and failure says why.
bool RestoreEarlierTake(const QString& folder, const QString& name, QString* failure);
