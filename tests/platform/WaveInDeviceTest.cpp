#include "platform/CInputStream.h"
#include "platform/WaveIn.h"
#include "tests/support/PrivateServer.h"
#include "tests/support/ReturnedBuffers.h"
#include "tests/support/WaitFor.h"

#include <QThread>
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace {

class WaveInDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RequirePrivateServer());
        ASSERT_TRUE(m_collector.CreateThread());
        ASSERT_EQ(waveInOpen(&m_device, WAVE_MAPPER, &m_format, m_collector.Callback(), 0,
                             CALLBACK_THREAD),
                  MMSYSERR_NOERROR);
        for (int i = 0; i < 3; ++i) {
            m_headers[i].lpData = m_blocks[i];
            m_headers[i].dwBufferLength = sizeof m_blocks[i];
        }
    }
    void TearDown() override {
        if (m_device) {
            EXPECT_EQ(waveInReset(m_device), MMSYSERR_NOERROR);
            EXPECT_EQ(waveInClose(m_device), MMSYSERR_NOERROR);
        }
    }
    // Buffers of five seconds each, far longer than what arrives before a finish or a reset.
    void UseLongBuffers() {
        static char longBuffers[3][441000];
        for (int i = 0; i < 3; ++i) {
            m_headers[i].lpData = longBuffers[i];
            m_headers[i].dwBufferLength = sizeof longBuffers[i];
        }
    }
    void Queue(int count) {
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(waveInPrepareHeader(m_device, &m_headers[i], sizeof(WAVEHDR)), 0u);
            ASSERT_EQ(waveInAddBuffer(m_device, &m_headers[i], sizeof(WAVEHDR)), 0u);
        }
    }

    WAVEFORMATEX m_format{WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};
    ReturnedBuffers m_collector{MM_WIM_DATA};
    HWAVEIN m_device = nullptr;
    WAVEHDR m_headers[3]{};
    char m_blocks[3][2000];
};

// Sound that arrives while no buffer is queued waits for the next buffers: after a pause
// with nothing queued, three buffers come back full at once and the stream has lost nothing.
TEST_F(WaveInDeviceTest, FillsBuffersInQueueOrderAndKeepsWhatFindsNoBufferForTheNext) {
    Queue(3);
    ASSERT_EQ(waveInStart(m_device), MMSYSERR_NOERROR);
    ASSERT_TRUE(WaitFor([&] { return m_collector.Returned().size() == 3; }));
    EXPECT_EQ(m_collector.Returned(),
              (std::vector<WAVEHDR*>{&m_headers[0], &m_headers[1], &m_headers[2]}));
    for (const WAVEHDR& header : m_headers) {
        EXPECT_EQ(header.dwBytesRecorded, 2000u);
        EXPECT_TRUE(header.dwFlags & WHDR_DONE);
        EXPECT_FALSE(header.dwFlags & WHDR_INQUEUE);
    }
    QThread::msleep(300); // far more than three buffers' worth arrives meanwhile
    for (WAVEHDR& header : m_headers) {
        ASSERT_EQ(waveInUnprepareHeader(m_device, &header, sizeof(WAVEHDR)), 0u);
    }
    Queue(3);
    EXPECT_TRUE(WaitFor([&] { return m_collector.Returned().size() == 6; }));
    WaveInStatus status{};
    ASSERT_EQ(waveInGetStatus(m_device, &status), 0u);
    EXPECT_EQ(status.lostBytes, 0u);
}

// A finish ends the recording at its moment: the queued buffers take the sound up to it,
// come back with the last one partly filled, and MM_WIM_FINISHED follows.
TEST_F(WaveInDeviceTest, FinishHandsBackTheSoundUpToItsMoment) {
    UseLongBuffers();
    Queue(3);
    ASSERT_EQ(waveInStart(m_device), MMSYSERR_NOERROR);
    QThread::msleep(300);
    ASSERT_EQ(waveInFinish(m_device), MMSYSERR_NOERROR);
    ASSERT_TRUE(WaitFor([&] { return m_collector.Count(MM_WIM_FINISHED) == 1; }));
    EXPECT_EQ(m_collector.Returned().size(), 3u);
    // About 300 ms at 88200 bytes a second, and nothing after the finish.
    EXPECT_GT(m_headers[0].dwBytesRecorded, 88200u * 2 / 10);
    EXPECT_LT(m_headers[0].dwBytesRecorded, 88200u * 6 / 10);
    EXPECT_EQ(m_headers[1].dwBytesRecorded, 0u);
    EXPECT_EQ(waveInUnprepareHeader(m_device, &m_headers[0], sizeof(WAVEHDR)), 0u);
    EXPECT_EQ(waveInPrepareHeader(m_device, &m_headers[0], sizeof(WAVEHDR)), 0u);
    EXPECT_EQ(waveInAddBuffer(m_device, &m_headers[0], sizeof(WAVEHDR)), WAVERR_FINISHED);
}

TEST_F(WaveInDeviceTest, ResetHandsBackEveryQueuedBufferBeforeItReturns) {
    UseLongBuffers();
    Queue(3);
    ASSERT_EQ(waveInStart(m_device), MMSYSERR_NOERROR);
    // Some sound in the first buffer: a new server's source may start in long blocks.
    ASSERT_TRUE(WaitFor([&] {
        const std::lock_guard lock(CInputStream::Shared().Mutex());
        return m_headers[0].dwBytesRecorded > 0;
    }));
    EXPECT_EQ(waveInUnprepareHeader(m_device, &m_headers[0], sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
    ASSERT_EQ(waveInReset(m_device), MMSYSERR_NOERROR);
    for (const WAVEHDR& header : m_headers) {
        EXPECT_FALSE(header.dwFlags & WHDR_INQUEUE);
    }
    EXPECT_GT(m_headers[0].dwBytesRecorded, 0u);
    EXPECT_LT(m_headers[0].dwBytesRecorded, m_headers[0].dwBufferLength);
    EXPECT_EQ(m_headers[1].dwBytesRecorded, 0u);
    ASSERT_TRUE(WaitFor([&] { return m_collector.Returned().size() == 3; }));
    EXPECT_EQ(waveInUnprepareHeader(m_device, &m_headers[0], sizeof(WAVEHDR)), 0u);
}

TEST_F(WaveInDeviceTest, MisuseIsRefusedWithACode) {
    WAVEHDR unprepared{m_blocks[0], 2000, 0, 0, 0};
    EXPECT_EQ(waveInAddBuffer(m_device, &unprepared, sizeof(WAVEHDR)), WAVERR_UNPREPARED);
    EXPECT_EQ(waveInStart(m_device), WAVERR_NOTSTARTED); // nothing queued
    EXPECT_EQ(waveInAddBuffer(nullptr, &unprepared, sizeof(WAVEHDR)), MMSYSERR_INVALHANDLE);
    Queue(1);
    EXPECT_EQ(waveInClose(m_device), WAVERR_STILLPLAYING);
    HWAVEIN other = nullptr;
    WAVEFORMATEX odd = m_format;
    odd.wBitsPerSample = 12;
    EXPECT_EQ(waveInOpen(&other, WAVE_MAPPER, &odd, m_collector.Callback(), 0, CALLBACK_THREAD),
              WAVERR_BADFORMAT);
    EXPECT_EQ(other, nullptr);
    char text[100];
    EXPECT_EQ(waveInGetErrorText(WAVERR_NOSERVER, text, sizeof text), 0u);
    EXPECT_STREQ(text, "no sound server is running");
}

} // namespace
