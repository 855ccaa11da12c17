/*
 * Tests the capture side: the wave format and buffer types on their own, then a capture thread
 * that hands buffers to a callback and samples to a monitor. The fixture connects both to
 * recorders that keep only sizes and counts, which the capture side writes while the test thread
 * reads. A capture test starts the thread, polls until enough buffers have arrived, stops it,
 * waits for the capture to end and then checks that the count stands still. The scripted table
 * takes the same course with a chosen device call made to fail.
 */
#include "AudioTestSupport.h"
#include "tests/support/WaveInScript.h"

#include "audio/CMonitorTarget.h"
#include "audio/CSoundIn.h"

#include <mutex>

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

// Records what reaches the monitor; the capture thread calls it.
class CountingMonitor : public CMonitorTarget {
public:
    void RestartMonitor() override { ++m_nRestarts; }
    void DrawSamples(const short*, unsigned count) override {
        std::lock_guard lock(m_lock);
        m_counts.push_back(count);
    }
    // Returns a copy, so the caller can go through it without holding the lock while more samples
    // arrive.
    std::vector<unsigned> Counts() {
        std::lock_guard lock(m_lock);
        return m_counts;
    }
    std::atomic<int> m_nRestarts{0};

private:
    std::mutex m_lock;
    std::vector<unsigned> m_counts;
};

// A capture thread whose queue count the tests can read.
class SoundIn : public CSoundIn {
public:
    int QueuedBuffers() const { return m_nQueuedBuffers; }
};

// The lock guards lengths; count is atomic so that a wait can poll it without the lock.
struct Deliveries {
    std::mutex lock;
    std::vector<DWORD> lengths;
    std::atomic<int> count{0};
};

// The owner must be the Deliveries that SetUp stores in m_pOwner. The count goes up after the
// length is stored, so a test that has seen n deliveries finds at least n lengths.
void CountDelivery(CBuffer* buffer, void* owner) {
    auto* deliveries = static_cast<Deliveries*>(owner);
    std::lock_guard lock(deliveries->lock);
    deliveries->lengths.push_back(buffer->m_dwLength);
    ++deliveries->count;
}

class SoundInTest : public ::testing::Test {
protected:
    void SetUp() override {
        RequirePrivateServer();
        m_soundIn.SetMonitor(&m_monitor);
        m_soundIn.m_pCallback = &CountDelivery;
        m_soundIn.m_pOwner = &m_deliveries;
    }
    // The capture is ended before the script is cleared, so a scripted failure cannot change
    // halfway through a running capture.
    void TearDown() override {
        m_soundIn.Stop();
        m_soundIn.AwaitCaptures(std::chrono::seconds(5));
        ClearWaveInScript();
    }
    bool WaitForDeliveries(int count) {
        return WaitFor([&] { return m_deliveries.count >= count; });
    }

    // The thread is declared last and so destroyed first: the monitor and the deliveries it points
    // to outlive it.
    CountingMonitor m_monitor;
    Deliveries m_deliveries;
    SoundIn m_soundIn;
};

// Every buffer but the last of a capture is whole; the last holds the sound up to the stop;
// once the capture is over nothing more arrives, and the thread starts again at once.
TEST_F(SoundInTest, DeliversWholeBuffersUpToTheStopAndNothingOnceTheCaptureIsOver) {
    ASSERT_TRUE(m_soundIn.Start(nullptr));
    EXPECT_EQ(m_monitor.m_nRestarts, 1);
    ASSERT_TRUE(WaitForDeliveries(20));
    EXPECT_FALSE(m_soundIn.Start(nullptr)); // refused while capturing, monitor restarted anyway
    EXPECT_EQ(m_monitor.m_nRestarts, 2);
    m_soundIn.Stop();
    EXPECT_FALSE(m_soundIn.IsRecording());
    ASSERT_TRUE(m_soundIn.AwaitCaptures(std::chrono::seconds(5)));
    EXPECT_EQ(m_soundIn.QueuedBuffers(), 0);
    const int delivered = m_deliveries.count;
    // A buffer of 1000 frames lasts about 23 ms, so a capture still running would deliver eight or
    // so in this time.
    QThread::msleep(200);
    EXPECT_EQ(m_deliveries.count, delivered);
    {
        std::lock_guard lock(m_deliveries.lock);
        // Written as i + 1 < size() to leave out the last buffer, which the stop may have cut
        // short.
        for (size_t i = 0; i + 1 < m_deliveries.lengths.size(); ++i) {
            EXPECT_EQ(m_deliveries.lengths[i], 2000u);
        }
        EXPECT_LE(m_deliveries.lengths.back(), 2000u);
    }
    const std::vector<unsigned> counts = m_monitor.Counts();
    EXPECT_EQ(int(counts.size()), delivered);
    ASSERT_TRUE(m_soundIn.Start(nullptr)); // a capture thread starts any number of times
    // The count is not reset between captures, so the five extra deliveries can only come from the
    // second one.
    ASSERT_TRUE(WaitForDeliveries(delivered + 5));
}

