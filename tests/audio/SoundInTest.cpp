#include "AudioTestSupport.h"

#include "audio/CMonitorTarget.h"
#include "audio/CSoundIn.h"
#include "wave/CBuffer.h"

#include <mutex>
#include <numeric>

namespace {

TEST(WaveFormat, DefaultsAndSetters) {
    CWaveFormat format;
    const WAVEFORMATEX& f = *format.GetFormat();
    EXPECT_EQ(f.wFormatTag, 1);
    EXPECT_EQ(f.nChannels, 1);
    EXPECT_EQ(f.nSamplesPerSec, 44100u);
    EXPECT_EQ(f.nAvgBytesPerSec, 88200u);
    EXPECT_EQ(f.nBlockAlign, 2);
    EXPECT_EQ(f.wBitsPerSample, 16);
    EXPECT_EQ(f.cbSize, 0);
    EXPECT_EQ(format.m_nFramesPerBuffer, 1000u);

    // The derived fields follow each setter: 2 channels of 2 bytes give a block of 4 and 44100 * 4
    // = 176400 bytes a second; 1 channel of 1 byte gives 1 and 44100.
    CWaveFormat stereo;
    stereo.SetChannels(2);
    EXPECT_EQ(stereo.GetFormat()->nBlockAlign, 4);
    EXPECT_EQ(stereo.GetFormat()->nAvgBytesPerSec, 176400u);
    CWaveFormat narrow;
    narrow.SetBitsPerSample(8);
    EXPECT_EQ(narrow.GetFormat()->nBlockAlign, 1);
    EXPECT_EQ(narrow.GetFormat()->nAvgBytesPerSec, 44100u);
}

TEST(Buffer, WrappingNullIsEmptyAndOwnedMemoryIsFreed) {
    // The length passed with a null pointer must be dropped, or the buffer would claim 500 bytes
    // it does not have.
    CBuffer wrapped(nullptr, 500);
    EXPECT_EQ(wrapped.m_pData, nullptr);
    EXPECT_EQ(wrapped.m_dwLength, 0u);
    EXPECT_FALSE(wrapped.m_bOwnsData);
    CBuffer owned(2000, true); // freed by its destructor (the leak checker would notice)
    EXPECT_NE(owned.m_pData, nullptr);
    EXPECT_EQ(owned.m_dwLength, 2000u);
}

// Records what reaches the monitor; the writer thread calls it.
class CountingMonitor : public CMonitorTarget {
public:
    void RestartMonitor() override { ++m_nRestarts; }
    void DrawSamples(const short*, unsigned count) override { m_nSamples += count; }
    std::atomic<int> m_nRestarts{0};
    std::atomic<std::uint64_t> m_nSamples{0};
};

// What the writer thread hands over.
struct Deliveries {
    std::mutex lock;
    std::vector<SoundSpan> spans; // positions and sizes only: the bytes are the ring's
    std::vector<CSoundIn::CaptureEnd> ends;
    std::atomic<std::uint64_t> bytes{0};

    CSoundIn::Handlers Handlers() {
        return {[this](CSoundIn::CaptureId, const SoundSpan& span) {
                    std::lock_guard guard(lock);
                    SoundSpan kept;
                    kept.position = span.position;
                    kept.sizes[0] = span.Size();
                    spans.push_back(kept);
                    bytes += span.Size();
                },
                [this](const CSoundIn::CaptureEnd& end) {
                    std::lock_guard guard(lock);
                    ends.push_back(end);
                },
                {},
                {},
                {},
                {}};
    }
};

class SoundInTest : public ::testing::Test {
protected:
    void SetUp() override {
        RequirePrivateServer();
        m_soundIn.SetMonitor(&m_monitor);
    }
    void TearDown() override {
        m_soundIn.Stop();
        m_soundIn.AwaitCaptures(std::chrono::seconds(5));
    }
    bool WaitForBytes(std::uint64_t bytes) {
        return WaitFor([&] { return m_deliveries.bytes >= bytes; });
    }

    CountingMonitor m_monitor;
    Deliveries m_deliveries;
    CSoundServer m_server;
    CSoundIn m_soundIn{m_server, m_deliveries.Handlers()};
};

// The spans of a capture follow one another without a gap; once the capture is over nothing
// more arrives, its end is told once, and the next capture starts at once. The monitor, which
// looks at its own pace, is drawn exactly the sound handed over, the last of it included.
TEST_F(SoundInTest, HandsOverSpansThatFollowOnUpToTheStopAndNothingOnceTheCaptureIsOver) {
    ASSERT_TRUE(m_soundIn.Start(nullptr));
    EXPECT_EQ(m_monitor.m_nRestarts, 1);
    ASSERT_TRUE(WaitForBytes(88200 / 2));
    EXPECT_FALSE(m_soundIn.Start(nullptr)); // refused while capturing, monitor restarted anyway
    EXPECT_EQ(m_soundIn.LastStartFailure().code, SoundError::invalid);
    EXPECT_EQ(m_monitor.m_nRestarts, 2);
    m_soundIn.Stop();
    EXPECT_FALSE(m_soundIn.IsRecording());
    ASSERT_TRUE(m_soundIn.AwaitCaptures(std::chrono::seconds(5)));
    const std::uint64_t delivered = m_deliveries.bytes;
    QThread::msleep(300);
    EXPECT_EQ(m_deliveries.bytes, delivered);
    {
        std::lock_guard lock(m_deliveries.lock);
        ASSERT_EQ(m_deliveries.ends.size(), 1u);
        EXPECT_EQ(m_deliveries.ends[0].capture, 1u);
        EXPECT_FALSE(m_deliveries.ends[0].status.failure);
        EXPECT_EQ(m_deliveries.ends[0].status.lostBytes, 0u);
        for (size_t i = 1; i < m_deliveries.spans.size(); ++i) {
            EXPECT_EQ(m_deliveries.spans[i].position,
                      m_deliveries.spans[i - 1].position + m_deliveries.spans[i - 1].Size());
        }
    }
    EXPECT_TRUE(m_soundIn.DrawNewSound()); // the last of the capture, kept for the monitor
    EXPECT_FALSE(m_soundIn.DrawNewSound());
    EXPECT_EQ(m_monitor.m_nSamples * 2, delivered);
    ASSERT_TRUE(m_soundIn.Start(nullptr)); // a writer thread starts any number of captures
    ASSERT_TRUE(WaitForBytes(delivered + 8820));
    EXPECT_EQ(m_soundIn.NextCapture(), 3u);
}

// An input that is not there refuses the start with the server's words; no capture is left.
TEST_F(SoundInTest, AStartOnASourceTheServerDoesNotHaveIsRefused) {
    EXPECT_FALSE(m_soundIn.Start(nullptr, false, "no-such-source"));
    EXPECT_EQ(m_soundIn.LastStartFailure().code, SoundError::noSuchInput);
    EXPECT_FALSE(m_soundIn.IsRecording());
    EXPECT_TRUE(m_soundIn.AwaitCaptures(std::chrono::seconds(5)));
    ASSERT_TRUE(m_soundIn.Start(nullptr));
    EXPECT_FALSE(m_soundIn.LastStartFailure());
}

} // namespace
