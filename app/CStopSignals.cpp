/*
 * Turns stop signals into a callback on the event loop. The handler writes to a pipe shared by the
 * whole process, and the notifier made by the constructor sees the byte, empties the pipe and runs
 * the callback.
 */
#include "app/CStopSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_stopPipe[2] = {-1, -1};

void OnStopSignal(int) {
    // write may change errno, and the interrupted code may be about to read it.
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(g_stopPipe[1], &byte, 1);
    errno = savedErrno;
}

bool InstallStopSignals() {
    // A later object reuses the pipe. Non-blocking ends let the drain loop stop once the pipe is
    // empty and keep a full pipe from blocking the handler.
    if (g_stopPipe[0] == -1 && pipe2(g_stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return false;
    }
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return sigaction(SIGINT, &action, nullptr) == 0 && sigaction(SIGTERM, &action, nullptr) == 0 &&
           sigaction(SIGHUP, &action, nullptr) == 0;
}

void DrainStopPipe() {
    char bytes[16];
    while (read(g_stopPipe[0], bytes, sizeof bytes) > 0) {
    }
}

} // namespace

CStopSignals::CStopSignals(std::function<void()> onStop) {
    if (!InstallStopSignals()) {
        return;
    }
    m_pNotifier = std::make_unique<QSocketNotifier>(g_stopPipe[0], QSocketNotifier::Read);
    QObject::connect(m_pNotifier.get(), &QSocketNotifier::activated, m_pNotifier.get(),
                     [onStop = std::move(onStop)] {
                         // Emptied first: the notifier fires as long as bytes remain, and a signal
                         // that comes during onStop still leaves a new one.
                         DrainStopPipe();
                         onStop();
                     });
}

CStopSignals::~CStopSignals() = default;
