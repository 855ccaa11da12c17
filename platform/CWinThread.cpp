/*
 * Runs a worker thread around a queue of messages. CreateThread starts Run, which opens the queue,
 * calls InitInstance and then alternates NextMessage and Dispatch until a quit message or a failed
 * InitInstance ends it. Post and Push append under the queue's lock and NextMessage takes from the
 * front, so everything posted before the quit is still dispatched.
 */
#include "platform/CWinThread.h"

bool CThreadQueue::Post(const Message& message) {
    {
        std::lock_guard lock(m_lock);
        if (!m_bOpen) {
            return false;
        }
        m_messages.push_back(message);
    }
    m_changed.notify_one();
    return true;
}

void CThreadQueue::Push(const Message& message) {
    {
        // Unlike Post, this ignores m_bOpen, so the quit message goes in even when the thread has
        // closed its queue already.
        std::lock_guard lock(m_lock);
        m_messages.push_back(message);
    }
    m_changed.notify_one();
}

void CThreadQueue::SetOpen(bool open) {
    std::lock_guard lock(m_lock);
    m_bOpen = open;
}

CWinThread::~CWinThread() {
    // Does nothing when the derived class's destructor has joined the thread already.
    ExitThread();
}

bool CWinThread::CreateThread() {
    if (m_thread.joinable()) {
        return false;
    }
    m_thread = std::thread(&CWinThread::Run, this);
    // Callers may post to the thread, and rely on what InitInstance set, once this returns.
    std::unique_lock lock(m_startLock);
    // The predicate covers a thread that finished InitInstance before this wait began; its
    // notification alone would be missed.
    m_started.wait(lock, [this] { return m_bInitialised; });
    return true;
}

void CWinThread::ExitThread() {
    if (!m_thread.joinable()) {
        return;
    }
    m_pQueue->Push({WM_QUIT, 0, 0});
    m_thread.join();
}

bool CWinThread::IsCurrentThread() const {
    return m_thread.get_id() == std::this_thread::get_id();
}

void CWinThread::OnThreadMessage(UINT, WPARAM, LPARAM) {}

void CWinThread::Run() {
    // Opened before InitInstance, so posts made while it runs are kept for the loop.
    m_pQueue->SetOpen(true);
    bool running = InitInstance();
    {
        std::lock_guard lock(m_startLock);
        m_bInitialised = true;
    }
    m_started.notify_all();
    while (running) {
        const std::optional<CThreadQueue::Message> message = NextMessage();
        if (message) {
            running = Dispatch(*message);
        }
    }
    m_pQueue->SetOpen(false);
}

// The next message, waiting for it; when none waits, OnIdle runs first and may ask to run again
// after a while, when there is no message yet either.
std::optional<CThreadQueue::Message> CWinThread::NextMessage() {
    CThreadQueue& queue = *m_pQueue;
    std::unique_lock lock(queue.m_lock);
    if (queue.m_messages.empty()) {
        // OnIdle runs unlocked, so it may itself post to this queue, whose mutex cannot be locked
        // twice.
        lock.unlock();
        const std::chrono::milliseconds again = OnIdle();
        lock.lock();
        const auto waiting = [&queue] { return !queue.m_messages.empty(); };
        if (again.count() > 0) {
            // The predicate is tested before sleeping, so a message that came during OnIdle is
            // taken at once. With 20 ms from OnIdle and no message in that time, the empty result
            // sends Run round again, and OnIdle is called anew.
            if (!queue.m_changed.wait_for(lock, again, waiting)) {
                return std::nullopt;
            }
        } else {
            queue.m_changed.wait(lock, waiting);
        }
    }
    const CThreadQueue::Message message = queue.m_messages.front();
    queue.m_messages.pop_front();
    return message;
}

bool CWinThread::Dispatch(const CThreadQueue::Message& message) {
    if (message.message == WM_QUIT) {
        return false;
    }
    OnThreadMessage(message.message, message.wParam, message.lParam);
    return true;
}

std::shared_ptr<CThreadQueue> ThreadOfCallback(DWORD_PTR callback) {
    // The value must come from Callback() of a thread object that still exists; afterwards the
    // shared pointer alone suffices.
    return callback ? reinterpret_cast<CWinThread*>(callback)->Queue() : nullptr;
}

bool PostThreadMessage(const std::shared_ptr<CThreadQueue>& queue, UINT message, WPARAM wParam,
                       LPARAM lParam) {
    return queue && queue->Post({message, wParam, lParam});
}
