#pragma once

#include "platform/WaveTypes.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

// A worker thread with a message loop of its own. CreateThread starts it: InitInstance
// runs first on the new thread, then the loop hands every posted message, one at a time
// and in the order posted, to OnThreadMessage (the derived class's message map).
// Messages are posted by thread identifier with PostThreadMessage, from any thread;
// a message posted to a thread that has ended is refused. The thread ends when it takes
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

    // The thread's identifier, set by the thread itself before InitInstance.
    DWORD m_nThreadID = 0;

protected:
    virtual bool InitInstance() { return true; }
    // Called when no message waits; returns how long the thread may sleep before it is called
    // again, zero for as long as no message comes.
    virtual std::chrono::milliseconds OnIdle() { return std::chrono::milliseconds(0); }
    virtual void OnThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    friend bool PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);

    void Run();
    std::optional<Message> NextMessage();
    void Post(const Message& message);
    bool Dispatch(const Message& message);

    std::thread m_thread;
    std::mutex m_queueLock;
    std::condition_variable m_queueChanged;
    std::deque<Message> m_queue;
    std::mutex m_startLock;
    std::condition_variable m_started;
    bool m_bInitialised = false;
};

constexpr UINT WM_QUIT = 0x0012;

bool PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
