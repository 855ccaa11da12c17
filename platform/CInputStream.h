#pragma once

#include "platform/CPulseConnection.h"
#include "platform/CSoundServer.h"
#include "platform/WaveTypes.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// The process's one record stream on the sound server's default source. Every input device
// is a tap on it: takes that follow one another share the running stream, so the next take
// starts where the last one ended. The stream keeps the last seconds of sound in a ring with
// their stream positions, so a tap takes exactly the span between its start and its end,
// whatever size of blocks the source delivers in and however long the tap's reader stalls.
// The stream closes when no tap has been attached for a while, so the system does not show
// the microphone as in use between sessions.
//
// Two locks: the connection's loop lock guards the stream and the connection (taken first),
// Mutex() guards the ring and the taps' state. The read callback takes only the second.
class CInputStream {
public:
    class Tap {
    public:
        // New sound in the ring, or the tap may go on; Mutex() held.
        virtual void OnSound() = 0;
        // The stream or the connection broke; Mutex() held. Nothing more arrives.
        virtual void OnBroken() = 0;

    protected:
        ~Tap() = default;
    };

    static CInputStream& Shared();
    ~CInputStream();

    // Takes the process's connection when needed (again after it broke or when PULSE_SERVER
    // or PULSE_SOURCE changed) and attaches the tap for spec. A tap in another format than the
    // running stream's is refused while other taps are attached.
    MMRESULT Attach(Tap* tap, const pa_sample_spec& spec);
    void Detach(Tap* tap);
    // Makes sure the stream runs, asking for fragments of at most fragmentBytes, and no longer
    // than 25 ms.
    MMRESULT Run(std::uint32_t fragmentBytes);
    // The stream position of this moment in bytes: sound up to here was recorded before now,
    // including what is still on its way from the server. Loop lock held.
    std::uint64_t Now();
    // Where a span of the stream (a take) that starts at this moment begins. When the last
    // span ended only a moment ago: exactly at its end when following (the next take at the
    // same key), otherwise as long after its end as the clock says, so takes never share
    // sound; else Now(). clock receives the clock time of this moment, for SpanEnd. Loop
    // lock held.
    std::uint64_t SpanStart(bool following, pa_usec_t* clock);
    // Where the span that began at start at the clock time startClock ends at this moment:
    // its length is the time that passed, whatever blocks the source delivers in and however
    // its timing reports run. Loop lock held.
    std::uint64_t SpanEnd(std::uint64_t start, pa_usec_t startClock);
    // The position the clock gives for this moment in a span that began at start at
    // startClock: sound past it has not been spoken yet, whatever the source says.
    std::uint64_t ClockPosition(std::uint64_t start, pa_usec_t startClock) const;
    // Calls back on the loop thread after delay; loop lock held by the caller. The callback
    // frees the event itself (api->time_free); CancelTimer frees one that has not fired.
    pa_time_event* StartTimer(std::chrono::milliseconds delay, pa_time_event_cb_t callback,
                              void* userdata);
    void CancelTimer(pa_time_event* event);

    std::mutex& Mutex() { return m_mutex; }
    void LockLoop();
    void UnlockLoop();

    // With Mutex() held: the end of the sound received so far, the oldest position still
    // in the ring, and copying a span of it out (from ≥ Oldest(), from + size ≤ Written()).
    std::uint64_t Written() const { return m_nWritten; }
    std::uint64_t Oldest() const;
    void CopyOut(std::uint64_t from, char* target, size_t size) const;
    // The largest block the source has delivered at once since the stream was opened: the
    // sound up to a moment may arrive that much later.
    std::uint64_t LargestBlock() const { return m_nLargestBlock; }
    // Overruns the server reported since the stream was opened.
    std::uint64_t Overruns() const { return m_nOverruns; }
    std::uint32_t BytesPerSecond() const;

    // With preRoll above 0: opens the stream for spec now and keeps it open, and makes every
    // span that does not follow on begin preRoll before its moment (as far as the ring
    // reaches back), so a word begun just before the key is kept. With 0: no pre-roll, and
    // the stream closes again once idle.
    MMRESULT KeepOpen(const pa_sample_spec& spec, std::uint32_t fragmentBytes,
                      std::chrono::milliseconds preRoll);

    // How many seconds of sound the ring keeps.
    static constexpr int kRingSeconds = 12;

private:
    explicit CInputStream(CSoundServer& server) : m_server(server) {}
    MMRESULT Connect();
    void Disconnect();
    MMRESULT OpenStream(std::uint32_t fragmentBytes);
    void CloseStream();
    void Append(const char* data, size_t size);
    std::uint64_t WithPreRoll(std::uint64_t start, pa_usec_t* clock) const;
    // Whole frames of the stream's format in duration.
    std::uint64_t Bytes(pa_usec_t duration) const;
    void Break();
    void ScheduleIdleClose();
    static void OnRead(pa_stream* stream, size_t size, void* self);
    static void OnStreamState(pa_stream* stream, void* self);
    static void OnOverflow(pa_stream* stream, void* self);
    static void OnIdle(pa_mainloop_api* api, pa_time_event* event, const timeval*, void* self);

    CSoundServer& m_server;
    std::shared_ptr<CPulseConnection> m_pConnection;
    bool m_bBroken = false; // written under Mutex()
    pa_stream* m_pStream = nullptr;
    bool m_bStreamReady = false; // ready since it was connected
    pa_sample_spec m_spec{};
    pa_time_event* m_pIdleTimer = nullptr; // loop lock
    // How long the stream stays open after the last tap left.
    static constexpr std::chrono::milliseconds kIdleClose{10000};
    std::chrono::milliseconds m_preRoll{0}; // loop lock
    // The end of the last span and the clock time it ended at (loop lock); 0 when none.
    std::uint64_t m_nLastSpanEnd = 0;
    pa_usec_t m_lastSpanEndClock = 0;

    mutable std::mutex m_mutex;
    std::vector<Tap*> m_taps;
    std::vector<char> m_ring;
    std::uint64_t m_nWritten = 0;
    std::uint64_t m_nOverruns = 0;
    std::uint64_t m_nLargestBlock = 0;
};
