/*
 * Reports the earlier takes kept of a take and brings the newest one back. RestoreEarlierTake
 * opens both folders once and works relative to those descriptors, so all its steps act on the
 * same two folders. It takes the name's lock, links the present file among the earlier takes, and
 * only then renames the earlier one over it.
 */
#include "recording/EarlierTakes.h"

#include "wave/CTakeNameLock.h"
#include "wave/EarlierTakeFiles.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int fd;
    ~Descriptor() {
        // Negative when the folder could not be opened; there is nothing to close then.
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

int OpenFolder(const QString& path) {
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

} // namespace

EarlierTakeNumbers FindEarlierTakes(const TakeName& take) {
    const Descriptor kept{OpenFolder(take.KeptFolder())};
    // Without a folder of kept files there are no earlier takes.
    if (kept.fd < 0) {
        return {};
    }
    return ReadEarlierTakeNumbers(kept.fd);
}

QString EarlierTakesText(int count) {
    if (count == 0) {
        return {};
    }
    return count == 1 ? QStringLiteral("1 earlier take kept")
                      : QStringLiteral("%1 earlier takes kept").arg(count);
}

bool RestoreEarlierTake(const TakeName& take, QString* failure, bool running) {
    const QString what = QStringLiteral("Cannot restore the earlier take of %1")
                             .arg(QDir::toNativeSeparators(take.FilePath()));
    const Descriptor takes{OpenFolder(take.Folder())};
    const Descriptor kept{OpenFolder(take.KeptFolder())};
    const EarlierTakeNumbers earlier = ReadEarlierTakeNumbers(kept.fd);
    if (earlier.highest == 0 || takes.fd < 0 || kept.fd < 0) {
        *failure = QStringLiteral("%1: no earlier take is kept").arg(what);
        return false;
    }
    const QByteArray fileName = TakeName::FileOf(QFile::encodeName(take.Stem()));
    // Held until the function returns, so it covers both the link and the rename. Declared after
    // takes, it is destroyed before that descriptor is closed.
    const CTakeNameLock lock(takes.fd, take);
    if (running || lock.Error() != 0) {
        *failure = running || lock.Error() == EWOULDBLOCK
                       ? QStringLiteral("%1: the take is being recorded").arg(what)
                       : TakeFailureText(what, lock.Error());
        return false;
    }
    // Only a regular file is restored, never a FIFO or a link planted among the earlier takes.
    const QByteArray restored = TakeName::KeptFileName(earlier.highest);
    if (!IsTakeFileAt(kept.fd, restored)) {
        *failure = TakeFailureText(what, errno);
        return false;
    }
    // The take under the name stays on disk as the newest earlier take.
    QByteArray keptName;
    struct stat current {};
    // Skipped when no file has the name. With 3 as the highest number, the present take becomes
    // number 4 and number 3 takes the name; restoring again would bring number 4 back.
    if (::fstatat(takes.fd, fileName.constData(), &current, AT_SYMLINK_NOFOLLOW) == 0 &&
        !LinkAsNewestEarlierTake(takes.fd, fileName, kept.fd, &keptName)) {
        *failure = TakeFailureText(what, errno);
        return false;
    }
    if (::renameat(kept.fd, restored.constData(), takes.fd, fileName.constData()) != 0) {
        *failure = TakeFailureText(what, errno);
        // The name still holds its file, so the extra link is taken away again. The failure text
        // comes first because unlinkat may change errno.
        if (!keptName.isEmpty()) {
            ::unlinkat(kept.fd, keptName.constData(), 0);
        }
        return false;
    }
    return true;
}
