#pragma once

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <sys/stat.h>

// Files the program reads but did not write (a take played back or judged, the verdict cache)
// are opened with this: O_NONBLOCK, so that a FIFO under the name does not hold the open until
// something writes to it, and judged by the descriptor, so that a link to a FIFO or a device
// is refused as well. The caller bounds the size from info before it reads.

// The errno of a file that is there but is no regular file.
inline constexpr int kNotARegularFile = EMEDIUMTYPE;

// Opens path for reading (O_CLOEXEC, plus flags such as O_NOFOLLOW) when it is a regular
// file; its status goes to info. Returns the descriptor, blocking again as any regular file,
// or -1 with errno saying why: kNotARegularFile for anything else.
int OpenRegularFile(const QByteArray& path, int flags, struct stat* info);

// The text of an errno of OpenRegularFile: "not a regular file", or the system's reason.
QString OpenErrorText(int error);
