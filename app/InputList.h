#pragma once

#include "platform/WaveTypes.h"

#include <QString>

// `sonimer --list-inputs`: the sound server's sources, the default first, one a line: the
// name, a tab and the description. 0, or 1 when they cannot be listed (and why is printed).
int RunListInputs();
// The device id of the source named name, for `--record --input`: 0 with *device set;
// otherwise prints why and returns the exit status, 2 when the server has no source of that
// name, 1 when its sources cannot be listed.
int FindInputDevice(const QString& name, UINT* device);
