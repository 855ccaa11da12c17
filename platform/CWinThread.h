#pragma once

#include "platform/WaveTypes.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// The messages waiting for one worker thread. Whoever posts to the thread holds its queue by
// shared pointer (a device takes it from the thread its open was given), so a post that comes
// after the thread has ended, or after the thread's object has gone, is refused rather than
// lost in freed memory.
class CThreadQueue {
public:
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    // Queues the message; false when the thread does not run.
    bool Post(const Message& message);

private:
    friend class CWinThread;

    void Push(const Message& message);
    void SetOpen(bool open);

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Message> m_messages;
    bool m_bOpen = false; // the thread runs and takes posts
};

// A worker thread with a message loop of its own. CreateThread starts it: InitInstance
// runs first on the new thread, then the loop hands every posted message, one at a time
// and in the order posted, to OnThreadMessage (the derived class's message map).
// Messages are posted to its queue with PostThreadMessage, from any thread; a message posted
// before the thread runs or after it has ended is refused. The thread ends when it takes
// a quit message; the owner posts it and joins the thread with ExitThread, which the
// derived class calls in its destructor so that no message reaches a half-destroyed object.
class CWinThread {
public:
    CWinThread() = default;
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;
    virtual ~CWinThread();

    // Starts the thread; false when it runs already, so owners may call it on every use.
    bool CreateThread();
    // Posts the quit message and waits for the thread to end. Harmless when not running.
    void ExitThread();
    bool IsCurrentThread() const;

    // Where messages for this thread go; it lasts as long as anyone holds it.
    const std::shared_ptr<CThreadQueue>& Queue() const { return m_pQueue; }
    // What a device's open takes as its callback to hand its buffers back to this thread
    // (ThreadOfCallback turns it back).
    DWORD_PTR Callback() { return DWORD_PTR(this); }

protected:
    virtual bool InitInstance() { return true; }
    // Called when no message waits; returns how long the thread may sleep before it is called
    // again, zero for as long as no message comes.
    virtual std::chrono::milliseconds OnIdle() { return std::chrono::milliseconds(0); }
    virtual void OnThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    void Run();
    std::optional<CThreadQueue::Message> NextMessage();
    bool Dispatch(const CThreadQueue::Message& message);

    std::thread m_thread;
    const std::shared_ptr<CThreadQueue> m_pQueue = std::make_shared<CThreadQueue>();
    std::mutex m_startLock;
    std::condition_variable m_started;
    bool m_bInitialised = false;
};

constexpr UINT WM_QUIT = 0x0012;

// The queue of the thread whose Callback a device's open was given, or null for 0.
std::shared_ptr<CThreadQueue> ThreadOfCallback(DWORD_PTR callback);
// Posts to the thread of queue; false for null or when the thread does not run.
bool PostThreadMessage(const std::shared_ptr<CThreadQueue>& queue, UINT message, WPARAM wParam,
                       LPARAM lParam);
