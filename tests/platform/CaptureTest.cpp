#include "platform/CCapture.h"
#include "platform/CSoundServer.h"
#include "tests/support/PrivateServer.h"
#include "tests/support/WaitFor.h"

#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

namespace {

// A capture on the default source, read the way a writer reads it: whatever is ready.
class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RequirePrivateServer());
        ASSERT_FALSE(m_capture.Open(m_spec));
    }
    // Takes what is ready; the spans follow on from one another.
    std::uint64_t TakeAll() {
        std::uint64_t taken = 0;
        for (SoundSpan span = m_capture.Take(1 << 20); !span.Empty();
             span = m_capture.Take(1 << 20)) {
            EXPECT_TRUE(m_nNext == 0 || span.position == m_nNext);
            m_nNext = span.position + span.Size();
            taken += span.Size();
            m_capture.Release(span);
        }
        return taken;
    }

    pa_sample_spec m_spec{PA_SAMPLE_S16LE, 44100, 1};
    CSoundServer m_server;
    std::atomic<int> m_nWakes{0};
    CCapture m_capture{m_server.Input({}), [this] { ++m_nWakes; }};
    std::uint64_t m_nNext = 0;
};

// A finish ends the capture at its moment: the reader takes the sound up to it, however
// late it reads, is woken once all of it is in, and then the capture is over.
TEST_F(CaptureTest, AFinishKeepsTheSoundUpToItsMomentAndWakesTheReaderOnceItIsIn) {
    ASSERT_FALSE(m_capture.Start(false, 2000));
    QThread::msleep(300);
    m_capture.Finish();
    ASSERT_TRUE(WaitFor([&] { return m_nWakes > 0; }));
    const std::uint64_t taken = TakeAll();
    EXPECT_TRUE(m_capture.IsOver());
    // About 300 ms at 88200 bytes a second, and nothing after the finish.
    EXPECT_GT(taken, 88200u * 2 / 10);
    EXPECT_LT(taken, 88200u * 6 / 10);
    QThread::msleep(100);
    EXPECT_EQ(TakeAll(), 0u);
    EXPECT_FALSE(m_capture.GetStatus().failure);
    EXPECT_EQ(m_capture.GetStatus().lostBytes, 0u);
}

// Ending at once keeps what has arrived and no more; a capture that never started is over
// as soon as it is ended.
TEST_F(CaptureTest, EndingNowKeepsWhatHasArrivedOnly) {
    CCapture idle(m_server.Input({}), [] {});
    ASSERT_FALSE(idle.Open(m_spec));
    EXPECT_FALSE(idle.IsOver());
    idle.EndNow();
    EXPECT_TRUE(idle.IsOver());
    EXPECT_TRUE(idle.Take(1 << 20).Empty());

    ASSERT_FALSE(m_capture.Start(false, 2000));
    std::uint64_t taken = 0;
    ASSERT_TRUE(WaitFor([&] { return (taken += TakeAll()) > 0; }));
    m_capture.EndNow();
    EXPECT_EQ(m_nWakes, 1);
    taken += TakeAll();
    EXPECT_TRUE(m_capture.IsOver());
    QThread::msleep(100);
    EXPECT_EQ(TakeAll(), 0u);
    EXPECT_GT(taken, 0u);
}

} // namespace
