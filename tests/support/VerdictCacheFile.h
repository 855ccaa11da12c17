#pragma once

#include "check/CVerdictCache.h"
#include "tests/support/FileBytes.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QString>

#include <functional>

// The verdict cache file of a take folder, as the tests read and forge it: its first line,
// one line per take of tab-separated fields (the name, the device, inode, size, modification
// and status-change times, then the verdict's measures and findings) and the checksum line.

inline QString VerdictCacheOf(const QString& folder) {
    return folder + u'/' + QLatin1StringView(CVerdictCache::kCacheFile);
}

// The fields of the cache's line for the file name, or none.
inline QList<QByteArray> VerdictCacheLine(const QString& folder, const QByteArray& name) {
    for (const QByteArray& line : ReadFileBytes(VerdictCacheOf(folder)).split('\n')) {
        if (line.startsWith(name + '\t')) {
            return line.split('\t');
        }
    }
    return {};
}

// Rewrites each take's line of the folder's cache through edit and signs the file anew, as if
// the program had written it: a forged verdict tells whether the program took the cache's word
// or read the take.
inline void ForgeVerdictCache(const QString& folder,
                              const std::function<void(QList<QByteArray>& fields)>& edit) {
    QList<QByteArray> lines = ReadFileBytes(VerdictCacheOf(folder)).split('\n');
    QByteArray text = lines.first() + '\n';
    for (qsizetype i = 1; i < lines.size() && !lines[i].startsWith("sha256 "); ++i) {
        QList<QByteArray> fields = lines[i].split('\t');
        edit(fields);
        text += fields.join('\t') + '\n';
    }
    WriteFile(VerdictCacheOf(folder),
              text + "sha256 " +
                  QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex() + '\n');
}

// Fields of a line besides the name: the status-change time and the length in seconds.
inline constexpr int kCacheChangedField = 5;
inline constexpr int kCacheSecondsField = 6;
