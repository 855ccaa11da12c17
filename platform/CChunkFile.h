#pragma once

#include "platform/RiffTypes.h"

#include <QString>

#include <chrono>
#include <mutex>
#include <sys/types.h>
#include <vector>

using FOURCC = DWORD;
constexpr FOURCC MakeFourCC(const char (&id)[5]) {
    return FOURCC(std::uint8_t(id[0])) | FOURCC(std::uint8_t(id[1])) << 8 |
           FOURCC(std::uint8_t(id[2])) << 16 | FOURCC(std::uint8_t(id[3])) << 24;
}

// A chunk's descriptor: id, size of its contents, form type (RIFF and LIST chunks),
// offset of its contents in the file, and whether it was created (so ascending fixes its size).
struct MMCKINFO {
    FOURCC ckid;
    DWORD cksize;
    FOURCC fccType;
    DWORD dwDataOffset;
    DWORD dwFlags;
};

constexpr DWORD MMIO_READ = 0x0;
constexpr DWORD MMIO_WRITE = 0x1;
constexpr DWORD MMIO_CREATE = 0x1000;
constexpr DWORD MMIO_EXCLUSIVE = 0x10;
constexpr DWORD MMIO_ALLOCBUF = 0x10000;
constexpr DWORD MMIO_FINDCHUNK = 0x10;
constexpr DWORD MMIO_FINDRIFF = 0x20;
constexpr DWORD MMIO_CREATERIFF = 0x20;
constexpr DWORD MMIO_DIRTY = 0x10000000;

constexpr MMRESULT MMIOERR_CHUNKNOTFOUND = 265;
constexpr MMRESULT MMIOERR_CANNOTWRITE = 268;
constexpr MMRESULT MMIOERR_CANNOTREAD = 269;
constexpr MMRESULT MMIOERR_CANNOTSEEK = 267;

// RIFF chunk I/O over a POSIX file. Reading is unbuffered. Writing goes through a buffer (a
// large block written while it is empty goes to the file straight from the caller)
// that is written out when full and once its oldest bytes have waited kFlushInterval; every
// time it is written out, the file's bytes are synced to the disk itself, then the sizes of
// the chunks still being written are set to what the disk holds and synced in turn. So a
// writer that dies, or a machine that loses its power, leaves a valid file short of at most
// what waited in the buffer, and its sizes never claim bytes the disk may not hold.
class CChunkFile {
public:
    CChunkFile() = default;
    CChunkFile(const CChunkFile&) = delete;
    CChunkFile& operator=(const CChunkFile&) = delete;
    ~CChunkFile();

    // flags 0: open a regular file for reading (see OpenRegularFile). MMIO_CREATE |
    // MMIO_WRITE (with MMIO_ALLOCBUF and MMIO_EXCLUSIVE): create for writing, replacing a
    // file of that name. On false errno says why.
    bool Open(const QString& path, DWORD flags);
    // Takes over fd, an empty file open for writing, and writes from its start; the file
    // closes with this object. False (fd closed) when fd is no file or one is open already.
    bool OpenForWriting(int fd);
    bool IsOpen() const { return m_fd >= 0; }
    // Of a file opened for reading: its size then.
    off_t ReadSize() const { return m_nReadSize; }
    // Writes the descriptor's id and size (and form type with MMIO_CREATERIFF) here.
    MMRESULT CreateChunk(MMCKINFO* chunk, DWORD flags);
    // Created chunk: its size becomes the bytes written in it, padded to even.
    // Found chunk: the position moves past it and its pad byte.
    MMRESULT Ascend(MMCKINFO* chunk);
    // Finds a chunk (by id, or a RIFF chunk by form type) from the current position,
    // within parent when given, and positions at its contents.
    MMRESULT Descend(MMCKINFO* chunk, const MMCKINFO* parent, DWORD flags);
    long Write(const void* data, long size);
    // Writing: moves the position size bytes on without writing them; the file holds zeros
    // there, which most file systems do not even store. False when that failed.
    bool Skip(DWORD size);
    // Bytes read, 0 at the end of the file, -1 on error. Ignores chunk ends.
    long Read(void* data, long size);
    // Writes out the buffer and closes; false when anything could not be written.
    bool Close();
    // Writes out the buffer and the sizes of the chunks being written now, each synced to the
    // disk; false when anything written so far could not be written or synced. A failed sync
    // counts as a failed write of everything written since the last sync that worked: the
    // file is cut back to that and its sizes say so.
    bool Flush();
    // Syncs folder (an open folder, which this object duplicates) right after the file's next
    // data sync, so that names made in it for this file survive a power cut with its bytes; a
    // failure there fails the file as a failed write does. Any thread.
    void SyncFolderWithFile(int folder);

    // Writes out the buffer when its oldest bytes have waited kFlushInterval; returns how long
    // until that is due, or zero when nothing waits.
    std::chrono::milliseconds FlushWhenDue();
    // How long buffered bytes may wait before they are written out.
    static constexpr std::chrono::milliseconds kFlushInterval{500};

private:
    bool WriteAt(DWORD offset, const void* data, size_t size);
    bool WriteBuffer();
    bool UpdateOpenChunkSizes();
    bool SyncToDisk();
    void ForgetUnsynced();
    bool SyncFolders();
    void CloseFolders();

    int m_fd = -1;
    bool m_bWriting = false;
    bool m_bFailed = false;
    off_t m_nReadSize = 0;
    DWORD m_nPosition = 0;    // logical position (end of buffered data when writing)
    DWORD m_nFlushedEnd = 0;  // bytes written to the file
    DWORD m_nSyncedEnd = 0;   // bytes the last data sync put on the disk itself
    bool m_bUnsynced = false; // the file changed since its last data sync
    std::vector<char> m_buffer;
    std::vector<DWORD> m_openChunks; // content offsets of chunks created and not ascended
    // How long the oldest buffered bytes have waited.
    std::chrono::milliseconds Waited() const;
    std::chrono::steady_clock::time_point m_bufferedSince; // when the buffer took its first bytes
    // Folders to sync after the next data sync, handed over from any thread.
    std::mutex m_foldersLock;
    std::vector<int> m_folders;
};
