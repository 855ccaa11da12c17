#include "tests/audio/AudioTestSupport.h"
#include "tests/support/FolderTree.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <set>
#include <sys/mount.h>
#include <sys/resource.h>

namespace {

struct TakeRun {
    QProcess::ExitStatus status;
    int exitCode;
    QString output;
    QString errors;
};

// A take file as a reader meets it after the writer was killed: a WAV header whose sizes
// stay within the file (at most the last second of sound may be missing from them).
void ExpectReadableTake(const QByteArray& bytes) {
    ASSERT_GE(bytes.size(), 46);
    EXPECT_EQ(bytes.left(4), "RIFF");
    EXPECT_EQ(bytes.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(bytes.mid(38, 4), "data");
    EXPECT_LE(Dword(bytes, 4), std::uint32_t(bytes.size() - 8));
    EXPECT_LE(Dword(bytes, 42), std::uint32_t(bytes.size() - 46));
}

// Re-takes of one name through `sonimer --record` in a take folder beside a file that
// lies outside it.
class HeadlessReTakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        RequirePrivateServer();
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(QDir(m_root.path()).mkdir("takes"));
        QFile outside(m_root.filePath("outside.wav"));
        ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
        outside.write("a file outside the take folder");
    }
    void TearDown() override {
        EXPECT_EQ(ReadFileBytes(m_root.filePath("outside.wav")), "a file outside the take folder");
    }
    QString Takes(const QString& name = {}) const {
        return m_root.filePath(QStringLiteral("takes/") + name);
    }
    void Start(QProcess& process, const QString& name, const char* seconds) {
        process.start(SONIMER_EXECUTABLE, {"--record", Takes(name), "--seconds", seconds});
        ASSERT_TRUE(process.waitForStarted());
    }
    // Starts the take with its files limited to this many bytes, and SIGXFSZ at its default
    // action (killing), as a shell starts it whatever this test process does.
    void StartWithFileSizeLimit(QProcess& process, const QString& name, const char* seconds,
                                rlim_t bytes) {
        process.setChildProcessModifier([bytes] {
            std::signal(SIGXFSZ, SIG_DFL);
            const rlimit limit{bytes, bytes};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
        Start(process, name, seconds);
    }
    TakeRun Finish(QProcess& process) {
        EXPECT_TRUE(process.waitForFinished(30000));
        return {process.exitStatus(), process.exitCode(),
                QString::fromLocal8Bit(process.readAllStandardOutput()),
                QString::fromLocal8Bit(process.readAllStandardError())};
    }
    TakeRun Record(const QString& name, const char* seconds = "0.3") {
        QProcess process;
        Start(process, name, seconds);
        return Finish(process);
    }
    // The files under the take's name and in its folder of previous takes.
    std::set<QByteArray> TakesOf(const QString& name) const {
        std::set<QByteArray> takes{ReadFileBytes(Takes(name + ".wav"))};
        QDir previous(Takes("previous/" + name));
        for (const QString& file : previous.entryList(QDir::Files | QDir::Hidden)) {
            takes.insert(ReadFileBytes(previous.filePath(file)));
        }
        return takes;
    }

    QTemporaryDir m_root{QStringLiteral(SONIMER_BINARY_DIR "/retake-test-XXXXXX")};
};

// Killed at any moment of a re-take, from before the sound input is open to well into the
// take, the program loses nothing recorded before: every earlier take is still on disk
// byte for byte, and the name holds a WAV file a reader takes.
TEST_F(HeadlessReTakeTest, KillNineAtAnyMomentOfAReTakeLosesNoEarlierTake) {
    ASSERT_EQ(Record("x").exitCode, 0);
    std::set<QByteArray> recorded = TakesOf("x");
    for (const int ms : {50, 100, 200, 300, 400, 600, 800}) {
        SCOPED_TRACE(testing::Message() << "killed " << ms << " ms after the start");
        QProcess process;
        Start(process, "x", "30");
        QThread::msleep(ms); // the moment of the kill is what this test varies
        ::kill(pid_t(process.processId()), SIGKILL);
        Finish(process);

        const std::set<QByteArray> now = TakesOf("x");
        for (const QByteArray& take : recorded) {
            EXPECT_EQ(now.count(take), 1u)
                << "an earlier take of " << take.size() << " bytes is gone";
        }
        ExpectReadableTake(ReadFileBytes(Takes("x.wav")));
        EXPECT_EQ(QDir(Takes()).entryList(QDir::Files), QStringList{"x.wav"});
        // previous/ appears with the first re-take that got as far as taking the name.
        const QStringList folders = QDir(Takes()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        EXPECT_TRUE(folders.isEmpty() || folders == QStringList{"previous"})
            << folders.join(' ').toStdString();
        recorded = now;
    }
}

// A second program recording the same name is refused and moves nothing; the running take
// goes on to a complete file.
TEST_F(HeadlessReTakeTest, ASecondWriterOfTheNameIsRefused) {
    ASSERT_EQ(Record("x").exitCode, 0);
    const QByteArray earlier = ReadFileBytes(Takes("x.wav"));
    QProcess first;
    Start(first, "x", "60");
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(Takes("x.wav")).size() > 46 + 88200; }, 15000));

    const TakeRun second = Record("x", "1");
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_EQ(second.errors,
              "sonimer: Another take is being recorded into " + Takes("x.wav") + "\n");
    EXPECT_TRUE(second.output.isEmpty());

