#include "platform/CChunkFile.h"

#include "platform/DiskCalls.h"
#include "platform/RegularFile.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr size_t kWriteBufferSize = 64 * 1024;
// Writes of at least this many bytes bypass an empty buffer.
constexpr size_t kDirectWriteSize = 4096;
constexpr FOURCC kRiff = MakeFourCC("RIFF");
constexpr FOURCC kList = MakeFourCC("LIST");

// Least significant byte first whatever the machine's own order, as RIFF stores numbers: 300
// becomes 2C 01 00 00.
void PutDword(char* target, DWORD value) {
    for (int i = 0; i < 4; ++i) {
        target[i] = char((value >> (8 * i)) & 0xFF);
    }
}

DWORD GetDword(const unsigned char* source) {
    return DWORD(source[0]) | DWORD(source[1]) << 8 | DWORD(source[2]) << 16 |
           DWORD(source[3]) << 24;
}

} // namespace

CChunkFile::~CChunkFile() {
    Close();
}

bool CChunkFile::Open(const QString& path, DWORD flags) {
    if (IsOpen()) {
        return false;
    }
    const QByteArray name = QFile::encodeName(path);
    if (flags & MMIO_WRITE) {
        const int createFlags = (flags & MMIO_CREATE) ? O_CREAT | O_TRUNC : 0;
        return OpenForWriting(::open(name.constData(), O_WRONLY | O_CLOEXEC | createFlags, 0666));
    }
    // Only a regular file is read, never a FIFO or a device planted under the name.
    struct stat info {};
    m_fd = OpenRegularFile(name, 0, &info);
    m_nReadSize = m_fd >= 0 ? info.st_size : 0;
    m_bWriting = false;
    m_nPosition = 0;
    return IsOpen();
}

bool CChunkFile::OpenForWriting(int fd) {
    if (fd < 0 || IsOpen()) {
        if (fd >= 0) {
            ::close(fd);
        }
        return false;
    }
    m_fd = fd;
    m_bWriting = true;
    m_buffer.reserve(kWriteBufferSize);
    m_nPosition = 0;
    m_nFlushedEnd = 0;
    m_nSyncedEnd = 0;
    m_bUnsynced = false;
    m_bFailed = false;
    m_bufferedSince = {};
    return true;
}

MMRESULT CChunkFile::CreateChunk(MMCKINFO* chunk, DWORD flags) {
    if (!IsOpen() || !m_bWriting) {
        return MMIOERR_CANNOTWRITE;
    }
    const bool riff = (flags & MMIO_CREATERIFF) != 0;
    if (riff) {
        chunk->ckid = kRiff;
    }
    char header[12];
    PutDword(header, chunk->ckid);
    PutDword(header + 4, chunk->cksize);
    PutDword(header + 8, chunk->fccType);
    // Taken before Write moves the position. The contents begin after id and size, so a RIFF
    // chunk's form type counts as its first four bytes.
    chunk->dwDataOffset = m_nPosition + 8;
    chunk->dwFlags = MMIO_DIRTY;
    const long size = riff ? 12 : 8;
    if (Write(header, size) != size) {
        return MMIOERR_CANNOTWRITE;
    }
    m_openChunks.push_back(chunk->dwDataOffset);
    return MMSYSERR_NOERROR;
}

MMRESULT CChunkFile::Ascend(MMCKINFO* chunk) {
    if (!IsOpen()) {
        return MMIOERR_CANNOTSEEK;
    }
    if (!(chunk->dwFlags & MMIO_DIRTY)) {
        // An odd size has a pad byte behind it: contents at 20 with size 5 end at 26.
        const off_t end = off_t(chunk->dwDataOffset) + chunk->cksize + (chunk->cksize & 1);
        if (::lseek(m_fd, end, SEEK_SET) < 0) {
            return MMIOERR_CANNOTSEEK;
        }
        m_nPosition = DWORD(end);
        return MMSYSERR_NOERROR;
    }
    // Measured before the pad byte, which the size leaves out: contents from 44 to 49 give 5, and
    // the file goes on at 50.
    const DWORD size = m_nPosition - chunk->dwDataOffset;
    if (size & 1) {
        const char pad = 0;
        Write(&pad, 1);
    }
    std::erase(m_openChunks, chunk->dwDataOffset);
    chunk->dwFlags &= ~MMIO_DIRTY;
    if (size == chunk->cksize) {
        return MMSYSERR_NOERROR;
    }
    chunk->cksize = size;
    char field[4];
    PutDword(field, size);
    const DWORD offset = chunk->dwDataOffset - 4;
    // A size field still in m_buffer is patched there, at its distance from m_nFlushedEnd; once
    // flushed it needs a write of its own.
    if (offset >= m_nFlushedEnd) {
        if (offset + 4 > m_nFlushedEnd + m_buffer.size()) {
            return MMIOERR_CANNOTWRITE; // the chunk's header was lost in a failed write
        }
        std::memcpy(m_buffer.data() + (offset - m_nFlushedEnd), field, 4);
        return MMSYSERR_NOERROR;
    }
    return WriteAt(offset, field, 4) ? MMSYSERR_NOERROR : MMIOERR_CANNOTWRITE;
}

