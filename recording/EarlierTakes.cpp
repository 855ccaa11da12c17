#include "recording/EarlierTakes.h"

#include "wave/CTakeNameLock.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kPrevious = QStringLiteral("previous");

// The number N of a file name "N.wav", or 0.
unsigned long NumberOf(const QByteArray& fileName) {
    if (!fileName.endsWith(".wav") || fileName.size() == 4) {
        return 0;
    }
    const QByteArray digits = fileName.chopped(4);
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return 0;
        }
    }
    bool ok = false;
    const unsigned long n = digits.toULong(&ok);
    return ok ? n : 0;
}

QString KeptFolder(const QString& folder, const QString& name) {
    return folder + u'/' + kPrevious + u'/' + name;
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

QString Failure(const QString& what, int error) {
    return QStringLiteral("%1: %2").arg(what, qt_error_string(error));
}

} // namespace

EarlierTakes FindEarlierTakes(const QString& folder, const QString& name) {
    EarlierTakes found;
    DIR* dir = ::opendir(QFile::encodeName(KeptFolder(folder, name)).constData());
    if (!dir) {
        return found;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const unsigned long n = NumberOf(QByteArray(entry->d_name));
        if (n > 0) {
            ++found.count;
            found.newest = std::max(found.newest, n);
        }
    }
    ::closedir(dir);
    return found;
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
    const EarlierTakes earlier = FindEarlierTakes(folder, name);
    const Descriptor takes{OpenFolder(folder)};
    const Descriptor kept{OpenFolder(KeptFolder(folder, name))};
    if (earlier.newest == 0 || takes.fd < 0 || kept.fd < 0) {
        *failure = QStringLiteral("%1: no earlier take is kept").arg(what);
        return false;
    }
    const QByteArray fileName = QFile::encodeName(name) + ".wav";
    const CTakeNameLock lock(takes.fd, fileName);
    if (lock.Error() != 0) {
        *failure = lock.Error() == EWOULDBLOCK
                       ? QStringLiteral("%1: the take is being recorded").arg(what)
                       : Failure(what, lock.Error());
        return false;
    }
    // The take under the name stays on disk as the newest earlier take.
    QByteArray keptName;
    struct stat current {};
    if (::fstatat(takes.fd, fileName.constData(), &current, AT_SYMLINK_NOFOLLOW) == 0) {
        for (unsigned long n = earlier.newest + 1;; ++n) {
            keptName = QByteArray::number(qulonglong(n)) + ".wav";
            if (::linkat(takes.fd, fileName.constData(), kept.fd, keptName.constData(), 0) == 0) {
                break;
            }
            if (errno != EEXIST) {
                *failure = Failure(what, errno);
                return false;
            }
        }
    }
    const QByteArray restored = QByteArray::number(qulonglong(earlier.newest)) + ".wav";
    if (::renameat(kept.fd, restored.constData(), takes.fd, fileName.constData()) != 0) {
        *failure = Failure(what, errno);
        if (!keptName.isEmpty()) {
            ::unlinkat(kept.fd, keptName.constData(), 0);
        }
        return false;
    }
    return true;
}
