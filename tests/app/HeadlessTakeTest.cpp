#include "tests/audio/AudioTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>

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

    QTemporaryDir m_dir{QStringLiteral(SONIMER_BINARY_DIR "/headless-test-XXXXXX")};
    QProcess m_process;
};

const QRegularExpression kReport(QStringLiteral(
    R"(^(.+\.wav): (\d+\.\d\d) s recorded, peak (-?\d+\.\d) dBFS, RMS (-?\d+\.\d) dBFS, (\d+) buffers dropped\n$)"));

TEST_F(HeadlessTakeTest, ReportsOneLineWithLengthLevelsAndDrops) {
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
    EXPECT_EQ(match.captured(5), "0");
    ExpectCompleteTake(ReadFileBytes(m_dir.filePath("check.wav")));
}

TEST_F(HeadlessTakeTest, InterruptEndsTheTakeEarlyWithACompleteFile) {
    StartTake("interrupted", "60");
    ASSERT_TRUE(WaitForBytes("interrupted.wav", 46 + 88200));
    ::kill(pid_t(m_process.processId()), SIGINT);
    ASSERT_TRUE(m_process.waitForFinished(10000));
    EXPECT_EQ(m_process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_process.exitCode(), 0);
    EXPECT_TRUE(kReport.match(Output()).hasMatch());
    const QByteArray take = ReadFileBytes(m_dir.filePath("interrupted.wav"));
    ExpectCompleteTake(take);
    EXPECT_LT(take.size(), 46 + 20 * 88200);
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

TEST_F(HeadlessTakeTest, NoSoundServerGivesAClearMessageAndNoFile) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PULSE_SERVER", "unix:" SONIMER_BINARY_DIR "/no-such-server/native");
    m_process.setProcessEnvironment(environment);
    StartTake("nothing", "1");
    ASSERT_TRUE(m_process.waitForFinished(20000));
    EXPECT_NE(m_process.exitCode(), 0);
    EXPECT_EQ(QString::fromLocal8Bit(m_process.readAllStandardError()),
              "sonimer: Cannot record from the sound input: no sound server is running\n");
    EXPECT_TRUE(Output().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath("nothing.wav")));
}

TEST_F(HeadlessTakeTest, BadArgumentsAreRefused) {
    for (const QStringList& arguments :
         {QStringList{"--record"}, QStringList{"--record", "x", "--seconds", "soon"},
          QStringList{"--record", "x", "--seconds", "-1"}, QStringList{"--record", "x", "extra"}}) {
        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        process.start(SONIMER_EXECUTABLE, arguments);
        ASSERT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitCode(), 2) << arguments.join(' ').toStdString();
        EXPECT_FALSE(process.readAllStandardError().isEmpty());
    }
    EXPECT_TRUE(QDir(m_dir.path()).isEmpty());
}

} // namespace