// Looks at sibling chunks only: a RIFF or LIST chunk that doesn't match is stepped over whole.
// When none matches, chunk and position stay as they were.
MMRESULT CChunkFile::Descend(MMCKINFO* chunk, const MMCKINFO* parent, DWORD flags) {
    if (!IsOpen() || m_bWriting) {
        return MMIOERR_CHUNKNOTFOUND;
    }
    const off_t parentEnd = parent ? off_t(parent->dwDataOffset) + parent->cksize : off_t(1) << 62;
    off_t position = m_nPosition;
    for (;;) {
        unsigned char header[12];
        if (position + 8 > parentEnd || ::pread(m_fd, header, 8, position) != 8) {
            return MMIOERR_CHUNKNOTFOUND;
        }
        const FOURCC id = GetDword(header);
        const DWORD size = GetDword(header + 4);
        const bool container = id == kRiff || id == kList;
        FOURCC type = 0;
        if (container) {
            if (::pread(m_fd, header + 8, 4, position + 8) != 4) {
                return MMIOERR_CHUNKNOTFOUND;
            }
            type = GetDword(header + 8);
        }
        const bool found = (flags & MMIO_FINDRIFF)    ? id == kRiff && type == chunk->fccType
                           : (flags & MMIO_FINDCHUNK) ? id == chunk->ckid
                                                      : true;
        if (found) {
            chunk->ckid = id;
            chunk->cksize = size;
            chunk->fccType = type;
            chunk->dwDataOffset = DWORD(position + 8);
            chunk->dwFlags = 0;
            // Chunks inside a container start after its form type, while dwDataOffset stays before
            // it, so that dwDataOffset plus cksize is still the container's end.
            const off_t contents = position + 8 + (container ? 4 : 0);
            if (::lseek(m_fd, contents, SEEK_SET) < 0) {
                return MMIOERR_CANNOTSEEK;
            }
            m_nPosition = DWORD(contents);
            return MMSYSERR_NOERROR;
        }
        // A header at 12 with size 16 leads to the next at 36.
        position += off_t(8) + size + (size & 1);
    }
}

long CChunkFile::Write(const void* data, long size) {
    if (!IsOpen() || !m_bWriting || m_bFailed || size < 0) {
        return -1;
    }
    const char* bytes = static_cast<const char*>(data);
    if (m_buffer.empty() && !m_bUnsynced) {
        m_bufferedSince = std::chrono::steady_clock::now();
    }
    if (m_buffer.empty() && size_t(size) >= kDirectWriteSize) {
        // A large block goes to the file straight from the caller's memory: a recorder
        // writes out of its ring, and copying it here first would only cost time.
        if (!WriteAt(m_nFlushedEnd, bytes, size_t(size))) {
            m_bFailed = true;
            m_nPosition = m_nFlushedEnd;
            return -1;
        }
        m_nFlushedEnd += DWORD(size);
        m_nPosition = m_nFlushedEnd;
    } else {
        m_buffer.insert(m_buffer.end(), bytes, bytes + size);
        m_nPosition += DWORD(size);
    }
    if (m_buffer.size() >= kWriteBufferSize || Waited() >= kFlushInterval) {
        if (!Flush()) {
            return -1;
        }
    }
    return size;
}

std::chrono::milliseconds CChunkFile::FlushWhenDue() {
    if (m_buffer.empty() && !m_bUnsynced) {
        return std::chrono::milliseconds(0);
    }
    const std::chrono::milliseconds waited = Waited();
    if (waited < kFlushInterval) {
        return kFlushInterval - waited;
    }
    Flush(); // a failure stays with the file and is reported by the next write or the close
    return std::chrono::milliseconds(0);
}

std::chrono::milliseconds CChunkFile::Waited() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 m_bufferedSince);
}

bool CChunkFile::Skip(DWORD size) {
    if (!IsOpen() || !m_bWriting || !Flush()) {
        return false;
    }
    const off_t end = off_t(m_nFlushedEnd) + size;
    if (::ftruncate(m_fd, end) != 0) {
        m_bFailed = true;
        return false;
    }
    m_bUnsynced = true;
    m_nFlushedEnd = DWORD(end);
    m_nPosition = m_nFlushedEnd;
    return UpdateOpenChunkSizes();
}

