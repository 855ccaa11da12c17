#pragma once

#include "platform/CChunkFile.h"
#include "wave/CBuffer.h"
#include "wave/CWaveFormat.h"

#include <QString>

#include <chrono>

// One RIFF/WAVE file of PCM samples: written when constructed with a format, read when
// constructed without one. Written files have a 46-byte header (an 18-byte format chunk)
// followed by the samples; the header, with true sizes, is on the disk itself before the
// constructor returns (IsOK is false when it could not be written or synced). Deleting the object,
// or Close, completes the file.
class CWaveFile : public CWaveFormat {
public:
    enum Mode { modeNone = 0, modeRead = 1, modeWrite = 2 };
    // Why a file opened for reading could not be read as a WAV file.
    enum class ReadError {
        none,
        cannotOpen,      // the system refused to open it
        noRiff,          // no RIFF chunk of form type WAVE
        noFormat,        // no "fmt " chunk in it
        formatCut,       // the format chunk could not be read
        formatCannotEnd, // no way past the end of the format chunk
        noData,          // no "data" chunk after the format chunk
    };

    CWaveFile(QString fileName, const WAVEFORMATEX* format);
    ~CWaveFile() override;

    // False when the file could not be opened, or read as a WAV file. When the system refused
    // to open or create it, errno says why right after construction.
    bool IsOK() const { return m_nMode != modeNone; }
    // Of a file opened for reading: why it could not be read, none when it could.
    ReadError LastReadError() const { return m_nReadError; }
    // The text for LastReadError: the system's reason when the file could not be opened,
    // otherwise what of the file could not be found or read; empty when it was read.
    QString ReadFailureText() const;
    // Appends all of the buffer's bytes; true only when all were written.
    bool Write(const CBuffer& buffer);
    bool Write(const char* data, DWORD bytes);
    // Reads up to the buffer's length; its length becomes the bytes read. False at the
    // end of the file and on errors.
    bool Read(CBuffer& buffer);
    // A new owned buffer of one device buffer's size with the next samples, or null.
    CBuffer* ReadBuffer();
    // Completes and closes the file; false when any of its bytes did not reach the disk
    // (the file then keeps what did, with sizes that say so).
    bool Close();

    // Writes out samples that have waited long enough and syncs them to the disk itself, sizes
    // included (see CChunkFile); returns how long until the next are due, zero when none wait.
    // A failure stays with the file: the next Write and Close return false.
    std::chrono::milliseconds FlushWhenDue();
    // The sample bytes written so far; of a file opened for reading, what its data chunk holds.
    DWORD DataBytes() const { return m_nDataBytes; }
    // How many of bytes more sample bytes fit in the file: all of them, or the whole frames
    // that keep every size and offset of the file within the 32 bits of RIFF, short of 4 GiB.
    DWORD RoomFor(DWORD bytes) const;

protected:
    // A writer whose file is not open yet: IsOK is false until WriteInto succeeds.
    explicit CWaveFile(const WAVEFORMATEX* format);
    // Writes the header into fd, an empty file open for writing, which the object takes over.
    bool WriteInto(int fd);
    // The open folder is synced to the disk with the file's next sync (see CChunkFile).
    void SyncFolderWithFile(int folder) { m_file.SyncFolderWithFile(folder); }

private:
    bool OpenForWrite();
    bool WriteHeader();
    bool OpenForRead();
    void FailRead(ReadError error);

    QString m_strFileName;
    CChunkFile m_file;
    Mode m_nMode;
    MMCKINFO m_ckRiff{};
    MMCKINFO m_ckSub{};
    DWORD m_nDataBytes = 0;
    ReadError m_nReadError = ReadError::none;
    int m_nOpenError = 0; // errno when the system refused to open the file for reading
};
