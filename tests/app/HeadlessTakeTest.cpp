#include "tests/audio/AudioTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <csignal>
#include <utility>
#include <vector>

namespace {

class HeadlessTakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        RequirePrivateServer();
        ASSERT_TRUE(m_dir.isValid());
    }
    void StartTake(const QString& name, const char* seconds) {
        m_process.start(SONIMER_EXECUTABLE,
                        {"--record", m_dir.filePath(name), "--seconds", seconds});
        ASSERT_TRUE(m_process.waitForStarted());
    }
    // Waits until the take's file has at least this many bytes.
    bool WaitForBytes(const QString& file, qint64 bytes) {
        return WaitFor([&] { return QFileInfo(m_dir.filePath(file)).size() >= bytes; }, 15000);
    }
    QString Output() { return QString::fromLocal8Bit(m_process.readAllStandardOutput()); }
    QString Errors() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }

    QTemporaryDir m_dir{QStringLiteral(SONIMER_BINARY_DIR "/headless-test-XXXXXX")};
    QProcess m_process;
};

const QRegularExpression kReport(QStringLiteral(
    R"(^(.+\.wav): (\d+\.\d\d) s recorded, peak (-?\d+\.\d) dBFS, RMS (-?\d+\.\d) dBFS, (\d+\.\d\d\d) s lost\n$)"));

TEST_F(HeadlessTakeTest, ReportsOneLineWithLengthLevelsAndLoss) {
    StartTake("check", "1.5");
    ASSERT_TRUE(m_process.waitForFinished(20000));
    EXPECT_EQ(m_process.exitCode(), 0) << m_process.readAllStandardError().toStdString();
    const QString output = Output();
    const QRegularExpressionMatch match = kReport.match(output);
    ASSERT_TRUE(match.hasMatch()) << output.toStdString();
    EXPECT_EQ(match.captured(1), m_dir.filePath("check.wav"));
    EXPECT_NEAR(match.captured(2).toDouble(), 1.5, 0.2);
    const double peak = match.captured(3).toDouble();
    EXPECT_LT(peak, 0.0);
    EXPECT_NEAR(match.captured(4).toDouble(), peak - 3.0, 0.2); // a sine's RMS is 3 dB below
    EXPECT_EQ(match.captured(5), "0.000");
    ExpectCompleteTake(ReadFileBytes(m_dir.filePath("check.wav")));
}

// A stall of a second and a half mid-take, of the sound server or of the program itself,
// costs the take nothing: it holds its whole length as one unbroken sine.
TEST_F(HeadlessTakeTest, AStallOfTheServerOrTheProgramLosesNothing) {
    SoundServerEnvironment keep;
    OwnSoundServer server(m_dir.filePath("server"));
    ASSERT_TRUE(server.Start());
    bool ok = false;
    const pid_t serverPid =
        QString::fromLatin1(ReadFileBytes(m_dir.filePath("server/pid")).trimmed()).toInt(&ok);
    ASSERT_TRUE(ok);
    for (const char* stalled : {"server", "program"}) {
        StartTake("stalled", "5");
        ASSERT_TRUE(WaitForBytes("stalled.wav", 46 + 20000)) << stalled;
        const pid_t pid =
            qstrcmp(stalled, "server") == 0 ? serverPid : pid_t(m_process.processId());
        ::kill(pid, SIGSTOP);
        QThread::msleep(1500);
        ::kill(pid, SIGCONT);
        ASSERT_TRUE(m_process.waitForFinished(20000)) << stalled;
        EXPECT_EQ(m_process.exitCode(), 0) << stalled << Errors().toStdString();
        const QRegularExpressionMatch match = kReport.match(Output());
        ASSERT_TRUE(match.hasMatch()) << stalled;
        EXPECT_EQ(match.captured(5), "0.000") << stalled;
        const QByteArray take = ReadFileBytes(m_dir.filePath("stalled.wav"));
        ExpectCompleteTake(take);
        const std::vector<std::int16_t> samples = Samples(take);
        EXPECT_NEAR(double(samples.size()) / 44100.0, 5.0, 0.05) << stalled;
        EXPECT_LT(Analyse(samples).worstStep, 1.1) << stalled;
    }
}

// The longest take allowed (13 hours) runs, and an interrupt, a termination or the terminal
// closing ends it with a complete file.
TEST_F(HeadlessTakeTest, InterruptEndsTheTakeEarlyWithACompleteFile) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        const QString name = QString("interrupted-%1").arg(signal);
        StartTake(name, "46800");
        ASSERT_TRUE(WaitForBytes(name + ".wav", 46 + 88200));
        ::kill(pid_t(m_process.processId()), signal);
        ASSERT_TRUE(m_process.waitForFinished(10000));
        EXPECT_EQ(m_process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_process.exitCode(), 0);
        EXPECT_TRUE(kReport.match(Output()).hasMatch());
        const QByteArray take = ReadFileBytes(m_dir.filePath(name + ".wav"));
        ExpectCompleteTake(take);
        EXPECT_LT(take.size(), 46 + 20 * 88200);
    }
}

