#pragma once

#include "platform/CPulseConnection.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class CInputStream;

// The sound server as one session sees it: its connection, which the input streams and every
// playback share, and its record streams, one for each source asked for by name. The
// application (or the session) holds one and hands it down; nothing of it is process-wide.
// It connects at the first use, and anew for the next user once it broke or once the
// environment names another server (PULSE_SERVER) or another default source (PULSE_SOURCE,
// which a connection takes when it is made). A connection that is replaced stays with the
// users that still hold it and closes when the last of them lets it go, so it never goes from
// under a stream. It must outlive everything made with it.
class CSoundServer {
public:
    CSoundServer();
    ~CSoundServer();
    CSoundServer(const CSoundServer&) = delete;
    CSoundServer& operator=(const CSoundServer&) = delete;

    // Gives user the current connection, connecting first when needed. onLost runs, on the
    // loop thread with its lock held, when that connection breaks. Not on a loop thread.
    SoundFailure Attach(const void* user, std::function<void()> onLost,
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

    // The record stream on the source of that name; an empty name is the default source
    // (PULSE_SOURCE, else the server's). It lasts as long as this object.
    CInputStream& Input(const std::string& source);

    // With preRoll above 0: opens the stream of source now, in spec, and keeps it open, so
    // every take from it that does not follow on from another starts preRoll before its start;
    // a stream kept open before on another source is let go. With 0: none is kept open. One
    // thread only (the window's).
    SoundFailure KeepInputOpen(const std::string& source, const pa_sample_spec& spec,
                               std::uint32_t fragmentBytes, std::chrono::milliseconds preRoll);
    // While a stream is kept open: the largest sample magnitude (0 to 32768) of the sound that
    // has come since position, whether or not a take records it, and position moved past it
    // (start from 0); -1 when none has come since, or none is kept open.
    int KeptInputPeakSince(std::uint64_t& position);

private:
    // A new current connection for user; the watchers but user are told (m_mutex held).
    SoundFailure Connect(const void* user);
    // The current connection serves new users (m_mutex held).
    bool IsUsable() const;

    std::mutex m_mutex;
    std::shared_ptr<CPulseConnection> m_pCurrent;
    std::string m_strEndpoint; // PULSE_SERVER and PULSE_SOURCE when it was made
    // Declared after the connection, so the streams go first.
    std::mutex m_inputsLock;
    std::map<std::string, std::unique_ptr<CInputStream>> m_inputs;
    CInputStream* m_pKeptOpen = nullptr; // the stream KeepInputOpen keeps open
    std::vector<std::pair<const void*, std::function<void()>>> m_watchers;
};
