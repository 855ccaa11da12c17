#include "check/OutputRefusal.h"

#include "wave/FolderEntries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How deep below the take folder a file is looked for: previous/NAME/N.wav, .recording/....
constexpr int kFolderDepth = 4;

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the open folder, or a folder below it, holds the file under any name; links are not
// followed.
bool FolderHolds(int folder, const struct stat& file, int depth) {
    bool held = false;
    ForEachFolderEntry(folder, [&](const char* name) {
        struct stat entry {};
        if (held || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 ||
            ::fstatat(folder, name, &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            return;
        }
        held = SameFile(entry, file);
        if (!held && S_ISDIR(entry.st_mode) && depth > 0) {
            const int below =
                ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (below >= 0) {
                held = FolderHolds(below, file, depth - 1);
                ::close(below);
            }
        }
    });
    return held;
}

bool FolderPathHolds(const QString& folder, const struct stat& file) {
    const int open =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (open < 0) {
        return false;
    }
    const bool held = FolderHolds(open, file, kFolderDepth);
    ::close(open);
    return held;
}

// Whether the regular file at path begins as a WAV file does. Opened without waiting, and
// read only once it is known to be a regular file, in case it was swapped meanwhile.
bool HoldsWaveHeader(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat opened {};
    char header[12] = {};
    const bool wave = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
                      ::read(fd, header, sizeof header) == ssize_t(sizeof header) &&
                      std::memcmp(header, "RIFF", 4) == 0 &&
                      std::memcmp(header + 8, "WAVE", 4) == 0;
    ::close(fd);
    return wave;
}

bool IsWaveName(const QString& name) {
    return name.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive);
}

// Whether path, made canonical, is the take folder's or below it.
bool IsInside(const QString& canonical, const QString& takeFolder) {
    return !takeFolder.isEmpty() && canonical.startsWith(takeFolder + u'/');
}

QString Refused(const QString& file, const char* what) {
    return QStringLiteral("%1 %2; the list is not written over it").arg(file, QLatin1String(what));
}

// The refusal of one file by where its name stands: takeFolder canonical, or empty when the
// workbook has none.
QString NameRefusal(const QString& file, const QString& takeFolder) {
    if (IsWaveName(file)) {
        return Refused(file, "is a WAV file");
    }
    const QFileInfo info(file);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (IsInside(folder, takeFolder) ||
        (folder == takeFolder && !folder.isEmpty() && info.fileName().startsWith(u'.'))) {
        return QStringLiteral("%1 is inside the take folder %2; the list is not written there")
            .arg(file, takeFolder);
    }
    return {};
}

// The refusal of one file by what stands under its name.
QString FileRefusal(const QString& file, const QString& takeFolder, const struct stat* workbook) {
    const QByteArray path = QFile::encodeName(file);
    struct stat named {};
    if (::lstat(path.constData(), &named) != 0) {
        return {}; // a new name; any other reason is the write's to tell
    }
    struct stat target = named;
    const bool link = S_ISLNK(named.st_mode);
    if (link && ::stat(path.constData(), &target) != 0) {
        return {}; // a link to nothing, which the list replaces
    }
    if (workbook && SameFile(target, *workbook)) {
        return Refused(file, "is the workbook");
    }
    if (!S_ISREG(target.st_mode)) {
        return Refused(file, "is not a regular file");
    }
    const QString resolved = link ? QFileInfo(file).canonicalFilePath() : QString();
    if (IsWaveName(resolved) || HoldsWaveHeader(path)) {
        return Refused(file, "is a WAV file");
    }
    if (IsInside(resolved, takeFolder) || ((link || target.st_nlink > 1) && !takeFolder.isEmpty() &&
                                           FolderPathHolds(takeFolder, target))) {
        return QStringLiteral("%1 is a link to a file in the take folder %2; the list is not "
                              "written over it")
            .arg(file, takeFolder);
    }
    return {};
}

} // namespace

QString OutputRefusal(const QStringList& files, const QString& workbook,
                      const QString& takeFolder) {
    struct stat workbookFile {};
    const bool hasWorkbook = ::stat(QFile::encodeName(workbook).constData(), &workbookFile) == 0;
    const QString folder =
        takeFolder.isEmpty() ? QString() : QFileInfo(takeFolder).canonicalFilePath();
    for (const QString& file : files) {
        QString refusal = NameRefusal(file, folder);
        if (refusal.isEmpty()) {
            refusal = FileRefusal(file, folder, hasWorkbook ? &workbookFile : nullptr);
        }
        if (!refusal.isEmpty()) {
            return refusal;
        }
    }
    return {};
}
