#include "tests/audio/AudioTestSupport.h"
#include "tests/support/ServerModule.h"
#include "tests/support/SuspendableSource.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <string>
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

// The description the sound server gives the source of that name, empty when none.
QString SourceDescription(const QString& name) {
    QProcess pactl;
    pactl.start("pactl", {"list", "sources"});
    pactl.waitForFinished(10000);
    bool found = false;
    for (const QString& line : QString::fromUtf8(pactl.readAllStandardOutput()).split('\n')) {
        const QString field = line.trimmed();
        if (field.startsWith("Name: ")) {
            found = field.mid(6) == name;
        } else if (found && field.startsWith("Description: ")) {
            return field.mid(13);
        }
    }
    return {};
}

const QRegularExpression kReport(QStringLiteral(
    R"(^(.+\.wav): (\d+\.\d\d) s recorded, peak (-?\d+\.\d|-inf) dBFS, RMS (-?\d+\.\d|-inf) dBFS, (\d+\.\d\d\d) s lost\n$)"));

// How late after its key the take said it began, 0 when it did not say.
double LateStart(const QString& messages) {
    static const QRegularExpression began(
        QStringLiteral(R"(began (\d+\.\d\d)\x{00A0}s after the key)"));
    const QRegularExpressionMatch match = began.match(messages);
    return match.hasMatch() ? match.captured(1).toDouble() : 0;
}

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
        const QString errors = Errors();
        EXPECT_EQ(m_process.exitCode(), 0) << stalled << errors.toStdString();
        const QRegularExpressionMatch match = kReport.match(Output());
        ASSERT_TRUE(match.hasMatch()) << stalled;
        EXPECT_EQ(match.captured(5), "0.000") << stalled;
        const QByteArray take = ReadFileBytes(m_dir.filePath("stalled.wav"));
        ExpectCompleteTake(take);
        const std::vector<std::int16_t> samples = Samples(take);
        // A new server's input opens late: the take holds the time from its first sound.
        EXPECT_NEAR(double(samples.size()) / 44100.0 + LateStart(errors), 5.0, 0.05) << stalled;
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

// Killed outright at any moment, the take keeps all the sound that had reached the program but
// its last half second at most: its header may lag, but the sound is in the file after it.
// From a low-latency source that is all but the last second; a source that delivers blocks of
// two seconds holds back up to a block's length besides, which no program has yet.
TEST_F(HeadlessTakeTest, KillNineKeepsAllButTheLastSecondFromAnySource) {
    for (const auto& [source, heldBack] : {std::pair{"blocks", 2.0}, {"sine.monitor", 0.0}}) {
        for (const double killAt : {1.5, 4.0, 7.0}) {
            SCOPED_TRACE(std::string(source) + " killed at " + std::to_string(killAt) + " s");
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("PULSE_SOURCE", source);
            m_process.setProcessEnvironment(environment);
            QElapsedTimer timer;
            timer.start();
            StartTake("killed", "30");
            QThread::msleep(std::max<qint64>(qint64(killAt * 1000) - timer.elapsed(), 0));
            ::kill(pid_t(m_process.processId()), SIGKILL);
            ASSERT_TRUE(m_process.waitForFinished(10000));
            const QByteArray take = ReadFileBytes(m_dir.filePath("killed.wav"));
            ASSERT_GE(take.size(), 46);
            EXPECT_EQ(take.mid(0, 4), "RIFF");
            EXPECT_EQ(take.mid(8, 8), "WAVEfmt ");
            EXPECT_EQ(take.mid(38, 4), "data");
            EXPECT_LE(Dword(take, 42), std::uint32_t(take.size() - 46));
            EXPECT_GE(double(take.size() - 46) / 88200, killAt - 1.0 - heldBack);
        }
    }
}

// The source the take records from going away mid-take (a microphone unplugged) ends the take
// there, with a message naming the input, and the program fails.
TEST_F(HeadlessTakeTest, AnInputThatGoesAwayEndsTheTakeWithAMessage) {
    const QString sink = QStringLiteral("gone_%1").arg(QCoreApplication::applicationPid());
    ServerModule module({"module-null-sink", "sink_name=" + sink, "rate=44100", "channels=1",
                         "sink_properties=device.description=Desk-Microphone"});
    ASSERT_TRUE(module.IsLoaded());
    ASSERT_TRUE(AwaitSettledSink(sink));
    const QString description = SourceDescription(sink + ".monitor");
    ASSERT_FALSE(description.isEmpty());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PULSE_SOURCE", sink + ".monitor");
    m_process.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    StartTake("x", "6");
    // A fresh null sink's monitor may hand out its first sound well after the take starts;
    // the input goes away once some of it is on the disk, 2 s or more after the start.
    ASSERT_TRUE(WaitForBytes("x.wav", 46 + 4410));
    QThread::msleep(std::max<qint64>(2000 - timer.elapsed(), 0));
    const double goneAt = double(timer.elapsed()) / 1000;
    module.Unload();
    ASSERT_TRUE(m_process.waitForFinished(20000));
    EXPECT_EQ(m_process.exitCode(), 1);
    const QString said = Output() + Errors();
    const QRegularExpressionMatch match =
        QRegularExpression(R"(x\.wav: the input '(.*)' went away; the take ends at (\d+\.\d+))")
            .match(said);
    ASSERT_TRUE(match.hasMatch()) << said.toStdString();
    EXPECT_EQ(match.captured(1), description);
    // The take runs from its key, or from the input's first sound when that came later.
    const double late = LateStart(said);
    EXPECT_NEAR(match.captured(2).toDouble() + late, goneAt, 0.3) << said.toStdString();
    const QByteArray take = ReadFileBytes(m_dir.filePath("x.wav"));
    ExpectCompleteTake(take);
    EXPECT_NEAR(double(take.size() - 46) / 88200 + late, goneAt, 0.3);
}

