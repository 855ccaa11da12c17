#include "AudioTestSupport.h"
#include "OutcomeRecorder.h"

#include "wave/CWaveFile.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <pulse/def.h>
#include <pulse/error.h>

#include <atomic>
#include <string>

namespace {

// The clients this process has on the server PULSE_SERVER names, as that server lists them.
int ClientsOfThisProcess() {
    QProcess pactl;
    pactl.start("pactl", {"list", "clients"});
    if (!pactl.waitForFinished(10000) || pactl.exitCode() != 0) {
        return -1;
    }
    const QString mine =
        QStringLiteral("application.process.id = \"%1\"").arg(QCoreApplication::applicationPid());
    return int(QString::fromUtf8(pactl.readAllStandardOutput()).count(mine));
}

class PlayingRecorder : public OutcomeRecorder {
public:
    using OutcomeRecorder::OutcomeRecorder;
    void OnPlaybackEnd() override { ++m_nPlaybackEnds; }
    std::atomic<int> m_nPlaybackEnds{0};
};

// A take and playbacks on a server of the test's own, which it stops and starts again.
class SoundServerConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        RequirePrivateServer();
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_server.Start());
    }
    // A file of silence of that many seconds to play.
    QString Silence(const char* name, double seconds) {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        CWaveFormat format;
        CWaveFile file(path, format.GetFormat());
        CBuffer block(DWORD(seconds * 88200), true);
        std::fill_n(block.m_pData, block.m_dwLength, 0);
        EXPECT_TRUE(file.Write(block));
        return path;
    }

    SoundServerEnvironment m_environment;
    QTemporaryDir m_dir;
    OwnSoundServer m_server{m_dir.filePath("server")};
    // One session's sound server, which the take and the playbacks share.
    CSoundServer m_sound;
    OutcomeRecorder m_taker{m_sound};
    PlayingRecorder m_players[2]{PlayingRecorder(m_sound), PlayingRecorder(m_sound)};
};

TEST_F(SoundServerConnectionTest, ATakeAndTwoPlaybacksShareOneConnection) {
    ASSERT_TRUE(m_taker.StartRecording(m_dir.filePath("take")));
    ASSERT_TRUE(m_players[0].PlayFile(Silence("long.wav", 5)));
    ASSERT_TRUE(m_players[1].PlayFile(Silence("short.wav", 0.1)));
    EXPECT_EQ(ClientsOfThisProcess(), 1);
    m_taker.StopRecording();
}

// Every user of the connection learns that it broke, the take with the server's words for
// it; once the server is back, the next playback connects again, still on one connection.
TEST_F(SoundServerConnectionTest, APlaybackAfterTheServerRestartedConnectsAgain) {
    ASSERT_TRUE(m_taker.StartRecording(m_dir.filePath("take")));
    ASSERT_TRUE(m_players[0].PlayFile(Silence("long.wav", 5)));
    m_server.Stop();
    EXPECT_TRUE(WaitFor([&] { return m_players[0].m_nPlaybackEnds == 1; }));
    const TakeOutcome outcome = m_taker.StopRecording();
    EXPECT_EQ(outcome.inputFailure.Text(), std::string("connection to the sound server lost (") +
                                               pa_strerror(PA_ERR_CONNECTIONTERMINATED) + ")");

    ASSERT_TRUE(m_server.Start());
    ASSERT_TRUE(m_players[1].PlayFile(Silence("short.wav", 0.1)));
    EXPECT_EQ(ClientsOfThisProcess(), 1);
    EXPECT_TRUE(WaitFor([&] { return m_players[1].m_nPlaybackEnds == 1; }, 15000));
}

} // namespace
