#include "platform/CWinThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace {

class RecordingThread : public CWinThread {
public:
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
        m_bOnOwnThread = m_bOnOwnThread && IsCurrentThread();
        std::lock_guard lock(m_lock);
        m_seen.push_back(wParam);
    }

private:
    std::mutex m_lock;
    std::vector<WPARAM> m_seen;
};

TEST(WorkerThread, HandlesMessagesInOrderOnItsOwnThreadAndRefusesPostsOnceEnded) {
    RecordingThread thread;
    ASSERT_TRUE(thread.CreateThread());
    ASSERT_NE(thread.m_nThreadID, 0u);
    EXPECT_FALSE(thread.IsCurrentThread());
    std::vector<WPARAM> posted;
    for (WPARAM i = 0; i < 1000; ++i) {
        ASSERT_TRUE(PostThreadMessage(thread.m_nThreadID, 0x400, i, 0));
        posted.push_back(i);
    }
    const DWORD id = thread.m_nThreadID;
    thread.ExitThread(); // handles what was posted before the quit, then ends
    EXPECT_EQ(thread.Seen(), posted);
    EXPECT_TRUE(thread.m_bOnOwnThread);
    EXPECT_FALSE(PostThreadMessage(id, 0x400, 0, 0));
    EXPECT_FALSE(PostThreadMessage(0, 0x400, 0, 0));
}

TEST(WorkerThread, TwoThreadsHaveTheirOwnIdentifiers) {
    RecordingThread first;
    RecordingThread second;
    ASSERT_TRUE(first.CreateThread());
    ASSERT_TRUE(second.CreateThread());
    EXPECT_NE(first.m_nThreadID, second.m_nThreadID);
    EXPECT_FALSE(first.CreateThread()); // already running
}

} // namespace
