#include "wave/CWaveFile.h"

#include "platform/RegularFile.h"
#include "wave/LeadingSilence.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace {

constexpr FOURCC kWave = MakeFourCC("WAVE");
// Chunk ids are four bytes long, so the trailing space is part of this one.
constexpr FOURCC kFmt = MakeFourCC("fmt ");
constexpr FOURCC kData = MakeFourCC("data");
constexpr DWORD kCreateFlags = MMIO_ALLOCBUF | MMIO_CREATE | MMIO_EXCLUSIVE | MMIO_WRITE;
// The end of a file whose offsets are all 32-bit, the data chunk's pad byte included.
constexpr std::uint64_t kLargestFileEnd = 0xFFFFFFFFull;

} // namespace

CWaveFile::CWaveFile(QString fileName, const WAVEFORMATEX* format)
    : m_strFileName(std::move(fileName)), m_nMode(format ? modeWrite : modeRead) {
    if (format) {
        std::memcpy(&m_Format, format, sizeof(WAVEFORMATEX));
        OpenForWrite();
    } else {
        OpenForRead();
    }
}

// Stays in modeNone with no file open, so Write refuses buffers until WriteInto has succeeded. The
// format is copied without a test and must not be null.
CWaveFile::CWaveFile(const WAVEFORMATEX* format) : m_nMode(modeNone) {
    std::memcpy(&m_Format, format, sizeof(WAVEFORMATEX));
}

CWaveFile::~CWaveFile() {
    Close();
}

bool CWaveFile::OpenForWrite() {
    if (!m_file.Open(m_strFileName, kCreateFlags)) {
        m_nMode = modeNone;
        return false;
    }
    return WriteHeader();
}

bool CWaveFile::WriteInto(int fd) {
    if (!m_file.OpenForWriting(fd)) {
        return false;
    }
    m_nMode = modeWrite;
    return WriteHeader();
}

// Written out at once, so the file is a valid WAV file from here on: a failure (a full
// disk, a size limit) is known before the take starts.
bool CWaveFile::WriteHeader() {
    m_ckRiff = {};
    m_ckRiff.fccType = kWave;
    m_file.CreateChunk(&m_ckRiff, MMIO_CREATERIFF);
    m_ckSub = {};
    m_ckSub.ckid = kFmt;
    // With cbSize 0 the chunk holds 18 bytes, and the samples start at 12 + 8 + 18 + 8 = 46.
    m_ckSub.cksize = sizeof(WAVEFORMATEX) + m_Format.cbSize;
    m_file.CreateChunk(&m_ckSub, 0);
    // The record holds no extra bytes; a cbSize beyond it is written as zeros.
    m_file.Write(&m_Format, sizeof(WAVEFORMATEX));
    for (WORD extra = 0; extra < m_Format.cbSize; ++extra) {
        const char zero = 0;
        m_file.Write(&zero, 1);
    }
    // The format chunk has to end before the data chunk is created, or the data would lie inside
    // it.
    m_file.Ascend(&m_ckSub);
    m_ckSub.ckid = kData;
    m_file.CreateChunk(&m_ckSub, 0);
    // The silence is sample data like any other, so DataBytes and RoomFor count it; when the skip
    // fails the count stays 0.
    if (const DWORD silence = LeadingSilenceBytes(); silence > 0 && m_file.Skip(silence)) {
        m_nDataBytes = silence;
    }
    if (!m_file.Flush()) {
        m_file.Close();
        m_nMode = modeNone;
        return false;
    }
    return true;
}

