#include "wave/CTakeNameLock.h"

#include "wave/TakeName.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kLockFolder = ".recording";
// A lock file or folder removed by its holder just as it was opened is opened again.
constexpr int kAttempts = 8;

bool SameFile(int fd, int folder, const char* name) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

void CloseIfOpen(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

} // namespace

CTakeNameLock::CTakeNameLock(int folder, const TakeName& take)
    : m_nFolder(folder), m_name(take.LockName()) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (TryLock() || m_nError != ENOENT) {
            return;
        }
    }
}

CTakeNameLock::~CTakeNameLock() {
    Release();
}

// True when held. A miss that a removal by the previous holder explains sets ENOENT and
// is worth another attempt.
bool CTakeNameLock::TryLock() {
    m_nError = 0;
    if (::mkdirat(m_nFolder, kLockFolder, 0777) != 0 && errno != EEXIST) {
        m_nError = errno;
        return false;
    }
    m_nLockFolder =
        ::openat(m_nFolder, kLockFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (m_nLockFolder >= 0) {
        m_nLockFile = ::openat(m_nLockFolder, m_name.constData(),
                               O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    }
    if (m_nLockFile < 0) {
        m_nError = errno;
    } else if (::flock(m_nLockFile, LOCK_EX | LOCK_NB) != 0) {
        m_nError = errno;
    } else if (!SameFile(m_nLockFolder, m_nFolder, kLockFolder) ||
               !SameFile(m_nLockFile, m_nLockFolder, m_name.constData())) {
        m_nError = ENOENT; // locked a file its holder had just removed
    }
    if (m_nError != 0) {
        CloseIfOpen(m_nLockFile);
        CloseIfOpen(m_nLockFolder);
        ::unlinkat(m_nFolder, kLockFolder, AT_REMOVEDIR); // made here and left empty
        return false;
    }
    return true;
}

// The file goes while still locked, so whoever opens that name next gets a new file.
void CTakeNameLock::Release() {
    if (m_nLockFile < 0) {
        return;
    }
    ::unlinkat(m_nLockFolder, m_name.constData(), 0);
    CloseIfOpen(m_nLockFile);
    CloseIfOpen(m_nLockFolder);
    ::unlinkat(m_nFolder, kLockFolder, AT_REMOVEDIR); // fails while other takes hold names
}
