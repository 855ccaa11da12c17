#pragma once

#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

// Reads the samples of a RIFF/WAVE file of integer PCM as any program writes it: 8-bit
// unsigned or 16-, 24- or 32-bit signed samples, any number of channels, a plain or an
// extensible format chunk, and other chunks (lists, cues, padding) before or between them.
// A data chunk that claims more bytes than the file holds is read as far as the file goes,
// so a file cut short still reads. Only a regular file is read: a FIFO or a device is
// refused without waiting on it. Failures are values, never messages to the user.
class CPcmWaveReader {
public:
    explicit CPcmWaveReader(const QString& path);

    // False when the file could not be opened or read, or is not a PCM WAV file; Error
    // then says why.
    bool IsOK() const { return m_error.isEmpty(); }
    const QString& Error() const { return m_error; }

    unsigned SamplesPerSec() const { return m_nSamplesPerSec; }
    unsigned Channels() const { return m_nChannels; }
    // The bits that carry the sample: full scale is ±2^(bits−1) in them.
    unsigned ValidBits() const { return m_nValidBits; }

    // The whole frames not read yet, as far as the file holds them.
    std::uint64_t FramesLeft() const {
        return m_nChannels ? m_nBytesLeft / (std::uint64_t(m_nBytesPerSample) * m_nChannels) : 0;
    }

    // Reads the next whole frames, interleaved, into samples (at most count of them), each
    // scaled to 32 bits: the sample times 2^(32 − its bits), so full scale is that of a
    // 32-bit sample whatever the file holds. Returns the samples read: 0 at the end of the
    // data and on a read error (IsOK is false then).
    std::size_t Read(std::int32_t* samples, std::size_t count);

private:
    bool Open(const QString& path);
    bool FindChunks();
    bool TakeFormat(const QByteArray& chunk);
    bool Fail(const QString& reason);

    QFile m_file;
    QString m_error;
    unsigned m_nSamplesPerSec = 0;
    unsigned m_nChannels = 0;
    unsigned m_nValidBits = 0;
    unsigned m_nBytesPerSample = 0;
    // Sample bytes left in the data chunk, as far as the file holds them.
    std::uint64_t m_nBytesLeft = 0;
    std::vector<unsigned char> m_bytes;
};