    const qint64 before = QFileInfo(Takes("x.wav")).size();
    EXPECT_TRUE(WaitFor([&] { return QFileInfo(Takes("x.wav")).size() > before; }, 5000))
        << "the first take stopped growing";
    ::kill(pid_t(first.processId()), SIGINT);
    const TakeRun run = Finish(first);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    ExpectCompleteTake(ReadFileBytes(Takes("x.wav")));
    EXPECT_GT(QFileInfo(Takes("x.wav")).size(), 46 + 88200);
    EXPECT_EQ(ReadFileBytes(Takes("previous/x/1.wav")), earlier);
    EXPECT_EQ(QDir(Takes("previous/x")).entryList(QDir::Files), QStringList{"1.wav"});
}

// The longest names a file name takes (251 bytes and ".wav") record and re-record.
TEST_F(HeadlessReTakeTest, TheLongestNameTakesAndReTakes) {
    const QString name(251, u'n');
    ASSERT_EQ(Record(name).exitCode, 0);
    const QByteArray earlier = ReadFileBytes(Takes(name + ".wav"));
    const TakeRun again = Record(name);
    EXPECT_EQ(again.exitCode, 0) << again.errors.toStdString();
    ExpectCompleteTake(ReadFileBytes(Takes(name + ".wav")));
    EXPECT_EQ(ReadFileBytes(Takes("previous/" + name + "/1.wav")), earlier);
}

// A file-size limit fails the writing like a full disk: the program is not killed, says
// so, and both takes are whole.
TEST_F(HeadlessReTakeTest, AFileSizeLimitEndsTheTakeWithoutKillingTheProgram) {
    ASSERT_EQ(Record("x").exitCode, 0);
    const QByteArray earlier = ReadFileBytes(Takes("x.wav"));
    QProcess process;
    StartWithFileSizeLimit(process, "x", "10", 100000);
    const TakeRun run = Finish(process);
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_TRUE(run.errors.contains("sonimer: " + Takes("x.wav") + ": Unable to write to file\n"))
        << run.errors.toStdString();
    const QByteArray take = ReadFileBytes(Takes("x.wav"));
    ExpectCompleteTake(take);
    EXPECT_GT(take.size(), 46);
    EXPECT_LE(take.size(), 100000);
    EXPECT_EQ(ReadFileBytes(Takes("previous/x/1.wav")), earlier);
}

// A take short enough that its sound is written out only when its file is completed, with a
// file-size limit that refuses those last bytes: the take did not reach the disk whole, and
// the program says so and exits 1.
TEST_F(HeadlessReTakeTest, ATakeWhoseLastBytesCannotBeWrittenFails) {
    QProcess process;
    StartWithFileSizeLimit(process, "x", "0.3", 10000);
    const TakeRun run = Finish(process);
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains("sonimer: " + Takes("x.wav") + ": Unable to write to file\n"))
        << run.errors.toStdString();
    ExpectReadableTake(ReadFileBytes(Takes("x.wav")));
}

// The take folder on a small file system of its own, which the test fills.
class HeadlessFullDiskTest : public HeadlessReTakeTest {
protected:
    void SetUp() override {
        HeadlessReTakeTest::SetUp();
        if (::mount("tmpfs", QFile::encodeName(Takes()).constData(), "tmpfs", 0, "size=256k") !=
            0) {
            GTEST_SKIP() << "mounting a small file system needs root: " << std::strerror(errno);
        }
        m_bMounted = true;
        ASSERT_EQ(Record("x").exitCode, 0);
        m_earlier = ReadFileBytes(Takes("x.wav"));
        QFile filler(Takes("filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, '\0');
        while (filler.write(block) == block.size()) {
        }
    }
    void TearDown() override {
        if (m_bMounted) {
            EXPECT_EQ(::umount(QFile::encodeName(Takes()).constData()), 0) << std::strerror(errno);
        }
        HeadlessReTakeTest::TearDown();
    }
    void MakeRoom(qint64 bytes) {
        ASSERT_TRUE(QFile::resize(Takes("filler"), QFileInfo(Takes("filler")).size() - bytes));
    }

    bool m_bMounted = false;
    QByteArray m_earlier;
};

TEST_F(HeadlessFullDiskTest, ATakeOnAFullDiskIsRefusedAndChangesNothing) {
    const FolderTree before = ReadFolderTree(Takes());
    const TakeRun run = Record("x", "2");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors,
              "sonimer: Unable to write to file " + Takes("x.wav") + ": No space left on device\n");
    EXPECT_EQ(ReadFolderTree(Takes()), before);
}

TEST_F(HeadlessFullDiskTest, ADiskThatFillsDuringAReTakeKeepsBothTakes) {
    MakeRoom(40960);
    const TakeRun run = Record("x", "5");
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_TRUE(run.errors.contains("sonimer: " + Takes("x.wav") + ": Unable to write to file\n"))
        << run.errors.toStdString();
    const QByteArray take = ReadFileBytes(Takes("x.wav"));
    ExpectCompleteTake(take);
    EXPECT_GT(take.size(), 46 + 20000);
    EXPECT_EQ(ReadFileBytes(Takes("previous/x/1.wav")), m_earlier);
}

} // namespace