long CChunkFile::Read(void* data, long size) {
    if (!IsOpen() || m_bWriting || size < 0) {
        return -1;
    }
    long total = 0;
    char* target = static_cast<char*>(data);
    while (total < size) {
        const ssize_t got = ::read(m_fd, target + total, size_t(size - total));
        if (got < 0) {
            return -1;
        }
        if (got == 0) {
            break;
        }
        total += got;
    }
    m_nPosition += DWORD(total);
    return total;
}

bool CChunkFile::Close() {
    if (!IsOpen()) {
        return true;
    }
    const bool written = !m_bWriting || Flush();
    CloseFolders();
    ::close(m_fd);
    m_fd = -1;
    m_buffer.clear();
    m_openChunks.clear();
    return written && !m_bFailed;
}

// Writes the buffer out after the bytes already written and syncs them to the disk, then sets
// the sizes of the chunks still being written to what the disk now holds and syncs those: the
// bytes reach the disk before the sizes that count them.
bool CChunkFile::Flush() {
    if (m_bFailed) {
        return false;
    }
    const bool written = WriteBuffer();
    const bool synced = SyncToDisk() && UpdateOpenChunkSizes() && SyncToDisk();
    return written && synced;
}

// When the file takes only part of the buffer, it keeps that part, and everything after it
// counts as never written.
bool CChunkFile::WriteBuffer() {
    if (m_buffer.empty()) {
        return true;
    }
    const bool written = WriteAt(m_nFlushedEnd, m_buffer.data(), m_buffer.size());
    if (written) {
        m_nFlushedEnd += DWORD(m_buffer.size());
    }
    m_buffer.clear();
    if (!written) {
        m_bFailed = true;
        m_nPosition = m_nFlushedEnd;
    }
    return written;
}

bool CChunkFile::UpdateOpenChunkSizes() {
    for (const DWORD offset : m_openChunks) {
        if (offset > m_nFlushedEnd) {
            continue; // its header never reached the disk
        }
        char field[4];
        PutDword(field, m_nFlushedEnd - offset);
        if (!WriteAt(offset - 4, field, 4)) {
            m_bFailed = true;
            return false;
        }
    }
    return true;
}

// On the writing thread, on the flush schedule only: a sync waits for the disk.
bool CChunkFile::SyncToDisk() {
    if (m_bUnsynced) {
        if (SyncFileToDisk(m_fd) != 0) {
            ForgetUnsynced();
            return false;
        }
        m_bUnsynced = false;
        m_nSyncedEnd = m_nFlushedEnd;
    }
    return SyncFolders();
}

// The disk may not hold what was written since the last sync that worked (an I/O error, a
// full disk on a file system that allocates late): the file ends where that sync left it, as
// it would after a power cut, and what follows counts as never written. Where the file cannot
// be cut back, the bytes past its chunks' sizes are outside the WAV file's chunks.
void CChunkFile::ForgetUnsynced() {
    const int error = errno;
    m_bFailed = true;
    m_nFlushedEnd = m_nSyncedEnd;
    m_nPosition = m_nSyncedEnd;
    m_buffer.clear();
    (void)::ftruncate(m_fd, off_t(m_nSyncedEnd));
    errno = error;
}

// A folder that could not be duplicated stays in the list as -1, whose sync fails.
void CChunkFile::SyncFolderWithFile(int folder) {
    const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    std::lock_guard lock(m_foldersLock);
    m_folders.push_back(copy);
}

bool CChunkFile::SyncFolders() {
    std::vector<int> folders;
    {
        std::lock_guard lock(m_foldersLock);
        folders.swap(m_folders);
    }
    bool synced = true;
    for (const int folder : folders) {
        synced = folder >= 0 && SyncFolderToDisk(folder) == 0 && synced;
        if (folder >= 0) {
            ::close(folder);
        }
    }
    if (!synced) {
        m_bFailed = true;
    }
    return synced;
}

void CChunkFile::CloseFolders() {
    std::lock_guard lock(m_foldersLock);
    for (const int folder : m_folders) {
        if (folder >= 0) {
            ::close(folder);
        }
    }
    m_folders.clear();
}

bool CChunkFile::WriteAt(DWORD offset, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t wrote = WriteToDisk(m_fd, bytes + done, size - done, off_t(offset) + done);
        if (wrote > 0) {
            m_bUnsynced = true;
        }
        if (wrote <= 0) {
            if (offset + done > m_nFlushedEnd) {
                m_nFlushedEnd = DWORD(offset + done); // the part that reached the disk
            }
            return false;
        }
        done += size_t(wrote);
    }
    return true;
}
