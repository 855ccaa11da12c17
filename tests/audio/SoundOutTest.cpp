#include "AudioTestSupport.h"

#include "audio/CSoundOut.h"

#include <atomic>
#include <map>
#include <mutex>

namespace {

// A playback thread whose state the tests can read.
class SoundOut : public CSoundOut {
public:
    using CSoundOut::CSoundOut;
    int QueuedBuffers() const { return m_nQueuedBuffers; }
    bool IsPlaying() const { return m_bPlaying; }
    bool IsDeviceOpen() const { return m_pDevice.load() != nullptr; }
    CPlaybackStream* Device() const { return m_pDevice.load(); }
    bool IsStartKept() const { return m_bStartPending; }
    bool IsIdle() const {
        return !IsPlaying() && !IsDeviceOpen() && QueuedBuffers() == 0 && !IsStartKept();
    }
};

struct Fill {
    const char* block;
    DWORD asked; // the buffer's length when the callback was called
    DWORD given;
};

// Gives the planned numbers of bytes, one fill after another, then nothing.
class PlannedSource {
public:
    explicit PlannedSource(std::vector<DWORD> plan) : m_plan(std::move(plan)) {}

    static void Callback(CBuffer* buffer, void* owner) {
        static_cast<PlannedSource*>(owner)->Fill(*buffer);
    }
    std::vector<::Fill> Fills() {
        std::lock_guard lock(m_lock);
        return m_fills;
    }
    int Count() { return int(Fills().size()); }

private:
    void Fill(CBuffer& buffer) {
        std::lock_guard lock(m_lock);
        const size_t index = m_fills.size();
        const DWORD given = std::min(buffer.m_dwLength, index < m_plan.size() ? m_plan[index] : 0);
        std::memset(buffer.m_pData, 0, given);
        m_fills.push_back({buffer.m_pData, buffer.m_dwLength, given});
        buffer.m_dwLength = given;
    }

    std::mutex m_lock;
    std::vector<DWORD> m_plan;
    std::vector<::Fill> m_fills;
};

std::vector<DWORD> FullBuffers(int count) {
    return std::vector<DWORD>(size_t(count), 2000);
}

class SoundOutTest : public ::testing::Test {
protected:
    void SetUp() override { RequirePrivateServer(); }

    CSoundServer m_server;

