#pragma once

#include "platform/CWinThread.h"
#include "platform/WaveTypes.h"

#include <map>
#include <mutex>
#include <vector>

// The callback thread of a sound device under test: it collects the buffers the device hands
// back with doneMessage (MM_WIM_DATA, MM_WOM_DONE), without queueing them again, and counts
// every other message. m_pLast, when set, is looked at as the first buffer comes back.
class ReturnedBuffers : public CWinThread {
public:
    explicit ReturnedBuffers(UINT doneMessage) : m_doneMessage(doneMessage) {}
    ~ReturnedBuffers() override { ExitThread(); }

    std::vector<WAVEHDR*> Returned() {
        std::lock_guard lock(m_lock);
        return m_returned;
    }
    int Count(UINT message) {
        std::lock_guard lock(m_lock);
        return m_counts[message];
    }

    // Whether m_pLast was still queued when the first buffer came back.
    bool m_bLastQueuedAtFirstReturn = false;
    WAVEHDR* m_pLast = nullptr;

protected:
    void OnThreadMessage(UINT message, WPARAM, LPARAM lParam) override {
        std::lock_guard lock(m_lock);
        if (message != m_doneMessage) {
            ++m_counts[message];
            return;
        }
        if (m_returned.empty() && m_pLast) {
            m_bLastQueuedAtFirstReturn = m_pLast->dwFlags & WHDR_INQUEUE;
        }
        m_returned.push_back(reinterpret_cast<WAVEHDR*>(lParam));
    }

private:
    const UINT m_doneMessage;
    std::mutex m_lock;
    std::vector<WAVEHDR*> m_returned;
    std::map<UINT, int> m_counts;
};
