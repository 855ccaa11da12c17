#include "tests/support/FileBytes.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FolderTree.h"

#include "wave/CTakeFile.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// A file a reader takes as a whole WAV file: a 46-byte header whose sizes match the file.
void ExpectWholeWave(const QByteArray& bytes, int dataBytes) {
    ASSERT_EQ(bytes.size(), 46 + dataBytes);
    EXPECT_EQ(bytes.left(4), "RIFF");
    EXPECT_EQ(Dword(bytes, 4), DWORD(38 + dataBytes));
    EXPECT_EQ(bytes.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(bytes.mid(38, 4), "data");
    EXPECT_EQ(Dword(bytes, 42), DWORD(dataBytes));
}

class TakeFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(QDir(m_root.path()).mkdir("takes"));
        WriteFile(m_root.filePath("outside.wav"), "a file outside the take folder");
    }
    QString Takes(const QString& name = {}) const {
        return m_root.filePath(QStringLiteral("takes/") + name);
    }
    // A take of this name with this many samples of value fill, through TakeTheName.
    static QByteArray Record(const QString& path, char fill, DWORD bytes = 2000) {
        CWaveFormat format;
        CTakeFile take(path, format.GetFormat());
        EXPECT_TRUE(take.IsOK()) << take.FailureText().toStdString();
        EXPECT_TRUE(take.TakeTheName()) << take.FailureText().toStdString();
        std::vector<char> samples(bytes, fill);
        CBuffer buffer(samples.data(), bytes);
        EXPECT_TRUE(take.Write(buffer));
        take.Close();
        return ReadFileBytes(path);
    }

    QTemporaryDir m_root{QStringLiteral(SONIMER_BINARY_DIR "/take-file-test-XXXXXX")};
    CWaveFormat m_format;
};

TEST_F(TakeFileTest, EachReTakeKeepsTheEarlierFileNumberedAfterTheHighestKept) {
    WriteFile(Takes("a.wav"), "the first take, not even a WAV file");
    const QByteArray second = Record(Takes("a.wav"), '\x02');
    const QByteArray third = Record(Takes("a.wav"), '\x03');
    ExpectWholeWave(third, 2000);

    // Kept files the user renumbered or removed: the next one goes above the highest.
    ASSERT_TRUE(QFile::rename(Takes("previous/a/2.wav"), Takes("previous/a/7.wav")));
    WriteFile(Takes("previous/a/notes.txt"), "notes");
    WriteFile(Takes("previous/a/9b.wav"), "not a number");
    const QByteArray fourth = Record(Takes("a.wav"), '\x04');

    const FolderTree expected{
        {"a.wav", fourth},
        {"previous", "folder"},
        {"previous/a", "folder"},
        {"previous/a/1.wav", "the first take, not even a WAV file"},
        {"previous/a/7.wav", second},
        {"previous/a/8.wav", third},
        {"previous/a/9b.wav", "not a number"},
        {"previous/a/notes.txt", "notes"},
    };
    EXPECT_EQ(ReadFolderTree(Takes()), expected);
}

// Until the take runs, the name keeps the earlier file and the new one has no name at all;
// once it has the name, it is a whole WAV file before any sample is written.
TEST_F(TakeFileTest, TheNameHoldsAWholeWaveFileAtEveryStep) {
    WriteFile(Takes("b.wav"), "earlier");
    CTakeFile take(Takes("b.wav"), m_format.GetFormat());
    ASSERT_TRUE(take.IsOK()) << take.FailureText().toStdString();
    EXPECT_EQ(ReadFileBytes(Takes("b.wav")), "earlier");
    EXPECT_EQ(QDir(Takes()).entryList(QDir::Files | QDir::Hidden), QStringList{"b.wav"});

    ASSERT_TRUE(take.TakeTheName());
    ExpectWholeWave(ReadFileBytes(Takes("b.wav")), 0);
    EXPECT_EQ(ReadFileBytes(Takes("previous/b/1.wav")), "earlier");
    EXPECT_EQ(QDir(Takes()).entryList(QDir::Files | QDir::Hidden), QStringList{"b.wav"});
}

// A take that never runs, given up or destroyed on another thread, leaves the folder as
// it was: no temporary file, no lock, no kept copy.
TEST_F(TakeFileTest, ATakeThatNeverTakesTheNameLeavesNothingBehind) {
    WriteFile(Takes("c.wav"), "earlier");
    const FolderTree before = ReadFolderTree(m_root.path());
    auto* take = new CTakeFile(Takes("c.wav"), m_format.GetFormat());
    ASSERT_TRUE(take->IsOK());
    std::thread([take] { delete static_cast<CWaveFile*>(take); }).join();
    EXPECT_EQ(ReadFolderTree(m_root.path()), before);
}