// A source suspended mid-take, or from before the take until after it, delivers nothing for
// that time: the take counts it as lost, says so naming the file, and the program fails; the
// file and the loss together hold the whole take. A take that recorded nothing says so too.
TEST_F(HeadlessTakeTest, ASuspendedInputIsLostTimeAndTold) {
    const SuspendableSource source;
    ASSERT_TRUE(source.IsLoaded());
    struct Case {
        const char* name;
        bool fromTheStart;
    };
    for (const Case& c : {Case{"mid-take", false}, Case{"from-the-start", true}}) {
        SCOPED_TRACE(c.name);
        if (c.fromTheStart) {
            ASSERT_TRUE(source.Suspend(true));
        }
        m_process.start(SONIMER_EXECUTABLE, {"--record", m_dir.filePath(c.name), "--seconds", "6",
                                             "--input", source.Name()});
        ASSERT_TRUE(m_process.waitForStarted());
        if (!c.fromTheStart) {
            ASSERT_TRUE(WaitForBytes(QString(c.name) + ".wav", 46 + 20000));
            ASSERT_TRUE(source.Suspend(true));
            QThread::msleep(3500);
        }
        const bool ended = m_process.waitForFinished(20000);
        ASSERT_TRUE(source.Suspend(false));
        ASSERT_TRUE(ended);
        EXPECT_EQ(m_process.exitCode(), 1);
        const QRegularExpressionMatch match = kReport.match(Output());
        ASSERT_TRUE(match.hasMatch());
        const double lost = match.captured(5).toDouble();
        EXPECT_GT(lost, 2.5);
        const QByteArray take = ReadFileBytes(m_dir.filePath(c.name) + ".wav");
        ExpectCompleteTake(take);
        const double recorded = double(take.size() - 46) / 88200;
        EXPECT_NEAR(recorded + lost, 6.0, 0.1) << recorded << " + " << lost;
        // One message: the take named, that it is empty when it is, and the loss.
        const QString errors = Errors();
        const QRegularExpressionMatch told =
            QRegularExpression(
                QStringLiteral("^sonimer: %1\\.wav: (the take is empty: the sound "
                               "input delivered nothing; )?(\\d+\\.\\d\\d)\\x{00A0}s of "
                               "sound were lost \\(the sound input stalled, or the "
                               "take could not keep up with it\\)\n$")
                    .arg(c.name))
                .match(errors);
        ASSERT_TRUE(told.hasMatch()) << errors.toStdString();
        EXPECT_EQ(told.hasCaptured(1), c.fromTheStart);
        EXPECT_NEAR(told.captured(2).toDouble(), lost, 0.01);
        EXPECT_EQ(recorded == 0, c.fromTheStart);
    }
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

// --speaker puts the take into the speaker's folder beside NAME, made when missing; an id that
// is none is a usage error that records nothing and makes no folder.
TEST_F(HeadlessTakeTest, ASpeakersTakeGoesToTheSpeakersFolder) {
    m_process.start(SONIMER_EXECUTABLE, {"--record", m_dir.filePath("given"), "--seconds", "0.5",
                                         "--speaker", "ana-2"});
    ASSERT_TRUE(m_process.waitForFinished(20000));
    EXPECT_EQ(m_process.exitCode(), 0) << Errors().toStdString();
    const QRegularExpressionMatch match = kReport.match(Output());
    ASSERT_TRUE(match.hasMatch()) << Output().toStdString();
    EXPECT_EQ(match.captured(1), m_dir.filePath("ana-2/given.wav"));
    ExpectCompleteTake(m_dir.filePath("ana-2/given.wav"));
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files).isEmpty());

    for (const char* id : {"previous", "a b", "../up", "", "x/y"}) {
        QProcess refused;
        refused.start(SONIMER_EXECUTABLE,
                      {"--record", m_dir.filePath("other"), "--seconds", "0.5", "--speaker", id});
        ASSERT_TRUE(refused.waitForFinished(20000));
        EXPECT_EQ(refused.exitCode(), 2) << id;
        EXPECT_TRUE(refused.readAllStandardError().startsWith("sonimer: --speaker needs")) << id;
    }
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"ana-2"});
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
          {"folder",
           "Unable to keep the earlier take %1.wav: not a regular file, so no take; it was "
           "left as it is"}}) {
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
    // A new server's input may open late, which a note says before the message.
    QStringList errors = Errors().split('\n', Qt::SkipEmptyParts);
    errors.removeIf([](const QString& line) { return line.endsWith("after the key"); });
    EXPECT_EQ(errors, QStringList{"sonimer: cut.wav: the take ended early: connection to the "
                                  "sound server lost (Connection terminated)"});
    ExpectCompleteTake(ReadFileBytes(m_dir.filePath("cut.wav")));
}

// A source that hands out its sound in blocks of two seconds: the take still holds all of
// its length, loses nothing and says nothing.
TEST_F(HeadlessTakeTest, ASourceDeliveringInLargeBlocksLosesNothing) {
    const QString source = QStringLiteral("blocks%1").arg(QCoreApplication::applicationPid());
    const ServerModule module(
        {"module-sine-source", "source_name=" + source, "rate=44100", "frequency=300"});
    ASSERT_TRUE(module.IsLoaded());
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
