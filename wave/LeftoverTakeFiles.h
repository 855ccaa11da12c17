#pragma once

#include <QByteArray>

// A new take's file, while it has no name of its own, may stand under a hidden name
// ".take-XXXXXXXXXX" in the take folder (see CTakeFile); its writer holds an flock on it for
// as long as the file is open. A writer killed before the file took the take's name leaves it
// there.

inline constexpr char kTemporaryTakePrefix[] = ".take-";

// Removes from the open take folder the hidden files of takes that never took their name: a
// regular file under such a name that was last changed before this process started and that
// no running writer holds. Anything else under such a name is left alone.
void RemoveLeftoverTakeFiles(int folder);