TEST_F(SoundInTest, StartNeedsCallbackAndOwner) {
    m_soundIn.m_pOwner = nullptr;
    EXPECT_FALSE(m_soundIn.Start(nullptr));
    m_soundIn.m_pOwner = &m_deliveries;
    m_soundIn.m_pCallback = nullptr;
    EXPECT_FALSE(m_soundIn.Start(nullptr));
    // Each refused Start has still restarted the monitor, hence 2.
    EXPECT_EQ(m_monitor.m_nRestarts, 2);
}

struct ScriptedCase {
    const char* name;
    WaveInCall call;
    int skip;
    bool starts;        // Start's result
    int queuedWhileOn;  // buffers counted once the capture runs
    bool stopsAtFirst;  // the first Stop ends the capture
    int queuedAfterOff; // buffers still counted after the capture ended
};

class SoundInScripted : public SoundInTest, public ::testing::WithParamInterface<ScriptedCase> {};

// Failures a real server does not produce on demand, one device call at a time.
TEST_P(SoundInScripted, FailureTable) {
    // The failure is scripted before Start because some rows need it to strike inside Start
    // itself.
    const ScriptedCase& c = GetParam();
    ScriptWaveInFailure(c.call, MMSYSERR_ERROR, c.skip);
    EXPECT_EQ(m_soundIn.Start(nullptr), c.starts);
    if (c.starts) {
        ASSERT_TRUE(WaitForDeliveries(10));
        EXPECT_TRUE(WaitFor([&] { return m_soundIn.QueuedBuffers() == c.queuedWhileOn; }));
        // A buffer lost while queueing is no start error: the capture runs on with the other two.
        EXPECT_EQ(m_soundIn.LastStartError(), 0u);
    } else {
        EXPECT_EQ(m_soundIn.LastStartError(), MMSYSERR_ERROR);
    }
    m_soundIn.Stop();
    // Only the row whose finish fails is still recording here; its second Stop ends the capture.
    // In the other rows the second Stop finds nothing to end.
    EXPECT_EQ(m_soundIn.IsRecording(), !c.stopsAtFirst);
    m_soundIn.Stop();
    EXPECT_FALSE(m_soundIn.IsRecording());
    EXPECT_TRUE(m_soundIn.AwaitCaptures(std::chrono::seconds(5)));
    EXPECT_TRUE(WaitFor([&] { return m_soundIn.QueuedBuffers() == c.queuedAfterOff; }));
    const int delivered = m_deliveries.count;
    QThread::msleep(100);
    EXPECT_EQ(m_deliveries.count, delivered);
}

// A capture queues three buffers. A failed prepare or add loses one, leaving 2; a failed unprepare
// leaves its buffer in the count, so 3 while running and 1 after the end.
INSTANTIATE_TEST_SUITE_P(
    Calls, SoundInScripted,
    ::testing::Values(
        ScriptedCase{"OpenFails", WaveInCall::Open, 0, false, 0, true, 0},
        ScriptedCase{"StartFailsAndTheDeviceIsClosed", WaveInCall::Start, 0, false, 0, true, 0},
        ScriptedCase{"PrepareFailsWhileQueueing", WaveInCall::Prepare, 0, true, 2, true, 0},
        ScriptedCase{"AddFailsWhenRequeueing", WaveInCall::AddBuffer, 5, true, 2, true, 0},
        ScriptedCase{"UnprepareFailsAndTheBufferStaysCounted", WaveInCall::Unprepare, 2, true, 3,
                     true, 1},
        ScriptedCase{"FinishFailsAndTheCaptureGoesOn", WaveInCall::Finish, 0, true, 3, false, 0},
        ScriptedCase{"CloseFailsAndStopCarriesOn", WaveInCall::Close, 0, true, 3, true, 0}),
    [](const ::testing::TestParamInfo<ScriptedCase>& info) {
        // The name becomes part of the test's name, so it must be unique and hold only letters,
        // digits and underscores.
        return std::string(info.param.name);
    });

} // namespace
