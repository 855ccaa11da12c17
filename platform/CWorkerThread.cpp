/*
 * Runs posted calls on one thread: Post queues them, Run takes them from the front, and Stop asks
 * Run to end and joins it. m_lock guards the queue and both flags. Stop must not be called from a
 * posted call, as a thread cannot join itself.
 */
#include "platform/CWorkerThread.h"

CWorkerThread::~CWorkerThread() {
    Stop();
}

bool CWorkerThread::Start() {
    if (m_thread.joinable()) {
        return false;
    }
    {
        std::lock_guard lock(m_lock);
        m_bOpen = true;
        m_bStopping = false;
    }
    m_thread = std::thread(&CWorkerThread::Run, this);
    return true;
}

void CWorkerThread::Stop() {
    if (!m_thread.joinable()) {
        return;
    }
    {
        std::lock_guard lock(m_lock);
        m_bStopping = true;
    }
    m_posted.notify_one();
    m_thread.join();
}

bool CWorkerThread::Post(std::function<void()> call) {
    {
        std::lock_guard lock(m_lock);
        if (!m_bOpen) {
            return false;
        }
        m_calls.push_back(std::move(call));
    }
    m_posted.notify_one();
    return true;
}

// A call may post more; the thread takes posts until the last call before the stop is done.
void CWorkerThread::Run() {
    std::unique_lock lock(m_lock);
    for (;;) {
        m_posted.wait(lock, [this] { return !m_calls.empty() || m_bStopping; });
        // An empty queue here means a stop was asked for. Closing under the same lock leaves no
        // gap in which a post is accepted but never run.
        if (m_calls.empty()) {
            m_bOpen = false;
            return;
        }
        std::function<void()> call = std::move(m_calls.front());
        m_calls.pop_front();
        lock.unlock();
        call();
        lock.lock();
    }
}
