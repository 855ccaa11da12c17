#include "AudioTestSupport.h"
#include "OutcomeRecorder.h"
#include "tests/support/DiskCallOrder.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LeadingSilence.h"

#include "platform/CInputStream.h"
#include "wave/CWaveFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>

namespace {

using Recorder = OutcomeRecorder;

class SoundRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        RequirePrivateServer();
        ASSERT_TRUE(m_dir.isValid());
    }
    QString Take(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    QStringList FilesInDir() const { return QDir(m_dir.path()).entryList(QDir::Files); }

    QTemporaryDir m_dir{QStringLiteral(SONIMER_BINARY_DIR "/audio-test-XXXXXX")};
};

TEST_F(SoundRecorderTest, ATwoSecondTakeHoldsTheSineWithExactHeader) {
    Recorder recorder;
    ASSERT_TRUE(recorder.StartRecording(Take("sine"))) << recorder.StartFailureText().toStdString();
    EXPECT_TRUE(recorder.IsRecording());
    QThread::msleep(2000);
    const TakeOutcome outcome = recorder.StopRecording();
    EXPECT_FALSE(recorder.IsRecording());

    const QByteArray take = ReadFileBytes(Take("sine.wav"));
    ExpectCompleteTake(take);
    const QByteArray header("RIFF\0\0\0\0WAVEfmt \x12\0\0\0\x01\0\x01\0\x44\xac\0\0\x88\x58\x01\0"
                            "\x02\0\x10\0\0\0data",
                            42);
    EXPECT_EQ(take.left(4), header.left(4));
    EXPECT_EQ(take.mid(8, 34), header.mid(8, 34));
    const double seconds = (take.size() - 46) / 88200.0;
    EXPECT_GT(seconds, 1.7);
    EXPECT_LT(seconds, 2.1);
    EXPECT_EQ((take.size() - 46) % 2, 0); // whole samples, up to the moment of the stop

    const SineFigures figures = Analyse(Samples(take));
    EXPECT_NEAR(figures.hz, SineHz(), 2.0);
    EXPECT_LT(figures.worstStep, 1.1) << "a jump in the samples: sound was lost";
    EXPECT_EQ(outcome.fileName, Take("sine.wav"));
    EXPECT_TRUE(outcome.written);
    EXPECT_FALSE(outcome.LostSound());
    EXPECT_EQ(FilesInDir(), QStringList{"sine.wav"});
    EXPECT_EQ(recorder.m_nTakesEnded, 0);
}

TEST_F(SoundRecorderTest, PeerReadersAgreeOnTheTake) {
    Recorder recorder;
    ASSERT_TRUE(recorder.StartRecording(Take("peer")));
    QThread::msleep(700);
    recorder.StopRecording();
    const QString path = Take("peer.wav");
    const qint64 frames = (QFileInfo(path).size() - 46) / 2;

    QStringList soxiSays;
    for (const char* option : {"-r", "-c", "-b", "-s"}) {
        QProcess soxi;
        soxi.start("soxi", {option, path});
        ASSERT_TRUE(soxi.waitForFinished());
        EXPECT_EQ(soxi.exitCode(), 0) << soxi.readAllStandardError().toStdString();
        soxiSays << QString::fromLatin1(soxi.readAllStandardOutput()).trimmed();
    }
    EXPECT_EQ(soxiSays, (QStringList{"44100", "1", "16", QString::number(frames)}));

    QProcess python;
    python.start("/usr/bin/python3",
                 {"-c",
                  "import sys, wave\nw = wave.open(sys.argv[1])\n"
                  "print(w.getframerate(), w.getnchannels(), w.getsampwidth(), w.getnframes())",
                  path});
    ASSERT_TRUE(python.waitForFinished());
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromLatin1(python.readAllStandardOutput()).trimmed(),
              QStringLiteral("44100 1 2 %1").arg(frames));

    QProcess sox;
    sox.start("sox", {path, "-n", "stat"});
    ASSERT_TRUE(sox.waitForFinished());
    EXPECT_EQ(sox.exitCode(), 0) << sox.readAllStandardError().toStdString();
}

