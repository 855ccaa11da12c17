/*
 * Opens first and checks the type on the descriptor, so the file checked is the file read.
 */
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <unistd.h>

int OpenRegularFile(const QByteArray& path, int flags, struct stat* info) {
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | flags);
    if (fd < 0) {
        return -1;
    }
    const int status = ::fcntl(fd, F_GETFL);
    int error = 0;
    if (::fstat(fd, info) != 0 || status < 0) {
        error = errno;
    } else if (!S_ISREG(info->st_mode)) {
        error = kNotARegularFile;
    } else if (::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        error = errno;
    }
    // close may change errno, so the reason waits in error until after it.
    if (error != 0) {
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// The system's text for EMEDIUMTYPE would speak of a medium.
QString OpenErrorText(int error) {
    return error == kNotARegularFile ? QStringLiteral("not a regular file")
                                     : qt_error_string(error);
}