// Killed outright, the take keeps all but its last second at most, and sox reads it.
TEST_F(HeadlessTakeTest, KillNineLeavesAFileSoxReads) {
    StartTake("killed", "60");
    ASSERT_TRUE(WaitForBytes("killed.wav", 46 + 88200));
    QThread::msleep(1500);
    ::kill(pid_t(m_process.processId()), SIGKILL);
    ASSERT_TRUE(m_process.waitForFinished(10000));
    const QByteArray take = ReadFileBytes(m_dir.filePath("killed.wav"));
    ASSERT_GE(take.size(), 46);
    const std::uint32_t dataBytes = Dword(take, 42);
    EXPECT_LE(dataBytes, std::uint32_t(take.size() - 46));
    EXPECT_GE(dataBytes + 88200, std::uint32_t(take.size() - 46)); // at most a second short
    EXPECT_EQ(Dword(take, 4), dataBytes + 38);

    QProcess soxi;
    soxi.start("soxi", {"-D", m_dir.filePath("killed.wav")});
    ASSERT_TRUE(soxi.waitForFinished());
    EXPECT_EQ(soxi.exitCode(), 0) << soxi.readAllStandardError().toStdString();
    EXPECT_GT(QString::fromLatin1(soxi.readAllStandardOutput()).toDouble(), 1.5);
}

TEST_F(HeadlessTakeTest, ANameEndingInWavIsTheFileName) {
    StartTake("given.wav", "0.5");
    ASSERT_TRUE(m_process.waitForFinished(20000));
    EXPECT_EQ(m_process.exitCode(), 0) << Errors().toStdString();
    const QRegularExpressionMatch match = kReport.match(Output());
    ASSERT_TRUE(match.hasMatch());
    EXPECT_EQ(match.captured(1), m_dir.filePath("given.wav"));
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"given.wav"});
}

TEST_F(HeadlessTakeTest, NoSoundServerGivesAClearMessageAndNoFile) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PULSE_SERVER", "unix:" SONIMER_BINARY_DIR "/no-such-server/native");
    m_process.setProcessEnvironment(environment);
    StartTake("nothing", "1");
    ASSERT_TRUE(m_process.waitForFinished(20000));
    EXPECT_EQ(m_process.exitCode(), 1);
    EXPECT_EQ(Errors(), QStringLiteral("sonimer: %1: Cannot record from the sound input: no sound "
                                       "server is running (Connection refused)\n")
                            .arg(m_dir.filePath("nothing.wav")));
    EXPECT_TRUE(Output().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath("nothing.wav")));
}

// A missing folder fails when the file is created, a folder of the take's name when the
// finished name is given to it; either way the message names the file and the reason.
TEST_F(HeadlessTakeTest, AFileThatCannotBeWrittenIsNamedWithTheReason) {
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder.wav"));
    for (const auto& [name, failure] :
         {std::pair{"missing/take", "Unable to write to file %1.wav: No such file or directory"},
          {"folder", "Unable to keep the earlier take %1.wav: Operation not permitted"}}) {
        StartTake(name, "1");
        ASSERT_TRUE(m_process.waitForFinished(20000));
        EXPECT_EQ(m_process.exitCode(), 1) << name;
        EXPECT_EQ(Errors(), "sonimer: " + QString(failure).arg(m_dir.filePath(name)) + "\n");
        EXPECT_TRUE(Output().isEmpty());
    }
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"folder.wav"});
}

// The sound server going away mid-take ends it early: the file is complete, and the
// message names it and the reason.
TEST_F(HeadlessTakeTest, TheServerGoingAwayEndsTheTakeWithAMessage) {
    SoundServerEnvironment keep;
    OwnSoundServer server(m_dir.filePath("server"));
    ASSERT_TRUE(server.Start());
    StartTake("cut", "60");
    ASSERT_TRUE(WaitForBytes("cut.wav", 46 + 20000));
    server.Stop();
    ASSERT_TRUE(m_process.waitForFinished(20000));
    EXPECT_EQ(m_process.exitCode(), 1);
    EXPECT_TRUE(kReport.match(Output()).hasMatch());
    EXPECT_EQ(Errors(),
              "sonimer: cut.wav: the take ended early: connection to the sound server lost "
              "(Connection terminated)\n");
    ExpectCompleteTake(ReadFileBytes(m_dir.filePath("cut.wav")));
}

// A source that hands out its sound in blocks of two seconds: the take still holds all of
// its length, loses nothing and says nothing.
TEST_F(HeadlessTakeTest, ASourceDeliveringInLargeBlocksLosesNothing) {
    const QString source = QStringLiteral("blocks%1").arg(QCoreApplication::applicationPid());
    QProcess load;
    load.start("pactl", {"load-module", "module-sine-source", "source_name=" + source, "rate=44100",
                         "frequency=300"});
    ASSERT_TRUE(load.waitForFinished(10000));
    ASSERT_EQ(load.exitCode(), 0) << load.readAllStandardError().toStdString();
    const QString module = QString::fromLatin1(load.readAllStandardOutput()).trimmed();
    const auto unload = qScopeGuard([&module] {
        QProcess::execute("pactl", {"unload-module", module});
    });
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PULSE_SOURCE", source);
    m_process.setProcessEnvironment(environment);

    StartTake("blocks", "3");
    ASSERT_TRUE(m_process.waitForFinished(20000));
    const QRegularExpressionMatch match = kReport.match(Output());
    ASSERT_TRUE(match.hasMatch()) << Output().toStdString();
    EXPECT_EQ(match.captured(5), "0.000");
    EXPECT_NEAR(match.captured(2).toDouble(), 3.0, 0.05);
    EXPECT_EQ(m_process.exitCode(), 0);
    EXPECT_TRUE(Errors().isEmpty()) << Errors().toStdString();
    ExpectCompleteTake(ReadFileBytes(m_dir.filePath("blocks.wav")));
}

} // namespace
