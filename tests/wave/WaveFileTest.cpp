/*
 * Tests write wave files through CWaveFile and compare the bytes on disk with a fixed 46-byte
 * header, or build files by hand and let CWaveFile read them. A format pointer opens a file for
 * writing and a null one for reading, so the same class is driven in both directions. Chunk, Riff
 * and FormatChunk assemble the hand-made files, and the fixture gives each test its own temporary
 * folder. The last three tests put a writer under stress: a process that ends early, a file that
 * cannot grow, and data that reaches the limit of 32-bit sizes.
 */
#include "tests/support/FileBytes.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LeadingSilence.h"
#include "wave/CWaveFile.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The size field holds the unpadded length, while an odd chunk gets a zero byte so that the next
// one starts at an even offset. Seven bytes of contents give a size of 7 and a chunk of 4 + 4 + 7
// + 1 = 16 bytes. The id must have at least four characters.
QByteArray Chunk(const char* id, const QByteArray& contents) {
    QByteArray chunk(id, 4);
    const DWORD size = DWORD(contents.size());
    chunk.append(reinterpret_cast<const char*>(&size), 4);
    chunk.append(contents);
    if (contents.size() % 2) {
        chunk.append('\0');
    }
    return chunk;
}

// The RIFF size covers the "WAVE" tag as well as the chunks, so it is the file's length less 8
// when the contents are even.
QByteArray Riff(const QByteArray& chunks) {
    return Chunk("RIFF", QByteArray("WAVE") + chunks);
}

// Takes the first size bytes of a default format: 18 is the whole record, 16 leaves off its last
// field, cbSize. A larger size would read past the record.
QByteArray FormatChunk(int size) {
    CWaveFormat format;
    return Chunk("fmt ", QByteArray(reinterpret_cast<const char*>(format.GetFormat()), size));
}

class WaveFileTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir m_dir;
};

struct LayoutCase {
    WORD bits;
    DWORD dataBytes;
};

class WaveFileLayout : public WaveFileTest, public ::testing::WithParamInterface<LayoutCase> {};

