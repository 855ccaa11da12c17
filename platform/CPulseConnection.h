#pragma once

#include "platform/WaveTypes.h"

#include <pulse/pulseaudio.h>

#include <functional>

// One client connection to the sound server: a threaded main loop and a context, ready
// when Connect returns 0. The input and output devices each hold one and build their
// stream on it. Callbacks run on the loop's thread with the lock held; Lock takes the lock
// only when the caller is not already on that thread.
class CPulseConnection {
public:
    CPulseConnection() = default;
    CPulseConnection(const CPulseConnection&) = delete;
    CPulseConnection& operator=(const CPulseConnection&) = delete;
    ~CPulseConnection();

    // Connects to the server of PULSE_SERVER (or the session's); never spawns one.
    MMRESULT Connect(const char* clientName);
    // Called on the loop thread, lock held, when the connection breaks after Connect.
    void SetLostHandler(std::function<void()> handler) { m_onLost = std::move(handler); }

    void Lock();
    void Unlock();
    // Waits (lock held) until the loop signals; the callbacks below signal on every change.
    void Wait() { pa_threaded_mainloop_wait(m_pLoop); }
    void Signal() { pa_threaded_mainloop_signal(m_pLoop, 0); }
    // Waits (lock held) for a stream to be ready; a failed or ended stream gives its code.
    MMRESULT WaitStreamReady(pa_stream* stream);
    pa_context* Context() const { return m_pContext; }
    pa_threaded_mainloop* Loop() const { return m_pLoop; }

private:
    static void OnContextState(pa_context* context, void* self);
    static MMRESULT CodeFor(int paError);
    void Disconnect();

    pa_threaded_mainloop* m_pLoop = nullptr;
    pa_context* m_pContext = nullptr;
    bool m_bConnected = false;
    std::function<void()> m_onLost;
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
