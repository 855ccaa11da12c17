#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

// SIGINT, SIGTERM and SIGHUP (the terminal that started the program closing) run a callback
// on the thread that made this object, from its event loop, so that a running take ends
// with a complete file instead of the process dying mid-write. The handler only writes a
// byte to a pipe, which is all a handler may safely do; a socket notifier reads it. Once
// installed the handlers stay: a signal that comes when no such object lives is ignored.
// One object at a time.
class CStopSignals {
public:
    // Without the handlers (no pipe could be made) the signals keep their default action and
    // onStop never runs.
    explicit CStopSignals(std::function<void()> onStop);
    ~CStopSignals();
    CStopSignals(const CStopSignals&) = delete;
    CStopSignals& operator=(const CStopSignals&) = delete;

private:
    std::unique_ptr<QSocketNotifier> m_pNotifier;
};
