#include "workbook/reader/FileByteSource.h"

#include "workbook/reader/ReadWatch.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FileByteSource::~FileByteSource() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool FileByteSource::Open(const std::filesystem::path& path) {
    // Non-blocking, so that a named pipe given as the workbook cannot hang the open; it is
    // then refused as not a regular file.
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0) {
        return false;
    }
    struct stat info {};
    if (::fstat(m_fd, &info) != 0) {
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        // Leaves errno telling why, for callers that name the reason.
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    m_size = static_cast<std::uint64_t>(info.st_size);
    return true;
}

bool FileByteSource::Stopped() const {
    return m_watch != nullptr && m_watch->stop;
}

bool FileByteSource::Read(std::uint64_t offset, std::size_t size, void* out) const {
    // A read that fails without a system error (past the end, or in a file that has become
    // shorter) leaves errno 0, so that no earlier error is taken for its reason.
    errno = 0;
    if (Stopped()) {
        errno = ECANCELED;
        return false;
    }
    if (offset > m_size || size > m_size - offset) {
        return false;
    }
    if (m_watch != nullptr) {
        m_watch->bytesRead += size;
    }
    auto* target = static_cast<char*>(out);
    while (size > 0) {
        const ssize_t got = ::pread(m_fd, target, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        target += got;
        offset += static_cast<std::uint64_t>(got);
        size -= static_cast<std::size_t>(got);
    }
    return true;
}
