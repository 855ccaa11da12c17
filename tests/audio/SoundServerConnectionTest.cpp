#include "AudioTestSupport.h"

#include "platform/WaveIn.h"
#include "platform/WaveOut.h"
#include "tests/support/ReturnedBuffers.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <pulse/def.h>
#include <pulse/error.h>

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

// A take and playbacks on a server of the test's own, which it stops and starts again.
class SoundServerConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        RequirePrivateServer();
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_server.Start());
        ASSERT_TRUE(m_captured.CreateThread());
        ASSERT_TRUE(m_played.CreateThread());
        m_take = {m_takeBlock.data(), DWORD(m_takeBlock.size()), 0, 0, 0};
    }
    void TearDown() override {
        if (m_input) {
            waveInReset(m_input);
            EXPECT_EQ(waveInClose(m_input), MMSYSERR_NOERROR);
        }
        for (HWAVEOUT output : m_outputs) {
            waveOutReset(output);
            EXPECT_EQ(waveOutClose(output), MMSYSERR_NOERROR);
        }
    }
    // A take into one buffer far longer than the test.
    void Record() {
        ASSERT_EQ(
            waveInOpen(&m_input, WAVE_MAPPER, &m_format, m_captured.Callback(), 0, CALLBACK_THREAD),
            MMSYSERR_NOERROR);
        ASSERT_EQ(waveInPrepareHeader(m_input, &m_take, sizeof(WAVEHDR)), 0u);
        ASSERT_EQ(waveInAddBuffer(m_input, &m_take, sizeof(WAVEHDR)), 0u);
        ASSERT_EQ(waveInStart(m_input), MMSYSERR_NOERROR);
    }
    // Opens one more output device and plays header on it.
    void Play(WAVEHDR& header, std::vector<char>& block, DWORD bytes) {
        block.assign(bytes, 0);
        header = {block.data(), bytes, 0, 0, 0};
        HWAVEOUT output = nullptr;
        ASSERT_EQ(
            waveOutOpen(&output, WAVE_MAPPER, &m_format, m_played.Callback(), 0, CALLBACK_THREAD),
            MMSYSERR_NOERROR);
        m_outputs.push_back(output);
        ASSERT_EQ(waveOutPrepareHeader(output, &header, sizeof(WAVEHDR)), 0u);
        ASSERT_EQ(waveOutWrite(output, &header, sizeof(WAVEHDR)), 0u);
    }

    SoundServerEnvironment m_environment;
    QTemporaryDir m_dir;
    OwnSoundServer m_server{m_dir.filePath("server")};
    WAVEFORMATEX m_format{WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};
    ReturnedBuffers m_captured{MM_WIM_DATA};
    ReturnedBuffers m_played{MM_WOM_DONE};
    std::vector<char> m_takeBlock = std::vector<char>(441000); // 5 s
    WAVEHDR m_take{};
    HWAVEIN m_input = nullptr;
    std::vector<HWAVEOUT> m_outputs;
    WAVEHDR m_headers[2]{};
    std::vector<char> m_blocks[2];
};

TEST_F(SoundServerConnectionTest, ATakeAndTwoPlaybacksShareOneConnection) {
    ASSERT_NO_FATAL_FAILURE(Record());
    ASSERT_NO_FATAL_FAILURE(Play(m_headers[0], m_blocks[0], 441000));
    ASSERT_NO_FATAL_FAILURE(Play(m_headers[1], m_blocks[1], 8820));
    EXPECT_EQ(ClientsOfThisProcess(), 1);
}

// Every user of the connection learns that it broke, with the server's words for it; once
// the server is back, the next playback connects again, still on one connection.
TEST_F(SoundServerConnectionTest, APlaybackAfterTheServerRestartedConnectsAgain) {
    ASSERT_NO_FATAL_FAILURE(Record());
    ASSERT_NO_FATAL_FAILURE(Play(m_headers[0], m_blocks[0], 441000));
    m_server.Stop();
    EXPECT_TRUE(WaitFor([&] { return m_captured.Count(MM_WIM_FAILED) == 1; }));
    EXPECT_TRUE(WaitFor([&] { return m_played.Returned().size() == 1; }));
    ASSERT_EQ(waveOutWrite(m_outputs[0], &m_headers[0], sizeof(WAVEHDR)), WAVERR_CONNECTIONLOST);
    char text[100];
    ASSERT_EQ(waveOutGetErrorText(WAVERR_CONNECTIONLOST, text, sizeof text), 0u);
    EXPECT_EQ(std::string(text), std::string("connection to the sound server lost (") +
                                     pa_strerror(PA_ERR_CONNECTIONTERMINATED) + ")");

    ASSERT_TRUE(m_server.Start());
    ASSERT_NO_FATAL_FAILURE(Play(m_headers[1], m_blocks[1], 8820));
    EXPECT_EQ(ClientsOfThisProcess(), 1);
    EXPECT_TRUE(WaitFor([&] { return m_played.Returned().size() == 2; }, 15000));
}

} // namespace
