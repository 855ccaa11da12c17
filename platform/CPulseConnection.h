#pragma once

#include "platform/RiffTypes.h"
#include "platform/SoundFailure.h"

#include <pulse/pulseaudio.h>

#include <atomic>
#include <functional>
#include <vector>

// One client connection to the sound server: a threaded main loop and a context, ready
// when Connect returns 0. The process shares one (CSoundServer): the input stream and the
// output devices are its users and build their streams on it. Callbacks run on the loop's
// thread with the lock held; Lock takes the lock only when the caller is not already on that
// thread.
class CPulseConnection {
public:
    CPulseConnection() = default;
    CPulseConnection(const CPulseConnection&) = delete;
    CPulseConnection& operator=(const CPulseConnection&) = delete;
    ~CPulseConnection();

    // Connects to the server of PULSE_SERVER (or the session's); never spawns one.
    SoundFailure Connect(const char* clientName);
    // From here on onLost runs, on the loop thread with the lock held, when the connection
    // breaks; until RemoveUser. When it has broken already, onLost runs at once, on the
    // caller's thread with the lock held. Not on the loop thread.
    void AddUser(const void* user, std::function<void()> onLost);
    void RemoveUser(const void* user);
    // From here on onChange runs, on the loop thread with the lock held, when a source comes
    // or goes or the server's default changes; until Unwatch. Not on the loop thread.
    void Watch(const void* user, std::function<void()> onChange);
    void Unwatch(const void* user);
    // The connection broke after Connect: no stream can be made on it any more.
    bool IsBroken() const { return m_bBroken; }

    void Lock();
    void Unlock();
    // Waits (lock held) until the loop signals; the callbacks below signal on every change.
    void Wait() { pa_threaded_mainloop_wait(m_pLoop); }
    void Signal() { pa_threaded_mainloop_signal(m_pLoop, 0); }
    // Waits (lock held) for a stream to be ready; a failed or ended stream gives its failure.
    SoundFailure WaitStreamReady(pa_stream* stream);
    // code, with the server's words for the context's last error (lock held).
    SoundFailure Fail(SoundError code);
    pa_context* Context() const { return m_pContext; }
    pa_threaded_mainloop* Loop() const { return m_pLoop; }

private:
    struct User {
        const void* user;
        std::function<void()> tell; // what the user is told
    };

    static void OnContextState(pa_context* context, void* self);
    static void OnSubscription(pa_context* context, pa_subscription_event_type_t event,
                               std::uint32_t index, void* self);
    static SoundError CodeFor(int paError);
    SoundFailure LastError() { return Fail(CodeFor(pa_context_errno(m_pContext))); }
    void Disconnect();

    pa_threaded_mainloop* m_pLoop = nullptr;
    pa_context* m_pContext = nullptr;
    bool m_bConnected = false;
    std::atomic<bool> m_bBroken{false};
    std::vector<User> m_users;    // loop lock
    std::vector<User> m_watchers; // loop lock
    bool m_bSubscribed = false;   // loop lock
};

// Fills a sample spec for a PCM format; false when the server cannot take it.
bool SampleSpecFor(const WAVEFORMATEX& format, pa_sample_spec* spec);

// Lets a stream go (lock held): none of its callbacks runs any more, it is disconnected when
// it still is, and stream becomes null. Harmless on null.
void ReleaseStream(pa_stream*& stream);

class CLockedConnection {
public:
    explicit CLockedConnection(CPulseConnection& connection) : m_connection(connection) {
        m_connection.Lock();
    }
    ~CLockedConnection() { m_connection.Unlock(); }
    CLockedConnection(const CLockedConnection&) = delete;
    CLockedConnection& operator=(const CLockedConnection&) = delete;

private:
    CPulseConnection& m_connection;
};