bool CWaveFile::OpenForRead() {
    if (m_file.IsOpen()) {
        return false;
    }
    if (!m_file.Open(m_strFileName, MMIO_READ)) {
        m_nOpenError = errno;
        m_nReadError = ReadError::cannotOpen;
        m_nMode = modeNone;
        return false;
    }
    m_ckRiff.fccType = kWave;
    if (m_file.Descend(&m_ckRiff, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR) {
        FailRead(ReadError::noRiff);
        return false;
    }
    m_ckSub.ckid = kFmt;
    if (m_file.Descend(&m_ckSub, &m_ckRiff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) {
        FailRead(ReadError::noFormat);
        return false;
    }
    // A longer (extended) format chunk gives its first 18 bytes; the ascend skips the rest.
    const long size = long(std::min<DWORD>(m_ckSub.cksize, sizeof(WAVEFORMATEX)));
    if (m_file.Read(&m_Format, size) != size) {
        FailRead(ReadError::formatCut);
        return false;
    }
    if (m_file.Ascend(&m_ckSub) != MMSYSERR_NOERROR) {
        FailRead(ReadError::formatCannotEnd);
        return false;
    }
    m_ckSub.ckid = kData;
    if (m_file.Descend(&m_ckSub, &m_ckRiff, MMIO_FINDCHUNK) != MMSYSERR_NOERROR) {
        FailRead(ReadError::noData);
        return false;
    }
    // Sizes are the file's word, bounded by what it holds.
    m_nDataBytes = DWORD(std::clamp<off_t>(m_file.ReadSize() - off_t(m_ckSub.dwDataOffset), 0,
                                           off_t(m_ckSub.cksize)));
    return true;
}

void CWaveFile::FailRead(ReadError error) {
    m_nReadError = error;
    m_file.Close();
    m_nMode = modeNone;
}

QString CWaveFile::ReadFailureText() const {
    switch (m_nReadError) {
    case ReadError::none:
        return {};
    case ReadError::cannotOpen:
        return OpenErrorText(m_nOpenError);
    case ReadError::noRiff:
        return QStringLiteral("Error descending into file");
    case ReadError::noFormat:
        return QStringLiteral("Error descending in wave file");
    case ReadError::formatCut:
        return QStringLiteral("Error reading PCM wave format record");
    case ReadError::formatCannotEnd:
        return QStringLiteral("Error ascending in File");
    case ReadError::noData:
        return QStringLiteral("error reading data chunk");
    }
    return {};
}

bool CWaveFile::Write(const CBuffer& buffer) {
    return Write(buffer.m_pData, buffer.m_dwLength);
}

bool CWaveFile::Write(const char* data, DWORD bytes) {
    if (m_nMode != modeWrite || !m_file.IsOpen()) {
        return false;
    }
    const long written = m_file.Write(data, long(bytes));
    if (written != long(bytes)) {
        return false;
    }
    m_nDataBytes += bytes;
    return true;
}

std::chrono::milliseconds CWaveFile::FlushWhenDue() {
    if (m_nMode != modeWrite || !m_file.IsOpen()) {
        return std::chrono::milliseconds(0);
    }
    return m_file.FlushWhenDue();
}

bool CWaveFile::Read(CBuffer& buffer) {
    if (m_nMode != modeRead || !m_file.IsOpen()) {
        return false;
    }
    // m_dwLength is both the request and the result: 4000 asked and 1500 got returns true with
    // 1500, so a buffer used again needs its length set back first.
    const long got = m_file.Read(buffer.m_pData, long(buffer.m_dwLength));
    buffer.m_dwLength = got > 0 ? DWORD(got) : 0;
    return got > 0;
}

CBuffer* CWaveFile::ReadBuffer() {
    auto* buffer = new (std::nothrow) CBuffer(BufferBytes(), true);
    if (!buffer) {
        return nullptr;
    }
    if (!buffer->m_pData || !Read(*buffer)) {
        delete buffer;
        return nullptr;
    }
    return buffer;
}

bool CWaveFile::Close() {
    if (!m_file.IsOpen()) {
        return true;
    }
    bool written = true;
    if (m_nMode == modeWrite) {
        // Written out first, so the sizes the ascents set are those of what reached the disk.
        written = m_file.Flush();
        // The data chunk ends before the RIFF chunk that encloses it, whose size includes it. Each
        // call stands left of the && so that it runs even after an earlier failure.
        written = m_file.Ascend(&m_ckSub) == MMSYSERR_NOERROR && written;
        written = m_file.Ascend(&m_ckRiff) == MMSYSERR_NOERROR && written;
    }
    return m_file.Close() && written;
}

// The samples may end where an even count of them (no pad byte) ends the file at the
// largest 32-bit offset, in whole frames.
DWORD CWaveFile::RoomFor(DWORD bytes) const {
    const std::uint64_t frame = std::max<WORD>(m_Format.nBlockAlign, 1);
    const std::uint64_t room = (kLargestFileEnd - m_ckSub.dwDataOffset) & ~std::uint64_t(1);
    // Rounded down to whole frames: with data at offset 46 the even room is 4294967248, which
    // 6-byte frames fill to 4294967244. With 3-byte frames the largest is 4294967247, an odd count
    // whose pad byte still fits.
    const std::uint64_t largest = room / frame * frame;
    // The comparison keeps the unsigned subtraction from wrapping to a huge room once the limit is
    // passed.
    const std::uint64_t left = largest > m_nDataBytes ? largest - m_nDataBytes : 0;
    return DWORD(std::min<std::uint64_t>(bytes, left));
}
