/*
 * Writes a new file under a temporary name and renames it over the final one. The calls go in
 * order: the constructor opens the folder and makes the file, Write fills, syncs and closes it,
 * and Commit gives it its name. A step that fails stores the system's reason, and Commit after a
 * failed Write returns false and keeps that reason. Both names are resolved through the folder's
 * descriptor, so the rename stays within that folder.
 */
#include "check/CReplacingFile.h"

#include "platform/ParentFolder.h"
#include "wave/RandomName.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr char kTemporaryPrefix[] = ".sonimer-";

} // namespace

CReplacingFile::CReplacingFile(const QString& path) {
    m_nFolder = OpenParentFolder(path, &m_name);
    if (m_nFolder < 0) {
        Fail(errno);
        return;
    }
    m_nFile = UnderRandomName(
        kTemporaryPrefix,
        [this](const QByteArray& name) {
            return ::openat(m_nFolder, name.constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        },
        &m_temporaryName);
    if (m_nFile < 0) {
        Fail(errno);
    }
}

CReplacingFile::~CReplacingFile() {
    if (m_nFile >= 0) {
        ::close(m_nFile);
    }
    // Needs the folder's descriptor, so it is done before that is closed.
    if (!m_bNamed && !m_temporaryName.isEmpty()) {
        ::unlinkat(m_nFolder, m_temporaryName.constData(), 0);
    }
    if (m_nFolder >= 0) {
        ::close(m_nFolder);
    }
}

bool CReplacingFile::Write(const QByteArray& bytes) {
    if (m_nFile < 0 || m_bWritten) {
        // An earlier reason is kept; EBADF is given for a second Write after one that succeeded.
        return m_strError.isEmpty() ? Fail(EBADF) : false;
    }
    if (!WriteAll(bytes) || ::fsync(m_nFile) != 0) {
        return Fail(errno);
    }
    m_bWritten = Close();
    return m_bWritten;
}

bool CReplacingFile::Commit() {
    if (!m_bWritten) {
        return m_strError.isEmpty() ? Fail(EBADF) : false;
    }
    if (::renameat(m_nFolder, m_temporaryName.constData(), m_nFolder, m_name.constData()) != 0) {
        return Fail(errno);
    }
    m_bNamed = true;
    return true;
}

bool CReplacingFile::Fail(int error) {
    m_strError = QString::fromLocal8Bit(std::strerror(error));
    return false;
}

// A write that stops short is tried again from where it stopped; one that fails (a full disk,
// the file-size limit) ends it.
bool CReplacingFile::WriteAll(const QByteArray& bytes) {
    const char* at = bytes.constData();
    std::size_t left = std::size_t(bytes.size());
    while (left > 0) {
        const ssize_t written = ::write(m_nFile, at, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (written == 0) {
                // A write of zero bytes sets no errno, so Fail gets a reason here.
                errno = EIO;
            }
            return false;
        }
        at += written;
        left -= std::size_t(written);
    }
    return true;
}

// A file system may report a failed write only at the close.
bool CReplacingFile::Close() {
    const int result = ::close(m_nFile);
    // Cleared even when the close failed, as the destructor must not close the same number again.
    m_nFile = -1;
    return result == 0 || Fail(errno);
}
