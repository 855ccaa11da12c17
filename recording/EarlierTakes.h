#pragma once

#include "wave/EarlierTakeFiles.h"
#include "wave/TakeName.h"

#include <QString>

// The earlier takes of a take that its folder keeps: previous/STEM/N.wav, the highest N the
// most recent (see CTakeFile and TakeName).

// How many earlier takes of take its folder keeps, and the number of the most recent (0: none).
EarlierTakeNumbers FindEarlierTakes(const TakeName& take);
// "2 earlier takes kept", or an empty string for none.
QString EarlierTakesText(int count);

// Makes the most recent earlier take of name its take again: the file under the name is kept
// as an earlier take first (one above the highest number), then the earlier file takes the
// name in one step, so the name always holds a whole take and no file is lost. Refused while
// a take of that name is being written, and while running says one runs whose file may not
// hold the name yet (the recorder makes it a moment after the take starts). On false nothing
// changed and failure says why.
bool RestoreEarlierTake(const TakeName& take, QString* failure, bool running = false);
