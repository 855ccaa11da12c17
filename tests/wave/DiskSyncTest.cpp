// What a take's file puts on the disk itself, read from the order of its disk calls: a test
// cannot cut the power, but it can see that every write is synced, that samples are synced
// before the sizes that count them, and what a failed sync leaves.

#include "tests/support/DiskCallOrder.h"
#include "tests/support/FileBytes.h"

#include "wave/CTakeFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

namespace {

constexpr DWORD kBufferBytes = 2000; // about 23 ms of sound, as the capture delivers it

class DiskSyncTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir m_dir{QStringLiteral(SONIMER_BINARY_DIR "/disk-sync-test-XXXXXX")};
    CWaveFormat m_format;
    std::vector<char> m_samples = std::vector<char>(kBufferBytes, '\x33');
    CBuffer m_buffer{m_samples.data(), kBufferBytes};
};

// The header is on the disk before the file is handed out; sound that waited the flush
// interval is on the disk, sizes included, once FlushWhenDue returns; a full buffer is synced
// as it is written; Close syncs the last of it. Never a sync per buffer.
TEST_F(DiskSyncTest, EveryFlushSyncsTheSamplesAndThenTheirSizes) {
    DiskCallLog log;
    const QString path = Path("take.wav");
    CWaveFile file(path, m_format.GetFormat());
    ASSERT_TRUE(file.IsOK());
    ExpectSyncedInOrder(log.CallsOn(path));

    ASSERT_TRUE(file.Write(m_buffer));
    std::this_thread::sleep_for(CChunkFile::kFlushInterval + std::chrono::milliseconds(50));
    EXPECT_EQ(file.FlushWhenDue().count(), 0);
    ExpectSyncedInOrder(log.CallsOn(path));
    EXPECT_EQ(SampleBytesWritten(log.CallsOn(path)), off_t(kBufferBytes));

    constexpr int kBuffers = 200; // six times the write buffer
    for (int i = 0; i < kBuffers; ++i) {
        ASSERT_TRUE(file.Write(m_buffer));
    }
    const off_t before = SampleBytesWritten(log.CallsOn(path));
    EXPECT_GT(before, off_t(kBufferBytes) * kBuffers / 2);
    ExpectSyncedInOrder(log.CallsOn(path));
    ASSERT_TRUE(file.Close());

    const std::vector<LoggedDiskCall> calls = log.CallsOn(path);
    ExpectSyncedInOrder(calls);
    EXPECT_EQ(SampleBytesWritten(calls), off_t(kBufferBytes) * (kBuffers + 1));
    EXPECT_LT(Count(calls, DiskCall::SyncFile), kBuffers / 10);
    const QByteArray bytes = ReadFileBytes(path);
    EXPECT_EQ(Dword(bytes, 42), DWORD(kBufferBytes * (kBuffers + 1)));
}

struct FailedSyncCase {
    const char* name;
    int error;
    int skip;        // syncs that work first: two for the header, then two per flush
    DWORD keptBytes; // the samples the file keeps
};

class FailedSync : public DiskSyncTest, public ::testing::WithParamInterface<FailedSyncCase> {};

// Each flush here is one full write buffer: the buffers that first fill its 64 KiB.
// A failed sync fails the file as a failed write does: the writes after it fail, Close says
// so, and the file is a valid WAV file holding what the last sync that worked put on the disk.
TEST_P(FailedSync, FailsTheFileAndKeepsWhatTheDiskHolds) {
    const FailedSyncCase& c = GetParam();
    DiskCallLog log;
    const QString path = Path("take.wav");
    {
        CWaveFile file(path, m_format.GetFormat());
        ASSERT_TRUE(file.IsOK());
        log.Fail(DiskCall::SyncFile, c.error, c.skip - 2);
        int failures = 0;
        for (int i = 0; i < 100; ++i) {
            failures += file.Write(m_buffer) ? 0 : 1;
        }
        EXPECT_GT(failures, 0);
        EXPECT_FALSE(file.Close());
    }
    const QByteArray bytes = ReadFileBytes(path);
    ASSERT_EQ(bytes.size(), qsizetype(kHeaderBytes + c.keptBytes));
    EXPECT_EQ(Dword(bytes, 4), DWORD(bytes.size() - 8));
    EXPECT_EQ(Dword(bytes, 42), c.keptBytes);
    EXPECT_EQ(bytes.mid(int(kHeaderBytes)), QByteArray(int(c.keptBytes), '\x33'));
}

