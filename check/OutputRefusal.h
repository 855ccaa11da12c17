#pragma once

#include <QString>
#include <QStringList>

// Why a list must not go to files, or an empty string when it may. A file is refused when,
// under its own name or through a link (symbolic or hard, compared by device and inode), it is
// - the workbook;
// - a WAV file: named so, or holding a RIFF WAVE header;
// - inside the workbook's take folder takeFolder: in a folder below it, a hidden entry of it,
//   or a file there reached through a link;
// - anything but a regular file: a folder, a FIFO or a device, which is never opened.
// A new name, or a symbolic link to nothing, may be written: the list replaces the link.
QString OutputRefusal(const QStringList& files, const QString& workbook, const QString& takeFolder);