    bool Start(SoundOut& soundOut, PlannedSource& source) {
        soundOut.m_pCallback = &PlannedSource::Callback;
        soundOut.m_pOwner = &source;
        return soundOut.Start(nullptr);
    }
    static bool WaitForIdle(const SoundOut& soundOut) {
        return WaitFor([&] { return soundOut.IsIdle(); });
    }
};

// Every refill asks for what the same block gave last time; the plan ends at its first 0.
void ExpectRefillsAskForThePreviousLength(const std::vector<Fill>& fills) {
    std::map<const char*, DWORD> lastGiven;
    for (const Fill& fill : fills) {
        const auto last = lastGiven.find(fill.block);
        EXPECT_EQ(fill.asked, last == lastGiven.end() ? 2000u : last->second);
        lastGiven[fill.block] = fill.given;
    }
}

struct PlanCase {
    const char* name;
    std::vector<DWORD> plan;
    bool plays;    // Start's result
    int callbacks; // in all, once the playback has ended
    int inStart;   // of them, made by Start
};

class SoundOutPlans : public SoundOutTest, public ::testing::WithParamInterface<PlanCase> {};

TEST_P(SoundOutPlans, CallbacksEndAtTheFirstEmptyFillAndEverythingIsReleased) {
    const PlanCase& c = GetParam();
    PlannedSource source(c.plan);
    SoundOut soundOut(m_server);
    EXPECT_EQ(Start(soundOut, source), c.plays);
    EXPECT_EQ(source.Count(), c.inStart);
    ASSERT_TRUE(WaitForIdle(soundOut));
    EXPECT_EQ(source.Count(), c.callbacks);
    ExpectRefillsAskForThePreviousLength(source.Fills());
    for (const Fill& fill : source.Fills()) {
        EXPECT_NE(fill.block, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, SoundOutPlans,
    ::testing::Values(PlanCase{"ThreeFullBuffers", FullBuffers(3), true, 4, 3},
                      PlanCase{"TwelveFullBuffers", FullBuffers(12), true, 13, 3},
                      // The block that gave 700 bytes is asked for 700 from then on.
                      PlanCase{"AShortRefillStaysShort",
                               {2000, 2000, 2000, 700, 2000, 2000, 2000, 2000, 2000},
                               true,
                               10,
                               3},
                      PlanCase{"OneBufferOfSound", {2000}, true, 2, 2},
                      PlanCase{"LessThanABuffer", {900}, true, 2, 2},
                      PlanCase{"TwoBuffersAndAHalf", {2000, 2000, 1000}, true, 4, 3},
                      PlanCase{"NoSoundAtAll", {}, false, 1, 1}),
    [](const ::testing::TestParamInfo<PlanCase>& info) { return std::string(info.param.name); });

TEST_F(SoundOutTest, StartIsRefusedWhilePlayingAndWithoutCallbackOrOwner) {
    PlannedSource source(FullBuffers(200));
    SoundOut soundOut(m_server);
    EXPECT_FALSE(soundOut.Start(nullptr)); // neither set
    soundOut.m_pCallback = &PlannedSource::Callback;
    EXPECT_FALSE(soundOut.Start(nullptr)); // no owner
    soundOut.m_pCallback = nullptr;
    soundOut.m_pOwner = &source;
    EXPECT_FALSE(soundOut.Start(nullptr)); // no callback
    EXPECT_EQ(source.Count(), 0);

    ASSERT_TRUE(Start(soundOut, source));
    CPlaybackStream* const device = soundOut.Device();
    const int before = source.Count();
    EXPECT_FALSE(soundOut.Start(nullptr));
    EXPECT_LE(source.Count(), before + 1); // at most a refill of the running playback
    EXPECT_TRUE(soundOut.IsPlaying());
    EXPECT_EQ(soundOut.Device(), device) << "Start opened a stream";
    soundOut.Stop();
    EXPECT_TRUE(WaitForIdle(soundOut));
}

TEST_F(SoundOutTest, StopWhileIdleDoesNothingAndStopEndsAPlaybackAtOnce) {
    PlannedSource source(FullBuffers(1000));
    SoundOut soundOut(m_server);
    soundOut.Stop();
    EXPECT_TRUE(soundOut.IsIdle());
    ASSERT_TRUE(Start(soundOut, source));
    ASSERT_TRUE(WaitFor([&] { return source.Count() >= 10; }));
    soundOut.Stop();
    const int afterStop = source.Count();
    EXPECT_FALSE(soundOut.IsPlaying());
    ASSERT_TRUE(WaitForIdle(soundOut));
    EXPECT_EQ(source.Count(), afterStop); // no fill once Stop has returned
    soundOut.Stop();
    EXPECT_TRUE(soundOut.IsIdle());
}

// The buffers of the first playback are still on their way back when the second starts:
// Start does not wait for them, and the second still runs its full course on a device of its
// own, to its end, which its owner is told of; the stopped one is never told of. A start kept
// so is dropped by a Stop, and one that then cannot play says so.
TEST_F(SoundOutTest, StartRightAfterStopIsKeptUntilTheEarlierBuffersAreBack) {
    static std::atomic<int> ends;
    ends = 0;
    SoundOut soundOut(m_server);
    soundOut.m_pEnded = [](void*) { ++ends; };
    PlannedSource endless(FullBuffers(100000));
    for (int run = 0; run < 3; ++run) {
        const int before = endless.Count();
        ASSERT_TRUE(Start(soundOut, endless));
        ASSERT_TRUE(WaitFor([&] { return endless.Count() >= before + 5; }));
        soundOut.Stop();
        PlannedSource next(FullBuffers(6));
        ASSERT_TRUE(Start(soundOut, next));
        EXPECT_FALSE(Start(soundOut, next)) << "a second start while one plays or is kept";
        ASSERT_TRUE(WaitForIdle(soundOut));
        EXPECT_EQ(next.Count(), 7);
        EXPECT_EQ(ends, run + 1);
    }
    ASSERT_TRUE(Start(soundOut, endless));
    soundOut.Stop();
    PlannedSource silent({});
    const bool kept = Start(soundOut, silent);
    ASSERT_TRUE(WaitForIdle(soundOut));
    EXPECT_EQ(silent.Count(), 1);
    EXPECT_EQ(ends, kept ? 4 : 3);
}

TEST_F(SoundOutTest, DestroyingAPlayingThreadReleasesEverything) {
    PlannedSource source(FullBuffers(1000));
    {
        SoundOut soundOut(m_server);
        ASSERT_TRUE(Start(soundOut, source));
        ASSERT_TRUE(WaitFor([&] { return source.Count() >= 5; }));
    } // the leak checker sees every block and header released
    const int count = source.Count();
    QThread::msleep(100);
    EXPECT_EQ(source.Count(), count);
}

// No sound server: the start is refused before any fill, and the thread is ready for the next.
TEST_F(SoundOutTest, WithoutAServerNothingIsFilledAndTheNextStartPlays) {
    SoundOut soundOut(m_server);
    PlannedSource source(FullBuffers(5));
    {
        SoundServerEnvironment environment;
        qputenv("PULSE_SERVER", QByteArray("unix:" SONIMER_BINARY_DIR "/no-such-server/native"));
        EXPECT_FALSE(Start(soundOut, source));
        EXPECT_EQ(source.Count(), 0);
        EXPECT_TRUE(soundOut.IsIdle());
    }
    ASSERT_TRUE(Start(soundOut, source));
    ASSERT_TRUE(WaitForIdle(soundOut));
    EXPECT_EQ(source.Count(), 6);
}

// The server going away during playback: the buffers come back, the playback ends by
// itself, and the thread plays again once a server is back.
TEST_F(SoundOutTest, TheServerGoingAwayEndsThePlaybackAndTheNextOneWorks) {
    SoundServerEnvironment environment;
    OwnSoundServer server(QStringLiteral(SONIMER_BINARY_DIR "/playback-server-loss"));
    ASSERT_TRUE(server.Start());
    SoundOut soundOut(m_server);
    static std::atomic<int> ended;
    ended = 0;
    soundOut.m_pEnded = [](void*) { ++ended; };
    PlannedSource endless(FullBuffers(100000));
    ASSERT_TRUE(Start(soundOut, endless));
    ASSERT_TRUE(WaitFor([&] { return endless.Count() >= 10; }));
    server.Stop();
    ASSERT_TRUE(WaitForIdle(soundOut));
    EXPECT_EQ(ended, 1); // the owner learns that it ended
    ASSERT_TRUE(server.Start());
    PlannedSource next(FullBuffers(5));
    ASSERT_TRUE(Start(soundOut, next));
    ASSERT_TRUE(WaitForIdle(soundOut));
    EXPECT_EQ(next.Count(), 6);
}

} // namespace