TEST_F(TakeFileTest, ASecondWriterOfTheNameIsRefusedUntilTheFirstEnds) {
    const QByteArray first = Record(Takes("d.wav"), '\x01');
    auto running = std::make_unique<CTakeFile>(Takes("d.wav"), m_format.GetFormat());
    ASSERT_TRUE(running->TakeTheName());
    {
        CTakeFile second(Takes("d.wav"), m_format.GetFormat());
        EXPECT_FALSE(second.IsOK());
        EXPECT_EQ(second.FailureText(), "Another take is being recorded into " + Takes("d.wav"));
        EXPECT_FALSE(second.TakeTheName());
    }
    CTakeFile otherName(Takes("e.wav"), m_format.GetFormat());
    EXPECT_TRUE(otherName.IsOK()) << "the lock is on the name, not the folder";
    running.reset();
    EXPECT_EQ(ReadFileBytes(Takes("previous/d/1.wav")), first);
    Record(Takes("d.wav"), '\x03');
    EXPECT_TRUE(QFileInfo::exists(Takes("previous/d/2.wav")));
}

// Sets the file's times (a link's own) to an hour ago: before this test run began.
void MakeOld(const QString& path) {
    timespec old[2]{};
    ::clock_gettime(CLOCK_REALTIME, &old[0]);
    old[0].tv_sec -= 3600;
    old[1] = old[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), old, AT_SYMLINK_NOFOLLOW),
              0)
        << path.toStdString();
}

// The header a writer killed between a take's link and its rename leaves under a hidden name
// goes when the next take in that folder starts; the hidden file of a writer still running
// (it holds its lock), one changed during this run, and anything that is not a regular file
// stay, and the link leads to nothing removed outside.
TEST_F(TakeFileTest, LeftoverHiddenTakeFilesOfEarlierRunsGoWhenTheFolderIsNextUsed) {
    const QByteArray header = Record(Takes("a.wav"), 0, 0);
    ASSERT_EQ(header.size(), 46);
    for (const char* name :
         {".take-killed0001", ".take-killed0002", ".take-running001", ".take-thisrun001"}) {
        WriteFile(Takes(name), header);
    }
    ASSERT_TRUE(QDir(Takes()).mkdir(".take-afolder001"));
    ASSERT_TRUE(QFile::link(m_root.filePath("outside.wav"), Takes(".take-alink00001")));
    for (const char* name : {".take-killed0001", ".take-killed0002", ".take-running001",
                             ".take-afolder001", ".take-alink00001"}) {
        MakeOld(Takes(name));
    }
    const int running = ::open(QFile::encodeName(Takes(".take-running001")).constData(), O_RDONLY);
    ASSERT_GE(running, 0);
    ASSERT_EQ(::flock(running, LOCK_EX | LOCK_NB), 0);

    Record(Takes("b.wav"), '\x01');
    const QStringList expected{".take-afolder001",
                               ".take-alink00001",
                               ".take-running001",
                               ".take-thisrun001",
                               "a.wav",
                               "b.wav"};
    EXPECT_EQ(QDir(Takes()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                          QDir::NoDotAndDotDot,
                                      QDir::Name),
              expected);
    EXPECT_EQ(ReadFileBytes(m_root.filePath("outside.wav")), "a file outside the take folder");
    ::close(running);
}

struct LongNameCase {
    int stemBytes;
    bool fits;
};

class TakeFileLongNames : public TakeFileTest,
                          public ::testing::WithParamInterface<LongNameCase> {};

// Every name a file system takes can be a take, re-takes included; a longer one is refused
// with nothing changed.
TEST_P(TakeFileLongNames, TakeAndReTake) {
    const QString name = QString(GetParam().stemBytes - 2, u'n') + u'é'; // é: two bytes
    const QString path = Takes(name + ".wav");
    if (!GetParam().fits) {
        const FolderTree before = ReadFolderTree(m_root.path());
        CTakeFile take(path, m_format.GetFormat());
        EXPECT_FALSE(take.IsOK());
        EXPECT_EQ(take.FailureText(), "Unable to write to file " + path + ": File name too long");
        EXPECT_EQ(ReadFolderTree(m_root.path()), before);
        return;
    }
    const QByteArray first = Record(path, '\x01');
    ExpectWholeWave(Record(path, '\x02'), 2000);
    EXPECT_EQ(ReadFileBytes(Takes("previous/" + name + "/1.wav")), first);
}

INSTANTIATE_TEST_SUITE_P(Names, TakeFileLongNames,
                         ::testing::Values(LongNameCase{235, true}, LongNameCase{251, true},
                                           LongNameCase{252, false}));

struct RefusalCase {
    const char* name;
    std::function<void(const QString& root)> plant; // beside takes/x.wav, an earlier take
    bool starts; // IsOK after construction; otherwise TakeTheName fails
    const char* failure;
};

