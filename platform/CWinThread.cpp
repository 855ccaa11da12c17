#include "platform/CWinThread.h"

#include <atomic>
#include <unordered_map>

namespace {

// Every running CWinThread by identifier. Posting looks the thread up under this lock and
// queues the message before releasing it, so a thread cannot end halfway through a post.
std::mutex g_threadsLock;
std::unordered_map<DWORD, CWinThread*> g_threads;
std::atomic<DWORD> g_nextThreadId{1};

} // namespace

CWinThread::~CWinThread() {
    ExitThread();
}

bool CWinThread::CreateThread() {
    if (m_thread.joinable()) {
        return false;
    }
    m_thread = std::thread(&CWinThread::Run, this);
    // Callers may post to the thread, and rely on what InitInstance set, once this returns.
    std::unique_lock lock(m_startLock);
    m_started.wait(lock, [this] { return m_bInitialised; });
    return true;
}

void CWinThread::ExitThread() {
    if (!m_thread.joinable()) {
        return;
    }
    Post({WM_QUIT, 0, 0});
    m_thread.join();
}

bool CWinThread::IsCurrentThread() const {
    return m_thread.get_id() == std::this_thread::get_id();
}

void CWinThread::OnThreadMessage(UINT, WPARAM, LPARAM) {}

void CWinThread::Run() {
    {
        std::lock_guard threads(g_threadsLock);
        m_nThreadID = g_nextThreadId++;
        g_threads[m_nThreadID] = this;
    }
    bool running = InitInstance();
    {
        std::lock_guard lock(m_startLock);
        m_bInitialised = true;
    }
    m_started.notify_all();
    while (running) {
        const std::optional<Message> message = NextMessage();
        if (message) {
            running = Dispatch(*message);
        }
    }
    std::lock_guard threads(g_threadsLock);
    g_threads.erase(m_nThreadID);
}

// The next message, waiting for it; when none waits, OnIdle runs first and may ask to run again
// after a while, when there is no message yet either.
std::optional<CWinThread::Message> CWinThread::NextMessage() {
    std::unique_lock lock(m_queueLock);
    if (m_queue.empty()) {
        lock.unlock();
        const std::chrono::milliseconds again = OnIdle();
        lock.lock();
        const auto waiting = [this] { return !m_queue.empty(); };
        if (again.count() > 0) {
            if (!m_queueChanged.wait_for(lock, again, waiting)) {
                return std::nullopt;
            }
        } else {
            m_queueChanged.wait(lock, waiting);
        }
    }
    const Message message = m_queue.front();
    m_queue.pop_front();
    return message;
}

bool CWinThread::Dispatch(const Message& message) {
    if (message.message == WM_QUIT) {
        return false;
    }
    OnThreadMessage(message.message, message.wParam, message.lParam);
    return true;
}

void CWinThread::Post(const Message& message) {
    {
        std::lock_guard lock(m_queueLock);
        m_queue.push_back(message);
    }
    m_queueChanged.notify_one();
}

bool PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    std::lock_guard threads(g_threadsLock);
    const auto found = g_threads.find(threadId);
    if (found == g_threads.end()) {
        return false;
    }
    found->second->Post({message, wParam, lParam});
    return true;
}
