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

QString KeptFolder(const QString& folder, const QString& name) {
    return folder + u'/' + QLatin1StringView(kPreviousFolder) + u'/' + name;
}

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

int OpenFolder(const QString& path) {
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

} // namespace

EarlierTakeNumbers FindEarlierTakes(const QString& folder, const QString& name) {
    const Descriptor kept{OpenFolder(KeptFolder(folder, name))};
    if (kept.fd < 0) {
        return {};
    }
    return ReadEarlierTakeNumbers(kept.fd);
}

QString EarlierTakePath(const QString& folder, const QString& name, unsigned long n) {
    return KeptFolder(folder, name) + u'/' + QString::number(n) + QStringLiteral(".wav");
}

QString EarlierTakesText(int count) {
    if (count == 0) {
        return {};
    }
    return count == 1 ? QStringLiteral("1 earlier take kept")
                      : QStringLiteral("%1 earlier takes kept").arg(count);
}

bool RestoreEarlierTake(const QString& folder, const QString& name, QString* failure) {
    const QString what =
        QStringLiteral("Cannot restore the earlier take of %1")
            .arg(QDir::toNativeSeparators(folder + u'/' + name + QStringLiteral(".wav")));
    const Descriptor takes{OpenFolder(folder)};
    const Descriptor kept{OpenFolder(KeptFolder(folder, name))};
    const EarlierTakeNumbers earlier = ReadEarlierTakeNumbers(kept.fd);
    if (earlier.highest == 0 || takes.fd < 0 || kept.fd < 0) {
        *failure = QStringLiteral("%1: no earlier take is kept").arg(what);
        return false;
    }
    const QByteArray fileName = QFile::encodeName(name) + ".wav";
    const CTakeNameLock lock(takes.fd, fileName);
    if (lock.Error() != 0) {
        *failure = lock.Error() == EWOULDBLOCK
                       ? QStringLiteral("%1: the take is being recorded").arg(what)
                       : TakeFailureText(what, lock.Error());
        return false;
    }
    // The take under the name stays on disk as the newest earlier take.
    QByteArray keptName;
    struct stat current {};
    if (::fstatat(takes.fd, fileName.constData(), &current, AT_SYMLINK_NOFOLLOW) == 0 &&
        !LinkAsNewestEarlierTake(takes.fd, fileName, kept.fd, &keptName)) {
        *failure = TakeFailureText(what, errno);
        return false;
    }
    const QByteArray restored = QByteArray::number(qulonglong(earlier.highest)) + ".wav";
    if (::renameat(kept.fd, restored.constData(), takes.fd, fileName.constData()) != 0) {
        *failure = TakeFailureText(what, errno);
        if (!keptName.isEmpty()) {
            ::unlinkat(kept.fd, keptName.constData(), 0);
        }
        return false;
    }
    return true;
}
