#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// A worker thread that runs the calls posted to it, one at a time and in the order posted.
// A call posted while it does not run is refused. Stop runs what was posted before it, then
// ends and joins the thread; the owner calls it in its destructor, before anything the calls
// use goes. No virtual function: nothing on the thread can reach a half-destroyed object.
class CWorkerThread {
public:
    CWorkerThread() = default;
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;
    ~CWorkerThread();

    // Starts the thread; false when it runs already, so owners may call it on every use.
    bool Start();
    void Stop();
    // Any thread; false when the thread does not run.
    bool Post(std::function<void()> call);
    bool IsCurrentThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

private:
    void Run();

    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_posted;
    std::deque<std::function<void()>> m_calls;
    bool m_bOpen = false;     // takes posts
    bool m_bStopping = false; // ends once the calls before are done
};