// The inner block destroys the writer before the file is read back, because the sizes are checked
// as they stand after closing.
TEST_P(WaveFileLayout, HeaderAndSizesAfterClose) {
    const LayoutCase c = GetParam();
    CWaveFormat format;
    format.SetBitsPerSample(c.bits);
    const QString path = Path("take.wav");
    {
        CWaveFile file(path, format.GetFormat());
        ASSERT_TRUE(file.IsOK());
        QByteArray samples(int(c.dataBytes), '\x55');
        CBuffer buffer(samples.data(), c.dataBytes);
        ASSERT_TRUE(file.Write(buffer));
    }
    const QByteArray bytes = ReadFileBytes(path);
    const DWORD pad = c.dataBytes % 2;
    // The header is 12 bytes of RIFF and "WAVE", 8 + 18 of format chunk and 8 of data chunk
    // header. With 7 data bytes the file has 46 + 7 + 1 = 54 bytes, the RIFF size is 46 and the
    // data size stays 7, without the pad byte.
    ASSERT_EQ(DWORD(bytes.size()), 46 + c.dataBytes + pad);
    EXPECT_EQ(bytes.left(4), "RIFF");
    EXPECT_EQ(Dword(bytes, 4), 38 + c.dataBytes + pad);
    EXPECT_EQ(bytes.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(Dword(bytes, 16), 18u);
    EXPECT_EQ(0, std::memcmp(bytes.constData() + 20, format.GetFormat(), 18));
    EXPECT_EQ(bytes.mid(38, 4), "data");
    EXPECT_EQ(Dword(bytes, 42), c.dataBytes);
    if (pad) {
        EXPECT_EQ(bytes.back(), '\0');
    }
}

// The cases cover a take without samples, one small buffer, one large buffer, and an odd length
// that needs the pad byte.
INSTANTIATE_TEST_SUITE_P(Takes, WaveFileLayout,
                         ::testing::Values(LayoutCase{16, 0}, LayoutCase{16, 2000},
                                           LayoutCase{16, 300000}, LayoutCase{8, 7}));

TEST_F(WaveFileTest, RecordingAgainReplacesTheFileAndAMissingFolderFailsSilently) {
    CWaveFormat format;
    const QString path = Path("take.wav");
    WriteFile(path, QByteArray(5000, 'x'));
    { CWaveFile file(path, format.GetFormat()); }
    // Nothing of the 5000 old bytes is left: a take without samples is just its header.
    EXPECT_EQ(ReadFileBytes(path).size(), 46);

    CWaveFile missing(Path("no-such-folder/take.wav"), format.GetFormat());
    EXPECT_FALSE(missing.IsOK());
    CBuffer buffer(nullptr, 0);
    EXPECT_FALSE(missing.Write(buffer));
}

TEST_F(WaveFileTest, RoundTripThroughReadBufferAndWrongDirectionsTouchNothing) {
    CWaveFormat format;
    const QString path = Path("take.wav");
    QByteArray samples(4500, '\0');
    for (int i = 0; i < samples.size(); ++i) {
        // The values repeat every 256 bytes, which does not divide the 2000-byte parts read below,
        // so a repeated or swapped part would show in the comparison.
        samples[i] = char(i * 7);
    }
    {
        CWaveFile writer(path, format.GetFormat());
        CBuffer buffer(samples.data(), DWORD(samples.size()));
        ASSERT_TRUE(writer.Write(buffer));
        CBuffer target(16, true);
        EXPECT_FALSE(writer.Read(target));
        // The refused Read must also leave the buffer's length as it was.
        EXPECT_EQ(target.m_dwLength, 16u);
    }
    CWaveFile reader(path, nullptr);
    ASSERT_TRUE(reader.IsOK());
    EXPECT_EQ(0, std::memcmp(reader.GetFormat(), format.GetFormat(), 18));
    CBuffer buffer(samples.data(), 10);
    EXPECT_FALSE(reader.Write(buffer));
    QByteArray back;
    std::vector<DWORD> lengths;
    // The caller owns each part and deletes it; null marks the end of the data.
    while (CBuffer* part = reader.ReadBuffer()) {
        back.append(part->m_pData, int(part->m_dwLength));
        lengths.push_back(part->m_dwLength);
        delete part;
    }
    EXPECT_EQ(back, samples);
    // The last part reports the bytes it really got: 4500 = 2000 + 2000 + 500.
    EXPECT_EQ(lengths, (std::vector<DWORD>{2000, 2000, 500}));
}

struct ReadCase {
    const char* name;
    QByteArray bytes;
    const char* failure; // null: the file opens
};

class WaveFileReading : public WaveFileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(WaveFileReading, CraftedFiles) {
    const ReadCase& c = GetParam();
    const QString path = Path("crafted.wav");
    WriteFile(path, c.bytes);
    CWaveFile file(path, nullptr);
    if (!c.failure) {
        EXPECT_TRUE(file.IsOK());
        EXPECT_EQ(file.LastReadError(), CWaveFile::ReadError::none);
        EXPECT_TRUE(file.ReadFailureText().isEmpty());
        return;
    }
    EXPECT_FALSE(file.IsOK());
    EXPECT_NE(file.LastReadError(), CWaveFile::ReadError::none);
    EXPECT_EQ(file.ReadFailureText(), QString::fromLatin1(c.failure));
    CBuffer buffer(16, true);
    // A file that failed to open refuses reads too.
    EXPECT_FALSE(file.Read(buffer));
}

TEST_F(WaveFileTest, AFileThatCannotBeOpenedForReadingGivesTheSystemsReason) {
    CWaveFile file(Path("no-such-take.wav"), nullptr);
    EXPECT_FALSE(file.IsOK());
    EXPECT_EQ(file.LastReadError(), CWaveFile::ReadError::cannotOpen);
    EXPECT_EQ(file.ReadFailureText(), "No such file or directory");
}

const QByteArray kSamples("\x01\x02\x03\x04", 4);

// The expected text tells how far the opening got. FormatChunkCutShort announces 18 bytes but
// holds 2. DataBeforeFormat has both chunks, yet fails because the data chunk is looked for after
// the format chunk. ExtendedFormat strips the 8-byte chunk header, adds 4 bytes to the 18 and
// still opens.
INSTANTIATE_TEST_SUITE_P(
    Files, WaveFileReading,
    ::testing::Values(
        ReadCase{"NotRiff", QByteArray("JUNKJUNKJUNKJUNK"), "Error descending into file"},
        ReadCase{"EmptyFile", QByteArray(), "Error descending into file"},
        ReadCase{"NoFormatChunk", Riff(Chunk("data", kSamples)), "Error descending in wave file"},
        ReadCase{"FormatChunkCutShort", Riff(QByteArray("fmt \x12\0\0\0\x01\0", 10)),
                 "Error reading PCM wave format record"},
        ReadCase{"DataBeforeFormat", Riff(Chunk("data", kSamples) + FormatChunk(18)),
                 "error reading data chunk"},
        ReadCase{"SixteenByteFormat", Riff(FormatChunk(16) + Chunk("data", kSamples)), nullptr},
        ReadCase{"ExtendedFormat",
                 Riff(Chunk("fmt ", FormatChunk(18).mid(8) + QByteArray(4, '\x7f')) +
                      Chunk("data", kSamples)),
                 nullptr}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// Reading goes on past the data chunk's stated 4 bytes to the end of the file: the 12 bytes of the
// LIST chunk, header included, come back as samples, 16 bytes in all.
TEST_F(WaveFileTest, SixteenByteFormatReadsCbSizeZeroAndChunksAfterDataAreSamples) {
    const QString path = Path("short-format.wav");
    WriteFile(path, Riff(FormatChunk(16) + Chunk("data", kSamples) + Chunk("LIST", "abcd")));
    CWaveFile file(path, nullptr);
    ASSERT_TRUE(file.IsOK());
    EXPECT_EQ(file.GetFormat()->cbSize, 0);
    EXPECT_EQ(file.GetFormat()->nSamplesPerSec, 44100u);
    std::unique_ptr<CBuffer> buffer(file.ReadBuffer());
    ASSERT_TRUE(buffer);
    EXPECT_EQ(QByteArray(buffer->m_pData, int(buffer->m_dwLength)),
              kSamples + Chunk("LIST", "abcd"));
}

// A writer that dies without Close still leaves a valid file: the header's sizes on disk
// match the bytes on disk, and at most the last second is missing.
TEST_F(WaveFileTest, AKilledWriterLeavesTrueSizesOnDisk) {
    const QString path = Path("killed.wav");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child must not return from this block: it would go on with the test run, and its copy of
    // the fixture would delete the folder that the parent still has to read.
    if (child == 0) {
        CWaveFormat format;
        auto* file = new CWaveFile(path, format.GetFormat());
        std::vector<char> samples(2000, '\x11');
        CBuffer buffer(samples.data(), 2000);
        for (int i = 0; i < 60; ++i) { // 60 buffers over about 1.5 s
            file->Write(buffer);
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        _exit(0); // no Close, no destructor
    }
    int status = 0;
    // The file is read after the child has ended, so its size no longer changes.
    waitpid(child, &status, 0);
    const QByteArray bytes = ReadFileBytes(path);
    ASSERT_GE(bytes.size(), 46);
    const DWORD dataBytes = DWORD(bytes.size() - 46);
    EXPECT_EQ(Dword(bytes, 4), DWORD(bytes.size() - 8));
    EXPECT_EQ(Dword(bytes, 42), dataBytes);
    // The child writes 60 * 2000 = 120000 bytes; a second of 16-bit mono sound at 44100 Hz is
    // 88200, so at least 31800 must be there.
    EXPECT_GE(dataBytes, 120000u - 88200u);
}

// The file system refuses to grow the file past a limit: Write fails from there on, and
// Close completes the file with what reached the disk.
TEST_F(WaveFileTest, AWriteFailureKeepsWhatWasWrittenAndCloseCompletesIt) {
    const QString path = Path("full.wav");
    {
        CWaveFormat format;
        CWaveFile file(path, format.GetFormat());
        std::vector<char> samples(2000, '\x22');
        CBuffer buffer(samples.data(), 2000);
        // The limit is set once the file is open, and 200 buffers of 2000 bytes, 400000 in all,
        // run well past it.
        const FileSizeLimit limit(100000);
        ASSERT_TRUE(limit.IsSet());
        int failures = 0;
        for (int i = 0; i < 200; ++i) {
            failures += file.Write(buffer) ? 0 : 1;
        }
        EXPECT_GT(failures, 0);
        // Close is called while the limit still holds, so completing the header has to work
        // without growing the file past it.
        file.Close();
    }
    const QByteArray bytes = ReadFileBytes(path);
    ASSERT_GT(bytes.size(), 46);
    EXPECT_LE(bytes.size(), 100000);
    EXPECT_EQ(Dword(bytes, 42), DWORD(bytes.size() - 46));
    EXPECT_EQ(Dword(bytes, 4), DWORD(bytes.size() - 8));
}

// Begun 6000 bytes short of the 4 GiB limit (the rest a hole in the file, read as silence),
// a file takes whole frames up to where its last byte, pad byte included, still has a 32-bit
// offset, and no more; completed, its sizes say so and its last frames are those written.
TEST_F(WaveFileTest, AFileTakesWholeFramesUpToTheLimitOfRiffSizes) {
    struct Case {
        WORD channels, bits;
        DWORD largestData; // (2^32 - 1 - 46) less its odd byte, in whole frames
    };
    // 2^32 - 1 - 46 is 4294967249, and 4294967248 without its odd byte. That divides by 2 and by
    // 4, but leaves 1 over for frames of 3 bytes, hence 4294967247. This odd length takes a pad
    // byte, so all three files end at 4294967294 bytes.
    const Case cases[] = {{1, 16, 4294967248u}, {2, 16, 4294967248u}, {1, 24, 4294967247u}};
    for (const Case& c : cases) {
        const QString path = Path("limit.wav");
        const WORD frame = WORD(c.channels * c.bits / 8);
        const WAVEFORMATEX format{1, c.channels, 44100, 44100u * frame, frame, c.bits, 0};
        const DWORD start = c.largestData / frame * frame - 2000 * frame;
        // The silence is taken up when the file is opened, so it is set before the constructor and
        // put back to 0 right after it, before anything else can open a file with it.
        SetLeadingSilence(start);
        std::vector<char> samples(1500 * frame, '\x5a');
        CBuffer buffer(samples.data(), DWORD(samples.size()));
        DWORD written = 0;
        {
            CWaveFile file(path, &format);
            SetLeadingSilence(0);
            ASSERT_TRUE(file.IsOK());
            EXPECT_EQ(file.RoomFor(buffer.m_dwLength), buffer.m_dwLength);
            // Room is left for 2000 frames and the buffer holds 1500: the first pass writes 1500,
            // the second the remaining 500, and then RoomFor gives 0 and ends the loop. For 16-bit
            // mono that is 3000 and 1000 bytes.
            for (DWORD room; (room = file.RoomFor(buffer.m_dwLength)) > 0; written += room) {
                CBuffer part(samples.data(), room);
                ASSERT_TRUE(file.Write(part));
            }
            EXPECT_TRUE(file.Close());
        }
        EXPECT_EQ(written, 2000u * frame) << c.bits << "-bit, " << c.channels << " channels";
        const qint64 end = 46 + qint64(c.largestData) + (c.largestData & 1);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.size(), end);
        EXPECT_LE(file.size(), 0xFFFFFFFFll);
        const QByteArray header = file.read(46);
        EXPECT_EQ(Dword(header, 4), DWORD(end - 8));
        EXPECT_EQ(Dword(header, 42), c.largestData);
        // The last 500 frames are those of the second, shortened write; the offset counts from the
        // end of the data, before a pad byte.
        ASSERT_TRUE(file.seek(46 + c.largestData - 500 * frame));
        EXPECT_EQ(file.read(500 * frame), QByteArray(500 * frame, '\x5a'));
        file.close();
        // The next case uses the same name and must start without this file.
        ASSERT_TRUE(QFile::remove(path));
    }
}

} // namespace
