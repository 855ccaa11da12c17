#pragma once

#include "platform/RegularFile.h"

#include <QByteArray>
#include <QString>

#include <cerrno>

// The earlier takes of a take name are kept in the take's folder as previous/STEM/N.wav, STEM
// the take's file name less ".wav" and N from 1 up; the highest N is the most recent. A take
// that replaces a file under its name first links that file there, so no take is ever lost.

// The number N of a file name "N.wav" (decimal digits only), or 0 when it is no such name.
unsigned long EarlierTakeNumber(const QByteArray& fileName);

// The files "N.wav" (N from 1 up) in an open folder of earlier takes: how many there are, and
// the highest N (0 when there is none).
struct EarlierTakeNumbers {
    int count = 0;
    unsigned long highest = 0;
};
EarlierTakeNumbers ReadEarlierTakeNumbers(int folder);

// Links the file name in the open folder into the open folder kept as its newest earlier take,
// N.wav with N one above the highest there (higher while a name is taken); the link's name
// goes to keptName. On false errno says why: kNoEarlierTakeNumberLeft when the highest is
// already the largest number, so the file stays under its name alone; kNotARegularFile when
// the name holds no take but a FIFO, a device, a folder or a symbolic link, left as it is.
bool LinkAsNewestEarlierTake(int folder, const QByteArray& name, int kept, QByteArray* keptName);
inline constexpr int kNoEarlierTakeNumberLeft = EOVERFLOW;

// Whether name in the open folder is a regular file, links not followed; on false errno says
// why (kNotARegularFile for anything else there).
bool IsTakeFileAt(int folder, const QByteArray& name);

// "what: the system's reason for error", or that no earlier-take number is left.
QString TakeFailureText(const QString& what, int error);
