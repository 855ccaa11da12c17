/*
 * Checks that a worker thread handles posted messages in order on its own thread, and that posts
 * fail before it runs and after it ends. The test thread posts numbered messages through the
 * shared queue, the handler stores them under a lock, and the two lists are compared once the
 * thread has exited.
 */
#include "platform/CWinThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace {

class RecordingThread : public CWinThread {
public:
    // Ends the worker while m_lock and m_seen still exist, since members are destroyed before the
    // base class destructor runs. It may follow an explicit ExitThread.
    ~RecordingThread() override { ExitThread(); }
    std::vector<WPARAM> Seen() {
        std::lock_guard lock(m_lock);
        return m_seen;
    }
    std::atomic<bool> m_bOnOwnThread{true};

protected:
    void OnThreadMessage(UINT message, WPARAM wParam, LPARAM) override {
        if (message != 0x400) {
            return;
        }
        // A single message handled on another thread leaves this false for good.
        m_bOnOwnThread = m_bOnOwnThread && IsCurrentThread();
        std::lock_guard lock(m_lock);
        m_seen.push_back(wParam);
    }

private:
    std::mutex m_lock;
    std::vector<WPARAM> m_seen;
};

TEST(WorkerThread, HandlesMessagesInOrderOnItsOwnThreadAndRefusesPostsOnceEnded) {
    // Declared outside the block so that the queue outlives the thread object.
    std::shared_ptr<CThreadQueue> queue;
    {
        RecordingThread thread;
        queue = thread.Queue();
        EXPECT_FALSE(PostThreadMessage(queue, 0x400, 0, 0)) << "posted before the thread runs";
        ASSERT_TRUE(thread.CreateThread());
        EXPECT_FALSE(thread.IsCurrentThread());
        EXPECT_EQ(ThreadOfCallback(thread.Callback()), queue);
        std::vector<WPARAM> posted;
        for (WPARAM i = 0; i < 1000; ++i) {
            ASSERT_TRUE(PostThreadMessage(queue, 0x400, i, 0));
            posted.push_back(i);
        }
        thread.ExitThread(); // handles what was posted before the quit, then ends
        EXPECT_EQ(thread.Seen(), posted);
        EXPECT_TRUE(thread.m_bOnOwnThread);
        EXPECT_FALSE(PostThreadMessage(queue, 0x400, 0, 0));
    }
    // A device that outlives the thread's object still holds the queue, and is refused.
    EXPECT_FALSE(PostThreadMessage(queue, 0x400, 0, 0));
    EXPECT_FALSE(PostThreadMessage(nullptr, 0x400, 0, 0));
    EXPECT_EQ(ThreadOfCallback(0), nullptr);
}

TEST(WorkerThread, TwoThreadsHaveTheirOwnQueues) {
    RecordingThread first;
    RecordingThread second;
    ASSERT_TRUE(first.CreateThread());
    ASSERT_TRUE(second.CreateThread());
    EXPECT_NE(first.Queue(), second.Queue());
    EXPECT_FALSE(first.CreateThread()); // already running
}

} // namespace