// Only the stop that ends a take returns its outcome, and its owner hears of it once.
TEST_F(SoundRecorderTest, StopWithoutATakeAndTwiceDoesNothing) {
    Recorder recorder;
    EXPECT_TRUE(recorder.StopRecording().fileName.isEmpty());
    EXPECT_FALSE(recorder.IsRecording());
    ASSERT_TRUE(recorder.StartRecording(Take("once")));
    EXPECT_EQ(recorder.StopRecording().fileName, Take("once.wav"));
    const QByteArray first = ReadFileBytes(Take("once.wav"));
    EXPECT_TRUE(recorder.StopRecording().fileName.isEmpty());
    EXPECT_EQ(ReadFileBytes(Take("once.wav")), first);
    ExpectCompleteTake(first);
    QCoreApplication::processEvents();
    ASSERT_EQ(recorder.m_outcomes.size(), 1u);
    EXPECT_EQ(recorder.m_outcomes[0].fileName, Take("once.wav"));
}

TEST_F(SoundRecorderTest, StartingAgainCompletesTheRunningTakeFirst) {
    Recorder recorder;
    ASSERT_TRUE(recorder.StartRecording(Take("first")));
    // The first take opens the input, whose first sound may come late on a busy machine.
    ASSERT_TRUE(WaitFor([&] { return ReadFileBytes(Take("first.wav")).size() > 46 + 8000; }));
    ASSERT_TRUE(recorder.StartRecording(Take("second")));
    QThread::msleep(300);
    recorder.StopRecording();
    for (const char* name : {"first.wav", "second.wav"}) {
        const QByteArray take = ReadFileBytes(Take(name));
        ExpectCompleteTake(take);
        EXPECT_GT(take.size(), 46 + 8000) << name;
    }
    EXPECT_EQ(FilesInDir(), (QStringList{"first.wav", "second.wav"}));
}

// The file is made on the writer thread: a take whose file cannot be made ends by itself, and
// its outcome names the file and the reason, and nothing else.
TEST_F(SoundRecorderTest, AFileThatCannotBeCreatedEndsTheTakeAndSaysWhy) {
    Recorder recorder;
    ASSERT_TRUE(recorder.StartRecording(Take("missing-folder/take")));
    ASSERT_TRUE(WaitFor([&] { return recorder.m_nTakesEnded > 0; }));
    EXPECT_FALSE(recorder.IsRecording());
    const TakeOutcome outcome = recorder.StopRecording();
    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(outcome.Messages(),
              QStringList{"Unable to write to file " + Take("missing-folder/take.wav") +
                          ": No such file or directory"});
    EXPECT_FALSE(QFileInfo::exists(Take("missing-folder")));
    ASSERT_TRUE(recorder.StartRecording(Take("next"))); // the recorder is not stuck
    recorder.StopRecording();
    ExpectCompleteTake(ReadFileBytes(Take("next.wav")));
}

struct RefusedCase {
    const char* name;
    const char* server; // PULSE_SERVER, or null for the private server
    const char* input;  // the source's name, empty for the default
    const char* reason;
};

class CaptureRefused : public SoundRecorderTest,
                       public ::testing::WithParamInterface<RefusedCase> {};

