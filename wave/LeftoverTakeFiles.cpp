#include "wave/LeftoverTakeFiles.h"

#include "wave/FolderEntries.h"

#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

timespec Now() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

// When this process started, near enough: a file of a take of this run changed after it.
const timespec kSessionStart = Now();

bool BeforeSessionStart(const timespec& time) {
    return time.tv_sec < kSessionStart.tv_sec ||
           (time.tv_sec == kSessionStart.tv_sec && time.tv_nsec < kSessionStart.tv_nsec);
}

// The file name in folder, when it is a leftover: a regular file (a link is not followed),
// older than this run, that no writer holds. It is judged by its open descriptor, which must
// still be the file under the name when it goes.
void RemoveIfLeftover(int folder, const char* name) {
    const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
        BeforeSessionStart(opened.st_mtim) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
        ::unlinkat(folder, name, 0);
    }
    ::close(fd);
}

} // namespace

void RemoveLeftoverTakeFiles(int folder) {
    ForEachFolderEntry(folder, [folder](const char* name) {
        if (QByteArray(name).startsWith(kTemporaryTakePrefix)) {
            RemoveIfLeftover(folder, name);
        }
    });
}