constexpr DWORD kFirstFlush = (65536 + kBufferBytes - 1) / kBufferBytes * kBufferBytes;

INSTANTIATE_TEST_SUITE_P(
    Syncs, FailedSync,
    ::testing::Values(FailedSyncCase{"FirstSamplesIOError", EIO, 2, 0},
                      FailedSyncCase{"FirstSizesNoSpace", ENOSPC, 3, kFirstFlush},
                      FailedSyncCase{"SecondSamplesNoSpace", ENOSPC, 4, kFirstFlush}),
    [](const auto& info) { return std::string(info.param.name); });

// A header that cannot be synced refuses the file, as one that cannot be written does.
TEST_F(DiskSyncTest, AHeaderThatCannotBeSyncedRefusesTheTake) {
    DiskCallLog log;
    log.Fail(DiskCall::SyncFile, EIO, 0);
    CTakeFile take(Path("take.wav"), m_format.GetFormat());
    EXPECT_FALSE(take.IsOK());
    EXPECT_EQ(take.FailureText().toStdString(),
              QStringLiteral("Unable to write to file %1: %2")
                  .arg(QDir::toNativeSeparators(Path("take.wav")), qt_error_string(EIO))
                  .toStdString());
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// The folders whose names a take changed, the take folder for its name and previous/ and
// previous/NAME/ for the earlier take it keeps, are synced right after the take's next data
// sync; a folder that cannot be synced fails the take's writing, its file still whole.
TEST_F(DiskSyncTest, TheNamesATakeMadeAreSyncedWithItsFirstSound) {
    const QString path = Path("a.wav");
    {
        CTakeFile first(path, m_format.GetFormat());
        ASSERT_TRUE(first.TakeTheName());
    }
    DiskCallLog log;
    {
        CTakeFile take(path, m_format.GetFormat());
        ASSERT_TRUE(take.TakeTheName());
        const QStringList folders{Path("previous/a"), Path("previous"), m_dir.path()};
        for (const QString& folder : folders) {
            EXPECT_EQ(Count(log.CallsOn(folder), DiskCall::SyncFolder), 0) << folder.toStdString();
        }
        ASSERT_TRUE(take.Write(m_buffer));
        std::this_thread::sleep_for(CChunkFile::kFlushInterval + std::chrono::milliseconds(50));
        take.FlushWhenDue();
        for (const QString& folder : folders) {
            EXPECT_EQ(Count(log.CallsOn(folder), DiskCall::SyncFolder), 1) << folder.toStdString();
        }
        ExpectSyncedInOrder(log.CallsOn(path));
    }

    CTakeFile again(path, m_format.GetFormat());
    ASSERT_TRUE(again.TakeTheName());
    log.Fail(DiskCall::SyncFolder, EIO, 0);
    EXPECT_TRUE(again.Write(m_buffer)) << "bytes wait for the flush";
    std::this_thread::sleep_for(CChunkFile::kFlushInterval + std::chrono::milliseconds(50));
    again.FlushWhenDue();
    EXPECT_FALSE(again.Write(m_buffer));
    EXPECT_FALSE(again.Close());
    const QByteArray bytes = ReadFileBytes(path);
    ASSERT_EQ(bytes.size(), qsizetype(kHeaderBytes + kBufferBytes));
    EXPECT_EQ(Dword(bytes, 42), kBufferBytes);
}

} // namespace
