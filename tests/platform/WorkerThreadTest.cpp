#include "platform/CWorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace {

TEST(WorkerThread, RunsCallsInOrderOnItsOwnThreadAndRefusesPostsWhileNotRunning) {
    CWorkerThread thread;
    std::mutex lock;
    std::vector<int> seen;
    std::atomic<bool> onOwnThread{true};
    const auto call = [&](int i) {
        return [&, i] {
            onOwnThread = onOwnThread && thread.IsCurrentThread();
            std::lock_guard guard(lock);
            seen.push_back(i);
        };
    };
    EXPECT_FALSE(thread.Post(call(-1))) << "posted before the thread runs";
    ASSERT_TRUE(thread.Start());
    EXPECT_FALSE(thread.Start()); // already running
    EXPECT_FALSE(thread.IsCurrentThread());
    std::vector<int> posted;
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(thread.Post(call(i)));
        posted.push_back(i);
    }
    thread.Stop(); // runs what was posted before the stop, then ends
    EXPECT_EQ(seen, posted);
    EXPECT_TRUE(onOwnThread);
    EXPECT_FALSE(thread.Post(call(-1)));
    ASSERT_TRUE(thread.Start()); // and runs again
    ASSERT_TRUE(thread.Post(call(1000)));
    thread.Stop();
    EXPECT_EQ(seen.back(), 1000);
}

// A call that posts another while the stop waits still has it run.
TEST(WorkerThread, ACallPostedByACallBeforeTheStopRuns) {
    CWorkerThread thread;
    std::atomic<int> runs{0};
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(thread.Post([&] {
        ++runs;
        thread.Post([&] { ++runs; });
    }));
    thread.Stop();
    EXPECT_EQ(runs, 2);
}

} // namespace
