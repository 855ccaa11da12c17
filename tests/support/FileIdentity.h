#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>

// The inode of the file under path, 0 when there is none: tells a take's new file from an
// earlier file of its name, which the recorder replaces a moment after the take starts.
inline ino_t FileIdentity(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}
