#pragma once

#include "platform/CPulseConnection.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// The process's one connection to the sound server, which the input stream and every output
// device share. It connects at the first use, and anew for the next user once it broke or
// once the environment names another server (PULSE_SERVER) or another default source
// (PULSE_SOURCE, which a connection takes when it is made). A connection that is replaced
// stays with the users that still hold it and closes when the last of them lets it go, so
// it never goes from under a stream.
class CSoundServer {
public:
    static CSoundServer& Shared();

    // Gives user the current connection, connecting first when needed. onLost runs, on the
    // loop thread with its lock held, when that connection breaks. Not on a loop thread.
    MMRESULT Attach(const void* user, std::function<void()> onLost,
                    std::shared_ptr<CPulseConnection>* connection);
    // user lets connection go, with no stream of its own on it any more; connection becomes
    // null. Not on a loop thread, nor with a loop lock held.
    void Detach(const void* user, std::shared_ptr<CPulseConnection>& connection);
    // From here on onConnected runs each time a new connection is made for another user
    // (after the server came back, or the environment named another), on the thread that made
    // it with this object's lock held: it only passes the word on. Until UnwatchConnections.
    void WatchConnections(const void* watcher, std::function<void()> onConnected);
    void UnwatchConnections(const void* watcher);
    // Whether connection is the one Attach would give now: not broken, nor replaced, nor made
    // for a server or source the environment no longer names.
    bool IsCurrent(const std::shared_ptr<CPulseConnection>& connection);

private:
    CSoundServer() = default;
    // A new current connection for user; the watchers but user are told (m_mutex held).
    MMRESULT Connect(const void* user);
    // The current connection serves new users (m_mutex held).
    bool IsUsable() const;

    std::mutex m_mutex;
    std::shared_ptr<CPulseConnection> m_pCurrent;
    std::string m_strEndpoint; // PULSE_SERVER and PULSE_SOURCE when it was made
    std::vector<std::pair<const void*, std::function<void()>>> m_watchers;
};
