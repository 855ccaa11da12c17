/*
 * Drives the waveOut functions directly, with no playback thread on top. The device reports each
 * finished buffer to a collector thread, and the tests poll the collector's list to check which
 * buffers came back, in what order and when. SetUp opens the device with that thread as its
 * callback, Write queues three buffers, and TearDown resets the device before closing it. The
 * cases cover normal play, reset, finish, refused calls and an absent server.
 */
#include "AudioTestSupport.h"

#include "platform/WaveOut.h"
#include "tests/support/ReturnedBuffers.h"

namespace {

class SoundOutDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        RequirePrivateServer();
        // The collector has to run before the open, which takes its Callback() as the thread to
        // notify.
        ASSERT_TRUE(m_collector.CreateThread());
        ASSERT_EQ(waveOutOpen(&m_device, WAVE_MAPPER, &m_format, m_collector.Callback(), 0,
                              CALLBACK_THREAD),
                  MMSYSERR_NOERROR);
    }
    void TearDown() override {
        // The handle is still null when SetUp stopped before or at the open. The reset comes first
        // because a close is refused with WAVERR_STILLPLAYING while buffers are queued.
        if (m_device) {
            EXPECT_EQ(waveOutReset(m_device), MMSYSERR_NOERROR);
            EXPECT_EQ(waveOutClose(m_device), MMSYSERR_NOERROR);
        }
    }
    // Queues three buffers of bytesEach bytes of quiet noise.
    void Write(DWORD bytesEach) {
        for (int i = 0; i < 3; ++i) {
            // Both bytes of a sample are i + 1, so the blocks hold constant samples of 257, 514
            // and 771, low against a full scale of 32767.
            m_blocks[i].assign(bytesEach, char(i + 1));
            m_headers[i].lpData = m_blocks[i].data();
            m_headers[i].dwBufferLength = bytesEach;
        }
        // Set before the first write, so the collector already knows the last buffer when the
        // first one comes back.
        m_collector.m_pLast = &m_headers[2];
        for (WAVEHDR& header : m_headers) {
            ASSERT_EQ(waveOutPrepareHeader(m_device, &header, sizeof(WAVEHDR)), 0u);
            ASSERT_EQ(waveOutWrite(m_device, &header, sizeof(WAVEHDR)), 0u);
        }
    }
    bool AllReturned() {
        return WaitFor([&] { return m_collector.Returned().size() == 3; }, 15000);
    }

    // Mono at 16 bits: 2 bytes a frame, 44100 * 2 = 88200 bytes a second.
    WAVEFORMATEX m_format{WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};
    ReturnedBuffers m_collector{MM_WOM_DONE};
    HWAVEOUT m_device = nullptr;
    // The device uses a header and its block for as long as they are queued. As members they
    // outlive TearDown's reset, even when an assertion ends a test early.
    WAVEHDR m_headers[3]{};
    WAVEHDR m_again{}; // queued after a reset; TearDown's reset may hand it back

    std::vector<char> m_blocks[3];
};

TEST_F(SoundOutDeviceTest, BuffersComeBackInOrderEachOnceItHasPlayed) {
    Write(8820); // 100 ms each
    ASSERT_TRUE(AllReturned());
    EXPECT_EQ(m_collector.Returned(),
              (std::vector<WAVEHDR*>{&m_headers[0], &m_headers[1], &m_headers[2]}));
    EXPECT_TRUE(m_collector.m_bLastQueuedAtFirstReturn) << "buffers came back before they played";
    for (WAVEHDR& header : m_headers) {
        // A returned buffer is marked done and no longer queued, and only then can it be
        // unprepared.
        EXPECT_TRUE(header.dwFlags & WHDR_DONE);
        EXPECT_FALSE(header.dwFlags & WHDR_INQUEUE);
        EXPECT_EQ(waveOutUnprepareHeader(m_device, &header, sizeof(WAVEHDR)), 0u);
    }
}

TEST_F(SoundOutDeviceTest, ResetHandsBackEveryQueuedBufferBeforeItReturns) {
    Write(441000); // 5 s each
    // Only 200 ms of the first 5 s have played, so all three buffers are still queued for the
    // refusals below.
    QThread::msleep(200);
    EXPECT_EQ(waveOutUnprepareHeader(m_device, &m_headers[0], sizeof(WAVEHDR)),
              WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutClose(m_device), WAVERR_STILLPLAYING);
    ASSERT_EQ(waveOutReset(m_device), MMSYSERR_NOERROR);
    // Checked without waiting: the flags must be clear when the reset returns, while the messages
    // to the collector may arrive later.
    for (const WAVEHDR& header : m_headers) {
        EXPECT_FALSE(header.dwFlags & WHDR_INQUEUE);
    }
    ASSERT_TRUE(AllReturned());
    EXPECT_EQ(m_collector.Returned().front(), &m_headers[0]);
    // The device plays again after a reset.
    m_collector.m_pLast = nullptr;
    // Block 0 can be used again since the reset handed it back. The flags start at 0, so the
    // header needs preparing.
    m_again = {m_blocks[0].data(), 2000, 0, 0, 0};
    ASSERT_EQ(waveOutPrepareHeader(m_device, &m_again, sizeof(WAVEHDR)), 0u);
    ASSERT_EQ(waveOutWrite(m_device, &m_again, sizeof(WAVEHDR)), 0u);
    // The collector keeps the three earlier returns, so this buffer is the fourth.
    EXPECT_TRUE(WaitFor([&] { return m_collector.Returned().size() == 4; }, 15000));
}