class TakeFileRefusal : public TakeFileTest, public ::testing::WithParamInterface<RefusalCase> {};

// What a take cannot get past: it is refused with the file and the reason named, and the
// earlier take, the rest of the folder and everything outside it stay as they were.
TEST_P(TakeFileRefusal, ChangesNothing) {
    const RefusalCase& c = GetParam();
    WriteFile(Takes("x.wav"), "earlier");
    c.plant(m_root.path());
    const FolderTree before = ReadFolderTree(m_root.path());
    {
        CTakeFile take(Takes("x.wav"), m_format.GetFormat());
        EXPECT_EQ(take.IsOK(), c.starts);
        EXPECT_FALSE(take.TakeTheName());
        EXPECT_EQ(take.FailureText(), QString::fromUtf8(c.failure).arg(Takes("x.wav")));
    }
    EXPECT_EQ(ReadFolderTree(m_root.path()), before);
}

void Link(const QString& target, const QString& link) {
    ASSERT_TRUE(QFile::link(target, link));
}

// Anything but a regular file under the take's name is no earlier take: it is left where it is.
constexpr char kNotATake[] =
    "Unable to keep the earlier take %1: not a regular file, so no take; it was left as it is";

INSTANTIATE_TEST_SUITE_P(
    Refusals, TakeFileRefusal,
    ::testing::Values(
        RefusalCase{"PreviousIsALinkOutside",
                    [](const QString& root) {
                        QDir(root).mkdir("elsewhere");
                        Link(root + "/elsewhere", root + "/takes/previous");
                    },
                    true, "Unable to keep the earlier take %1: Not a directory"},
        RefusalCase{"PreviousIsAFile",
                    [](const QString& root) { WriteFile(root + "/takes/previous", "a file"); },
                    true, "Unable to keep the earlier take %1: Not a directory"},
        RefusalCase{"LockFolderIsALinkOutside",
                    [](const QString& root) {
                        QDir(root).mkdir("elsewhere");
                        Link(root + "/elsewhere", root + "/takes/.recording");
                    },
                    false, "Unable to write to file %1: Not a directory"},
        RefusalCase{"NameIsAFolder",
                    [](const QString& root) {
                        QFile::remove(root + "/takes/x.wav");
                        QDir(root).mkpath("takes/x.wav/inside");
                    },
                    true, kNotATake},
        RefusalCase{"NameIsAFifo",
                    [](const QString& root) {
                        QFile::remove(root + "/takes/x.wav");
                        ASSERT_EQ(::mkfifo(QFile::encodeName(root + "/takes/x.wav"), 0644), 0);
                    },
                    true, kNotATake},
        RefusalCase{"NameIsALinkOutside",
                    [](const QString& root) {
                        QFile::remove(root + "/takes/x.wav");
                        Link(root + "/outside.wav", root + "/takes/x.wav");
                    },
                    true, kNotATake},
        RefusalCase{"EarlierTakesReachTheLargestNumber",
                    [](const QString& root) {
                        QDir(root).mkpath("takes/previous/x");
                        WriteFile(root + "/takes/previous/x/18446744073709551615.wav", "newest");
                    },
                    true,
                    "Unable to keep the earlier take %1: the earlier takes kept already reach "
                    "the largest number, 18446744073709551615.wav"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// Links planted where a take once made its temporary file ("NAME.wav.PID-N.starting") lead
// nowhere outside the take folder.
TEST_F(TakeFileTest, PlantedLinksChangeNothingOutsideTheTakeFolder) {
    for (int n = 1; n <= 8; ++n) {
        Link(m_root.filePath("outside.wav"),
             Takes(QStringLiteral("y.wav.%1-%2.starting").arg(::getpid()).arg(n)));
    }
    const QByteArray y = Record(Takes("y.wav"), '\x01');
    ExpectWholeWave(y, 2000);
    EXPECT_EQ(ReadFileBytes(m_root.filePath("outside.wav")), "a file outside the take folder");
}

// A header the file system refuses (here a file-size limit below 46 bytes) refuses the
// take before it starts; the earlier take stays under its name.
TEST_F(TakeFileTest, AHeaderThatCannotBeWrittenRefusesTheTake) {
    WriteFile(Takes("w.wav"), "earlier");
    const FolderTree before = ReadFolderTree(m_root.path());
    FileSizeLimit limit(20);
    ASSERT_TRUE(limit.IsSet());
    auto take = std::make_unique<CTakeFile>(Takes("w.wav"), m_format.GetFormat());
    limit.Lift();
    EXPECT_FALSE(take->IsOK());
    EXPECT_EQ(take->FailureText(),
              "Unable to write to file " + Takes("w.wav") + ": File too large");
    EXPECT_FALSE(take->TakeTheName());
    take.reset();
    EXPECT_EQ(ReadFolderTree(m_root.path()), before);
}

} // namespace
