#include "wave/CTakeFile.h"

#include "platform/ParentFolder.h"
#include "wave/EarlierTakeFiles.h"
#include "wave/LeftoverTakeFiles.h"
#include "wave/RandomName.h"
#include "wave/TakeName.h"

#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder name in parent, made when missing; a symbolic link is not followed.
int OpenSubfolder(int parent, const QByteArray& name) {
    if (::mkdirat(parent, name.constData(), 0777) != 0 && errno != EEXIST) {
        return -1;
    }
    return ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

} // namespace

CTakeFile::CTakeFile(const QString& fileName, const WAVEFORMATEX* format)
    : CWaveFile(format), m_strFileName(fileName) {
    Prepare();
}

CTakeFile::~CTakeFile() {
    Close();
    if (!m_bNamed && !m_temporaryName.isEmpty()) {
        ::unlinkat(m_nFolder, m_temporaryName.constData(), 0);
    }
    m_lock.reset();
    if (m_nUnnamed >= 0) {
        ::close(m_nUnnamed);
    }
    if (m_nFolder >= 0) {
        ::close(m_nFolder);
    }
}

void CTakeFile::Prepare() {
    m_nFolder = OpenParentFolder(m_strFileName, &m_name);
    if (m_nFolder < 0) {
        FailToWrite(errno);
        return;
    }
    m_lock.emplace(m_nFolder, TakeName::OfFile(m_strFileName));
    if (m_lock->Error() == EWOULDBLOCK) {
        m_strFailure = QStringLiteral("Another take is being recorded into %1")
                           .arg(QDir::toNativeSeparators(m_strFileName));
        return;
    }
    if (m_lock->Error() != 0) {
        FailToWrite(m_lock->Error());
        return;
    }
    RemoveLeftoverTakeFiles(m_nFolder);
    const int fd = CreateNewFile();
    if (fd < 0) {
        FailToWrite(errno);
        return;
    }
    // Held while the file is open, so that no one takes it for a leftover of a killed writer
    // while it waits under a hidden name. Where the file system has no such locks, no one can
    // take the lock to remove a leftover either, so the take goes on without it.
    ::flock(fd, LOCK_EX | LOCK_NB);
    errno = 0;
    if (!WriteInto(fd)) {
        FailToWrite(errno ? errno : EIO);
        return;
    }
}

// A new file without a name, which a kill before the take runs leaves nowhere; where the
// file system has no such files, one under a random name.
int CTakeFile::CreateNewFile() {
    const int unnamed = ::openat(m_nFolder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (unnamed >= 0) {
        m_nUnnamed = ::dup(unnamed);
        if (m_nUnnamed < 0) {
            ::close(unnamed);
            return -1;
        }
        return unnamed;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR) {
        return -1;
    }
    return UnderRandomName(
        kTemporaryTakePrefix,
        [this](const QByteArray& name) {
            return ::openat(m_nFolder, name.constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        },
        &m_temporaryName);
}

// The file without a name gets one beside the take's, from which it is renamed.
bool CTakeFile::NameTheNewFile() {
    if (!m_temporaryName.isEmpty()) {
        return true;
    }
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_nUnnamed);
    const int linked = UnderRandomName(
        kTemporaryTakePrefix,
        [&](const QByteArray& name) {
            return ::linkat(AT_FDCWD, self.constData(), m_nFolder, name.constData(),
                            AT_SYMLINK_FOLLOW);
        },
        &m_temporaryName);
    if (linked < 0) {
        FailToWrite(errno);
        return false;
    }
    return true;
}

bool CTakeFile::TakeTheName() {
    if (m_bNamed) {
        return true;
    }
    if (!IsOK() || !NameTheNewFile()) {
        return false;
    }
    struct stat earlier {};
    const bool hasEarlier =
        ::fstatat(m_nFolder, m_name.constData(), &earlier, AT_SYMLINK_NOFOLLOW) == 0;
    KeptTake kept;
    if (hasEarlier && !KeepEarlierTake(&kept)) {
        return false;
    }
    // Replaces the name in one step: it holds the earlier file, then the new one.
    if (::renameat(m_nFolder, m_temporaryName.constData(), m_nFolder, m_name.constData()) != 0) {
        FailToWrite(errno);
        if (kept.folder >= 0) {
            ::unlinkat(kept.folder, kept.name.constData(), 0);
            RemoveEmptyKeptFolders();
        }
    } else {
        m_bNamed = true;
        SyncFolderWithFile(m_nFolder);
    }
    if (kept.folder >= 0) {
        ::close(kept.folder);
    }
    return m_bNamed;
}

// Links the file under the name as previous/STEM/N.wav, so it stays on disk once the new
// file takes the name.
bool CTakeFile::KeepEarlierTake(KeptTake* kept) {
    const int previous = OpenSubfolder(m_nFolder, TakeName::kPreviousFolder);
    kept->folder = previous >= 0 ? OpenSubfolder(previous, Stem()) : -1;
    int error = errno;
    if (kept->folder >= 0) {
        if (LinkAsNewestEarlierTake(m_nFolder, m_name, kept->folder, &kept->name)) {
            SyncFolderWithFile(kept->folder);
            SyncFolderWithFile(previous);
            ::close(previous);
            return true;
        }
        error = errno;
        ::close(kept->folder);
        kept->folder = -1;
    }
    if (previous >= 0) {
        ::close(previous);
    }
    RemoveEmptyKeptFolders();
    Fail(QStringLiteral("Unable to keep the earlier take %1"), error);
    return false;
}

// After a failed start: the folders that would have held the earlier file go again when
// nothing is in them.
void CTakeFile::RemoveEmptyKeptFolders() {
    const QByteArray keptFolder = TakeName::KeptFolderOf(Stem());
    ::unlinkat(m_nFolder, keptFolder.constData(), AT_REMOVEDIR);
    ::unlinkat(m_nFolder, TakeName::kPreviousFolder, AT_REMOVEDIR);
}

QByteArray CTakeFile::Stem() const {
    return TakeName::StemOf(m_name);
}

void CTakeFile::Fail(const QString& what, int error) {
    m_strFailure = TakeFailureText(what.arg(QDir::toNativeSeparators(m_strFileName)), error);
}

void CTakeFile::FailToWrite(int error) {
    Fail(QString::fromLatin1(kUnableToWrite) + QStringLiteral(" %1"), error);
}