// The capture cannot start: the earlier take of that name stays as it was, and the
// text says why, in the server's words too.
TEST_P(CaptureRefused, LeavesTheEarlierFileAndNamesTheReason) {
    const RefusedCase& c = GetParam();
    QFile earlier(Take("kept.wav"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("an earlier take");
    earlier.close();
    SoundServerEnvironment keep;
    const QByteArray privateServer = qgetenv("PULSE_SERVER");
    if (c.server) {
        qputenv("PULSE_SERVER", QByteArray(c.server));
    }

    Recorder recorder;
    recorder.SetInput(c.input);
    EXPECT_FALSE(recorder.StartRecording(Take("kept")));
    EXPECT_EQ(recorder.StartFailureText(),
              QStringLiteral("%1: Cannot record from the sound input: %2")
                  .arg(Take("kept.wav"), c.reason));
    EXPECT_EQ(ReadFileBytes(Take("kept.wav")), "an earlier take");
    EXPECT_EQ(FilesInDir(), QStringList{"kept.wav"});
    qputenv("PULSE_SERVER", privateServer);
    recorder.SetInput({});
    ASSERT_TRUE(recorder.StartRecording(Take("next"))); // the recorder is not stuck
    recorder.StopRecording();
}

INSTANTIATE_TEST_SUITE_P(
    Failures, CaptureRefused,
    ::testing::Values(RefusedCase{"NoServer", "unix:" SONIMER_BINARY_DIR "/no-such-server/native",
                                  "", "no sound server is running (Connection refused)"},
                      RefusedCase{"NoSuchInput", nullptr, "no-such-source",
                                  "the sound server has no such input (No such entity)"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(SoundRecorderTest, NoSoundServerIsNamedAsSuch) {
    SoundServerEnvironment keep;
    qputenv("PULSE_SERVER", QByteArray("unix:" SONIMER_BINARY_DIR "/no-such-server/native"));
    Recorder recorder;
    EXPECT_FALSE(recorder.StartRecording(Take("nothing")));
    EXPECT_EQ(recorder.StartFailureText(), Take("nothing.wav") +
                                               ": Cannot record from the sound input: no sound "
                                               "server is running (Connection refused)");
    EXPECT_TRUE(FilesInDir().isEmpty());
}

// The file system stops taking bytes mid-take, or a sync says the disk did not keep them: the
// take ends by itself, StopRecording completes the file with what the disk holds, and the
// outcome, told once, says so; the recorder itself shows nothing.
struct WriteFailureCase {
    const char* name;
    rlim_t sizeLimit; // 0: none
    int syncError;    // errno of the failed data sync, after the header's and one flush's
};

class WriteFailure : public SoundRecorderTest,
                     public ::testing::WithParamInterface<WriteFailureCase> {};

TEST_P(WriteFailure, EndsTheTakeWithOneMessageAndACompleteFile) {
    const WriteFailureCase& c = GetParam();
    Recorder recorder;
    DiskCallLog log;
    std::optional<FileSizeLimit> limit;
    if (c.sizeLimit > 0) {
        limit.emplace(c.sizeLimit);
        ASSERT_TRUE(limit->IsSet());
    } else {
        log.Fail(DiskCall::SyncFile, c.syncError, 4);
    }
    const bool started = recorder.StartRecording(Take("full"));
    const bool ended = started && WaitFor([&] { return recorder.m_nTakesEnded > 0; });
    limit.reset();
    ASSERT_TRUE(started);
    ASSERT_TRUE(ended);
    EXPECT_FALSE(recorder.IsRecording());
    QThread::msleep(200);
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.m_nTakesEnded, 1);
    const TakeOutcome outcome = recorder.StopRecording();
    EXPECT_EQ(outcome.Messages(), QStringList{"Unable to write to file"});
    EXPECT_FALSE(outcome.LostSound());
    const QByteArray take = ReadFileBytes(Take("full.wav"));
    ExpectCompleteTake(take);
    EXPECT_GT(take.size(), 46);
    if (c.sizeLimit > 0) {
        EXPECT_LE(take.size(), qsizetype(c.sizeLimit));
    }
    QCoreApplication::processEvents();
    ASSERT_EQ(recorder.m_outcomes.size(), 1u);
    EXPECT_EQ(recorder.m_outcomes[0].Messages(), QStringList{"Unable to write to file"});
}

INSTANTIATE_TEST_SUITE_P(Disks, WriteFailure,
                         ::testing::Values(WriteFailureCase{"FileSizeLimit", 40000, 0},
                                           WriteFailureCase{"SyncIOError", 0, EIO},
                                           WriteFailureCase{"SyncNoSpace", 0, ENOSPC}),
                         [](const auto& info) { return std::string(info.param.name); });

// While a take runs, its sound is on the disk itself, the header's sizes and the take's name
// with it, without the take ending first; the sound that comes after the last flush is
// synced when the file is completed.
TEST_F(SoundRecorderTest, ARunningTakeIsSyncedToTheDiskNameIncluded) {
    DiskCallLog log;
    Recorder recorder;
    ASSERT_TRUE(recorder.StartRecording(Take("durable")));
    const QString path = Take("durable.wav");
    const auto samplesSynced = [&] {
        const std::vector<LoggedDiskCall> calls = log.CallsOn(path);
        return SampleBytesWritten(calls) > 0 && calls.back().call == DiskCall::SyncFile &&
               Count(log.CallsOn(m_dir.path()), DiskCall::SyncFolder) > 0;
    };
    EXPECT_TRUE(WaitFor(samplesSynced));
    EXPECT_TRUE(recorder.IsRecording());
    recorder.StopRecording();
    const std::vector<LoggedDiskCall> calls = log.CallsOn(path);
    ExpectSyncedInOrder(calls);
    EXPECT_EQ(SampleBytesWritten(calls), qsizetype(ReadFileBytes(path).size()) - kHeaderBytes);
}

// A take half a second short of the 4 GiB limit of a WAV file (the rest of it a hole in the
// file) ends by itself there as a full disk ends it: its file complete up to the limit, and
// one message that names the take and the limit.
TEST_F(SoundRecorderTest, ATakeThatReachesTheSizeLimitEndsWithItsFileCompleteToTheLimit) {
    constexpr DWORD kLargestData = 4294967248u; // (2^32 - 1 - 46) less its odd byte
    Recorder recorder;
    SetLeadingSilence(kLargestData - 44100);
    const bool started = recorder.StartRecording(Take("long"));
    // The writer thread makes the file, with the silence asked for then.
    const bool made = started && WaitFor([&] { return QFileInfo::exists(Take("long.wav")); });
    SetLeadingSilence(0);
    ASSERT_TRUE(started) << recorder.StartFailureText().toStdString();
    ASSERT_TRUE(made);
    ASSERT_TRUE(WaitFor([&] { return recorder.m_nTakesEnded > 0; }));
    EXPECT_FALSE(recorder.IsRecording());
    const TakeOutcome outcome = recorder.StopRecording();
    EXPECT_TRUE(outcome.sizeLimit);
    EXPECT_TRUE(outcome.written);
    EXPECT_FALSE(outcome.LostSound());
    ASSERT_EQ(outcome.Messages().size(), 1);
    EXPECT_TRUE(outcome.Messages()[0].startsWith(
        "long.wav: the take reached the 4 GiB limit of a WAV file and ends at "))
        << outcome.Messages()[0].toStdString();
    QFile file(Take("long.wav"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.size(), 46 + qint64(kLargestData));
    const QByteArray header = file.read(46);
    EXPECT_EQ(Dword(header, 4), DWORD(38 + kLargestData));
    EXPECT_EQ(Dword(header, 42), kLargestData);
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.m_nTakesEnded, 1);
    ASSERT_EQ(recorder.m_outcomes.size(), 1u);
    EXPECT_EQ(recorder.m_outcomes[0].Messages(), outcome.Messages());
}

TEST_F(SoundRecorderTest, TheServerGoingAwayEndsTheTakeAndTheNextTakeWorksOnceItIsBack) {
    SoundServerEnvironment keep;
    OwnSoundServer server(m_dir.filePath("server"));
    ASSERT_TRUE(server.Start());
    Recorder recorder;
    ASSERT_TRUE(recorder.StartRecording(Take("cut")));
    // A new server's sine starts in long blocks: what it has not delivered when it goes
    // is lost, so it goes once some sound is on disk.
    ASSERT_TRUE(WaitFor([&] { return ReadFileBytes(Take("cut.wav")).size() > 46 + 20000; }));
    server.Stop();
    ASSERT_TRUE(WaitFor([&] { return recorder.m_nTakesEnded == 1; }));
    EXPECT_FALSE(recorder.IsRecording());
    const TakeOutcome outcome = recorder.StopRecording();
    const QByteArray cut = ReadFileBytes(Take("cut.wav"));
    ExpectCompleteTake(cut);
    EXPECT_GT(cut.size(), 46 + 20000);
    EXPECT_TRUE(outcome.LostSound());
    ASSERT_EQ(outcome.Messages().size(), 1);
    EXPECT_TRUE(outcome.Messages()[0].startsWith(
        "cut.wav: the take ended early: connection to the sound server lost"))
        << outcome.Messages()[0].toStdString();
    QCoreApplication::processEvents();
    ASSERT_EQ(recorder.m_outcomes.size(), 1u);
    EXPECT_EQ(recorder.m_outcomes[0].Messages(), outcome.Messages());

    EXPECT_FALSE(recorder.StartRecording(Take("while-down")));
    EXPECT_EQ(recorder.StartFailureText(), Take("while-down.wav") +
                                               ": Cannot record from the sound input: no sound "
                                               "server is running (Connection refused)");
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(recorder.StartRecording(Take("again")))
        << recorder.StartFailureText().toStdString();
    QThread::msleep(2500);
    // Waits for the sound up to the stop, however it is delivered.
    const TakeOutcome againOutcome = recorder.StopRecording();
    const QByteArray again = ReadFileBytes(Take("again.wav"));
    ExpectCompleteTake(again);
    // A new server's input may open well after the key: the take holds the sound from the
    // input's first sample to the stop, and says how late it began.
    EXPECT_GT(again.size(), 46);
    EXPECT_NEAR(double(again.size() - 46) / 88200 + againOutcome.lateStartSeconds, 2.5, 0.1);
    EXPECT_FALSE(againOutcome.LostSound());
}

TEST_F(SoundRecorderTest, DestroyingARecorderCompletesItsRunningTake) {
    {
        Recorder recorder;
        ASSERT_TRUE(recorder.StartRecording(Take("left-running")));
        // The recorder goes once sound has reached the take's file.
        ASSERT_TRUE(WaitFor([&] { return ReadFileBytes(Take("left-running.wav")).size() > 46; }));
    }
    const QByteArray take = ReadFileBytes(Take("left-running.wav"));
    ExpectCompleteTake(take);
    EXPECT_GT(take.size(), 46);
}

// Recorders that never record cost no thread: the capture thread starts with the first take.
TEST_F(SoundRecorderTest, ThreadsStartWithTheFirstTake) {
    const auto threads = [] {
        return QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    };
    const qsizetype before = threads();
    std::vector<std::unique_ptr<Recorder>> recorders;
    for (int i = 0; i < 20; ++i) {
        recorders.push_back(std::make_unique<Recorder>());
    }
    EXPECT_EQ(threads(), before);
    ASSERT_TRUE(recorders[3]->StartRecording(Take("first")));
    recorders[3]->StopRecording();
    EXPECT_LE(threads(), before + 3); // the capture thread and the sound server's connection
    ExpectCompleteTake(ReadFileBytes(Take("first.wav")));
}

// A re-take of a name whose earlier take still waits for its last sound (a source that
// delivers in large blocks holds it back) does not wait for it: the new take records from its
// start, its file takes the name once the earlier one is complete, and both are whole, the
// earlier kept in previous/.
TEST_F(SoundRecorderTest,
       AReTakeWhileTheEarlierTakeWaitsForASourceDeliveringInLargeBlocksIsQueued) {
    Recorder recorder;
    recorder.SetInput("blocks");
    ASSERT_TRUE(recorder.StartRecording(Take("again")));
    ASSERT_TRUE(WaitFor([&] { return ReadFileBytes(Take("again.wav")).size() > 46 + 8820; }));
    ASSERT_TRUE(recorder.StartRecording(Take("again")))
        << recorder.StartFailureText().toStdString();
    const QString earlier = m_dir.filePath("previous/again/1.wav");
    EXPECT_FALSE(QFileInfo::exists(earlier)) << "the re-take waited for the earlier take";
    EXPECT_TRUE(recorder.IsRecording());
    QThread::msleep(1000);
    const TakeOutcome outcome = recorder.StopRecording();
    EXPECT_EQ(outcome.fileName, Take("again.wav"));
    EXPECT_TRUE(outcome.written);
    EXPECT_FALSE(outcome.LostSound()) << outcome.Messages().join('\n').toStdString();
    const QByteArray first = ReadFileBytes(earlier);
    const QByteArray second = ReadFileBytes(Take("again.wav"));
    ExpectCompleteTake(first);
    ExpectCompleteTake(second);
    EXPECT_GT(first.size(), 46 + 8820);
    EXPECT_NEAR(double(second.size() - 46) / 88200 + outcome.lateStartSeconds, 1.0, 0.1);
    QCoreApplication::processEvents();
    ASSERT_EQ(recorder.m_outcomes.size(), 2u);
    EXPECT_FALSE(recorder.m_outcomes[0].LostSound());
}

// Keeps the input open with preRollMs of pre-roll until the input has delivered more than
// that (a new server's sink starts in long blocks); false when it does not open.
bool KeepInputOpenAndFilled(CSoundServer& server, unsigned preRollMs) {
    if (CSoundIn::KeepInputOpen(server, preRollMs)) {
        return false;
    }
    return WaitFor([&] {
        CInputStream& stream = server.Input({});
        const std::lock_guard lock(stream.Mutex());
        return stream.Written() >= 88200;
    });
}

// With the pre-roll on, the input stays open and a take begins half a second before its
// start, in one piece with the rest; off, it begins at its start.
TEST_F(SoundRecorderTest, APreRollKeepsTheHalfSecondBeforeTheStart) {
    CSoundServer server;
    for (const unsigned preRoll : {500u, 0u}) {
        ASSERT_TRUE(KeepInputOpenAndFilled(server, preRoll));
        Recorder recorder(server);
        QElapsedTimer timer;
        ASSERT_TRUE(recorder.StartRecording(Take("preroll")));
        timer.start();
        QThread::msleep(1000);
        recorder.EndRecording();
        const double elapsed = double(timer.nsecsElapsed()) / 1e9;
        recorder.StopRecording();
        const std::vector<std::int16_t> samples = Samples(ReadFileBytes(Take("preroll.wav")));
        EXPECT_NEAR(double(samples.size()) / 44100.0, elapsed + preRoll / 1000.0, 0.01) << preRoll;
        EXPECT_LT(Analyse(samples).worstStep, 1.1) << preRoll;
    }
}

// A take that follows on from another begins where that one ended, pre-roll or not: the two
// hold the time from the first start on once, with the pre-roll before it.
TEST_F(SoundRecorderTest, ATakeThatFollowsOnHasNoPreRoll) {
    CSoundServer server;
    ASSERT_TRUE(KeepInputOpenAndFilled(server, 500));
    Recorder recorder(server);
    QElapsedTimer timer;
    ASSERT_TRUE(recorder.StartRecording(Take("first")));
    timer.start();
    QThread::msleep(1000);
    ASSERT_TRUE(recorder.StartRecording(Take("second"), true));
    QThread::msleep(1000);
    recorder.EndRecording();
    const double elapsed = double(timer.nsecsElapsed()) / 1e9;
    recorder.StopRecording();
    const double first = double(Samples(ReadFileBytes(Take("first.wav"))).size()) / 44100;
    const double second = double(Samples(ReadFileBytes(Take("second.wav"))).size()) / 44100;
    EXPECT_NEAR(first + second, elapsed + 0.5, 0.02);
    EXPECT_NEAR(second, 1.0, 0.02);
}

} // namespace