// After a finish the queued buffers play to their end and the last comes back once the
// server has played all of them; no write is taken meanwhile, and then the device plays on.
TEST_F(SoundOutDeviceTest, AFinishHandsBackTheLastBufferOnceTheStreamHasDrained) {
    EXPECT_EQ(waveOutFinish(m_device), MMSYSERR_NOERROR); // nothing queued: nothing to do
    Write(8820);
    // The finish returns while about 300 ms of sound are still to play, which is why the write
    // below meets a busy device.
    ASSERT_EQ(waveOutFinish(m_device), MMSYSERR_NOERROR);
    m_again = {m_blocks[0].data(), 1000, 0, 0, 0}; // shorter than a period of PipeWire
    ASSERT_EQ(waveOutPrepareHeader(m_device, &m_again, sizeof(WAVEHDR)), 0u);
    EXPECT_EQ(waveOutWrite(m_device, &m_again, sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
    ASSERT_TRUE(AllReturned());
    EXPECT_EQ(m_collector.Returned(),
              (std::vector<WAVEHDR*>{&m_headers[0], &m_headers[1], &m_headers[2]}));
    // The refused write left the header prepared, so it is written now without preparing it again.
    ASSERT_EQ(waveOutWrite(m_device, &m_again, sizeof(WAVEHDR)), 0u);
    ASSERT_EQ(waveOutFinish(m_device), MMSYSERR_NOERROR);
    EXPECT_TRUE(WaitFor([&] { return m_collector.Returned().size() == 4; }, 15000));
}

TEST_F(SoundOutDeviceTest, MisuseIsRefusedWithACode) {
    char block[2000] = {};
    WAVEHDR unprepared{block, 2000, 0, 0, 0};
    EXPECT_EQ(waveOutWrite(m_device, &unprepared, sizeof(WAVEHDR)), WAVERR_UNPREPARED);
    // The header is unprepared here too, but the null handle is what gets reported.
    EXPECT_EQ(waveOutWrite(nullptr, &unprepared, sizeof(WAVEHDR)), MMSYSERR_INVALHANDLE);
    WAVEHDR empty{block, 0, 0, 0, 0};
    EXPECT_EQ(waveOutPrepareHeader(m_device, &empty, sizeof(WAVEHDR)), MMSYSERR_INVALPARAM);
    HWAVEOUT other = nullptr;
    WAVEFORMATEX odd = m_format;
    odd.wBitsPerSample = 12;
    EXPECT_EQ(waveOutOpen(&other, WAVE_MAPPER, &odd, m_collector.Callback(), 0, CALLBACK_THREAD),
              WAVERR_BADFORMAT);
    // The device is asked for by number 0 instead of WAVE_MAPPER, which is refused even with a
    // valid format.
    EXPECT_EQ(waveOutOpen(&other, 0, &m_format, m_collector.Callback(), 0, CALLBACK_THREAD),
              MMSYSERR_INVALFLAG);
    // Neither failed open may leave a handle behind.
    EXPECT_EQ(other, nullptr);
    char text[100];
    EXPECT_EQ(waveOutGetErrorText(WAVERR_NODEVICE, text, sizeof text), 0u);
    EXPECT_STREQ(text, "no sound output is available");
    EXPECT_EQ(waveOutGetErrorText(WAVERR_CONNECTIONLOST, text, sizeof text), 0u);
    EXPECT_STREQ(text, "connection to the sound server lost");
}

TEST_F(SoundOutDeviceTest, WithoutAServerOpenSaysSo) {
    SoundServerEnvironment environment;
    // m_device was opened in SetUp, before this change, so only the open below looks for the
    // socket that does not exist.
    qputenv("PULSE_SERVER", QByteArray("unix:" SONIMER_BINARY_DIR "/no-such-server"));
    HWAVEOUT other = nullptr;
    EXPECT_EQ(
        waveOutOpen(&other, WAVE_MAPPER, &m_format, m_collector.Callback(), 0, CALLBACK_THREAD),
        WAVERR_NOSERVER);
    EXPECT_EQ(other, nullptr);
    char text[100];
    ASSERT_EQ(waveOutGetErrorText(WAVERR_NOSERVER, text, sizeof text), 0u);
    EXPECT_STREQ(text, "no sound server is running (Connection refused)");
}

} // namespace
