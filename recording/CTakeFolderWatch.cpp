#include "recording/CTakeFolderWatch.h"

#include "wave/TakeName.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr size_t kTakeSuffixLength = sizeof TakeName::kSuffix - 1;
// Long enough to gather the few changes a take start or a copy makes.
constexpr int kRescanDelayMs = 20;

bool IsFile(DIR* dir, const dirent* entry) {
    if (entry->d_type == DT_REG) {
        return true;
    }
    if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) {
        return false;
    }
    // A link, or an entry whose type the file system does not tell, needs a stat. Flag 0 follows
    // links, so a link to a regular file counts and a dangling one does not.
    struct stat info {};
    return ::fstatat(::dirfd(dir), entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
}

// The names of the take files in folder: its files NAME.wav, by NAME as the file system
// has it. Read with readdir rather than QDir, which would look at every entry's attributes,
// and not decoded, as only the names that change are needed as text.
QSet<QByteArray> ReadTakeNames(const QString& folder) {
    QSet<QByteArray> names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const size_t length = std::strlen(entry->d_name);
        // A file named just like the suffix would give an empty take name, so it is dropped as
        // well. IsFile comes last, as it may cost a stat.
        if (length <= kTakeSuffixLength ||
            std::memcmp(entry->d_name + length - kTakeSuffixLength, TakeName::kSuffix,
                        kTakeSuffixLength) != 0 ||
            !IsFile(dir, entry)) {
            continue;
        }
        names.insert(QByteArray(entry->d_name, qsizetype(length - kTakeSuffixLength)));
    }
    ::closedir(dir);
    return names;
}

} // namespace

CTakeFolderWatch::CTakeFolderWatch(const QString& folder) : m_strFolder(folder) {
    m_rescan.setSingleShot(true);
    m_rescan.setInterval(kRescanDelayMs);
    connect(&m_rescan, &QTimer::timeout, this, &CTakeFolderWatch::Rescan);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_rescan,
            qOverload<>(&QTimer::start));
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &CTakeFolderWatch::OnFileChanged);
    Watch();
    m_present = ReadTakeNames(m_strFolder);
    WatchFiles();
}

bool CTakeFolderWatch::IsDone(const QString& name) const {
    return m_present.contains(QFile::encodeName(name)) && !IsRunning(name);
}

// The watch ends when the folder goes; the folder made again is watched from then on.
void CTakeFolderWatch::Watch() {
    if (m_watcher.directories().isEmpty() && QFileInfo(m_strFolder).isDir()) {
        m_watcher.addPath(m_strFolder);
    }
}

// Only names are read here, never a file's contents or state: the files that changed are
// those the watch told of.
void CTakeFolderWatch::Rescan() {
    Watch();
    QSet<QByteArray> present = ReadTakeNames(m_strFolder);
    QSet<QString> changed = std::exchange(m_written, {});
    for (const QByteArray& name : std::as_const(m_present)) {
        if (!present.contains(name)) {
            changed.insert(QFile::decodeName(name));
            StopWatchingFile(QFile::decodeName(name));
        }
    }
    for (const QByteArray& name : std::as_const(present)) {
        if (!m_present.contains(name)) {
            changed.insert(QFile::decodeName(name));
        }
    }
    m_present = std::move(present);
    WatchFiles();
    if (!changed.isEmpty()) {
        emit takesChanged(changed.values());
    }
}

// A watch that cannot be added (the system's limit of watches reached) leaves that take's
// in-place changes untold; its replacement, removal or renaming is still told by the folder's
// watch.
void CTakeFolderWatch::WatchFiles() {
    QStringList paths;
    for (const QByteArray& name : std::as_const(m_present)) {
        if (!m_watched.contains(name) && !IsRunning(QFile::decodeName(name))) {
            m_watched.insert(name);
            paths << TakeName(m_strFolder, QFile::decodeName(name)).FilePath();
        }
    }
    if (!paths.isEmpty()) {
        m_watcher.addPaths(paths);
    }
}

// The watch goes with the change: the name may hold another file by now, which the rescan
// watches instead.
void CTakeFolderWatch::OnFileChanged(const QString& path) {
    const QString name = QFileInfo(path).fileName().chopped(int(kTakeSuffixLength));
    StopWatchingFile(name);
    m_written.insert(name);
    m_rescan.start();
}

void CTakeFolderWatch::StopWatchingFile(const QString& name) {
    if (m_watched.remove(QFile::encodeName(name))) {
        m_watcher.removePath(TakeName(m_strFolder, name).FilePath());
    }
}

void CTakeFolderWatch::Recheck(const QString& name) {
    if (name.isEmpty()) {
        return;
    }
    const QFileInfo file(TakeName(m_strFolder, name).FilePath());
    if (file.isFile()) {
        m_present.insert(QFile::encodeName(name));
    } else {
        m_present.remove(QFile::encodeName(name));
    }
}

void CTakeFolderWatch::SetRunningTake(const QString& name) {
    const QString ended = std::exchange(m_strRunning, name);
    // Read before the file is looked at again, which by now holds the new take.
    m_bEarlierKept = !name.isEmpty() && m_present.contains(QFile::encodeName(name));
    Watch();
    Recheck(ended);
    Recheck(name);
    // The running take's file changes all the time; it is watched again once it has ended.
    if (!name.isEmpty()) {
        StopWatchingFile(name);
    }
    WatchFiles();
    QStringList changed;
    for (const QString& each : {ended, name}) {
        if (!each.isEmpty() && !changed.contains(each)) {
            changed << each;
        }
    }
    if (!changed.isEmpty()) {
        emit takesChanged(changed);
    }
}
