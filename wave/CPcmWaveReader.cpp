#include "wave/CPcmWaveReader.h"

#include "platform/RegularFile.h"

#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr quint16 kFormatPcm = 0x0001;
constexpr quint16 kFormatExtensible = 0xFFFE;
// An extensible format chunk: the plain 16 bytes, cbSize, valid bits, channel mask and the
// sub-format GUID, whose first two bytes are the format tag and whose other 14 are fixed.
constexpr qsizetype kExtensibleBytes = 40;
constexpr char kGuidTail[] = "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71";
// No format chunk is anywhere near this long; more of one is skipped, not read.
constexpr qint64 kLongestFormat = 1024;

quint16 Word(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 Dword(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

QString NotPcm(quint16 tag) {
    switch (tag) {
    case 0x0003:
        return QStringLiteral("not PCM but IEEE float samples");
    case 0x0006:
        return QStringLiteral("not PCM but A-law samples");
    case 0x0007:
        return QStringLiteral("not PCM but µ-law samples");
    default:
        return QStringLiteral("not PCM (format 0x%1)").arg(tag, 4, 16, QLatin1Char('0'));
    }
}

// The file's sample bytes as 32-bit samples; width is the bytes of one sample.
void Widen(const unsigned char* bytes, std::size_t count, unsigned width, std::int32_t* out) {
    switch (width) {
    case 1: // unsigned, 128 is zero
        for (std::size_t i = 0; i < count; ++i) {
            out[i] = std::int32_t(std::uint32_t(bytes[i] ^ 0x80u) << 24);
        }
        break;
    case 2:
        for (std::size_t i = 0; i < count; ++i) {
            out[i] = std::int32_t(std::uint32_t(qFromLittleEndian<quint16>(bytes + 2 * i)) << 16);
        }
        break;
    case 3:
        for (std::size_t i = 0; i < count; ++i) {
            const unsigned char* b = bytes + 3 * i;
            out[i] = std::int32_t(std::uint32_t(b[0]) << 8 | std::uint32_t(b[1]) << 16 |
                                  std::uint32_t(b[2]) << 24);
        }
        break;
    default:
        for (std::size_t i = 0; i < count; ++i) {
            out[i] = std::int32_t(qFromLittleEndian<quint32>(bytes + 4 * i));
        }
        break;
    }
}

} // namespace

CPcmWaveReader::CPcmWaveReader(const QString& path) {
    if (!Open(path)) {
        return;
    }
    const QByteArray riff = m_file.read(12);
    if (riff.size() < 12 || !riff.startsWith("RIFF") || riff.mid(8) != "WAVE") {
        Fail(QStringLiteral("not a WAV file"));
        return;
    }
    FindChunks();
}

// Opens regular files only: a FIFO or a device under a take's name would hold the read for as
// long as nothing writes to it (see OpenRegularFile).
bool CPcmWaveReader::Open(const QString& path) {
    struct stat opened {};
    const int fd = OpenRegularFile(QFile::encodeName(path), 0, &opened);
    if (fd < 0) {
        return Fail(OpenErrorText(errno));
    }
    if (!m_file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Fail(m_file.errorString());
    }
    return true;
}

bool CPcmWaveReader::Fail(const QString& reason) {
    m_error = reason;
    m_file.close();
    return false;
}

// Walks the chunks to the format and then the data; the RIFF chunk's own size is not
// trusted, since writers that stream leave it wrong.
bool CPcmWaveReader::FindChunks() {
    bool haveFormat = false;
    for (;;) {
        const QByteArray header = m_file.read(8);
        if (header.size() < 8) {
            return Fail(haveFormat ? QStringLiteral("no data chunk")
                                   : QStringLiteral("no format chunk"));
        }
        const quint32 size = Dword(header, 4);
        const qint64 contents = m_file.pos();
        if (header.startsWith("data")) {
            if (!haveFormat) {
                return Fail(QStringLiteral("no format chunk before the data"));
            }
            m_nBytesLeft = std::min<std::uint64_t>(size, std::uint64_t(m_file.size() - contents));
            return true;
        }
        if (header.startsWith("fmt ")) {
            if (!TakeFormat(m_file.read(std::min<qint64>(size, kLongestFormat)))) {
                return false;
            }
            haveFormat = true;
        }
        // Chunks are padded to an even length.
        if (!m_file.seek(contents + qint64(size) + (size & 1))) {
            return Fail(QStringLiteral("no data chunk"));
        }
    }
}

bool CPcmWaveReader::TakeFormat(const QByteArray& chunk) {
    if (chunk.size() < 16) {
        return Fail(QStringLiteral("a format chunk of %1 bytes").arg(chunk.size()));
    }
    quint16 tag = Word(chunk, 0);
    m_nChannels = Word(chunk, 2);
    m_nSamplesPerSec = Dword(chunk, 4);
    const unsigned blockAlign = Word(chunk, 12);
    m_nValidBits = Word(chunk, 14);
    if (tag == kFormatExtensible && chunk.size() >= kExtensibleBytes) {
        if (std::memcmp(chunk.constData() + 26, kGuidTail, 14) != 0) {
            return Fail(QStringLiteral("not PCM (an unknown extensible format)"));
        }
        tag = Word(chunk, 24);
        m_nValidBits = Word(chunk, 18) ? Word(chunk, 18) : m_nValidBits;
    }
    if (tag != kFormatPcm) {
        return Fail(NotPcm(tag));
    }
    m_nBytesPerSample = m_nChannels ? blockAlign / m_nChannels : 0;
    if (m_nChannels == 0 || m_nSamplesPerSec == 0 || m_nBytesPerSample == 0 ||
        m_nBytesPerSample > 4 || blockAlign != m_nBytesPerSample * m_nChannels ||
        m_nValidBits == 0 || m_nValidBits > 8 * m_nBytesPerSample) {
        return Fail(QStringLiteral("unsupported PCM: %1 channels, %2 samples a second, %3 bits "
                                   "in %4-byte frames")
                        .arg(m_nChannels)
                        .arg(m_nSamplesPerSec)
                        .arg(m_nValidBits)
                        .arg(blockAlign));
    }
    return true;
}

std::size_t CPcmWaveReader::Read(std::int32_t* samples, std::size_t count) {
    if (!IsOK()) {
        return 0;
    }
    const std::size_t frameBytes = std::size_t(m_nBytesPerSample) * m_nChannels;
    const std::size_t frames =
        std::min<std::uint64_t>(count / m_nChannels, m_nBytesLeft / frameBytes);
    m_bytes.resize(frames * frameBytes);
    const qint64 got = m_file.read(reinterpret_cast<char*>(m_bytes.data()), qint64(m_bytes.size()));
    if (got < 0) {
        Fail(QStringLiteral("read error: %1").arg(m_file.errorString()));
        return 0;
    }
    // A file that shrank while being read ends where it now ends.
    const std::size_t read = std::size_t(got) / frameBytes * m_nChannels;
    m_nBytesLeft = got == qint64(m_bytes.size()) ? m_nBytesLeft - std::uint64_t(got) : 0;
    Widen(m_bytes.data(), read, m_nBytesPerSample, samples);
    return read;
}
