#pragma once

#include "platform/CPulseConnection.h"
#include "platform/CSoundServer.h"
#include "platform/SoundFailure.h"
#include "platform/SoundSpan.h"
#include "platform/StreamMark.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The record stream on one source of the sound server: one for the default source and one
// for each source asked for by name, each owned by the session's CSoundServer. Every capture is a
// tap on the stream of its source: takes that follow one another share the running stream. The
// stream keeps the last seconds of sound in a ring with their stream positions, so a tap takes
// exactly the span between its marks, whatever size of blocks the source delivers in and however
// long the tap's reader stalls. A mark is the moment of a key placed on the stream's timeline by
// the server's timing (the latency-corrected stream time), never by the sound received so
// far: a source may hold its sound back for seconds, and its timing reports are stale until
// the stream has settled, so a mark waits for two readings that agree. The stream stays on
// the source it opened on: when that goes away, the taps are told. It closes when no tap has
// been attached for a while, so the system does not show the microphone as in use between
// sessions.
//
// Two locks: the connection's loop lock guards the stream and the connection (taken first),
// Mutex() guards the ring, the marks and the taps' state. The read callback takes only the
// second.
class CInputStream {
public:
    class Tap {
    public:
        // New sound in the ring, or a mark was placed; Mutex() held, on the loop thread. It
        // only looks whether its reader is to be woken: it runs for every fragment.
        virtual void OnSound() = 0;
        // The input went away or the connection broke (why says which); Mutex() held.
        // Nothing more arrives.
        virtual void OnBroken(const SoundFailure& why) = 0;

    protected:
        ~Tap() = default;
    };

    // The stream on the source of that name of server (an empty name is the default), which
    // CSoundServer::Input makes and owns.
    CInputStream(CSoundServer& server, std::string source)
        : m_server(server), m_strSource(std::move(source)) {}
    ~CInputStream();
    CInputStream(const CInputStream&) = delete;
    CInputStream& operator=(const CInputStream&) = delete;

    // Takes the process's connection when needed (again after it broke or when PULSE_SERVER
    // or PULSE_SOURCE changed) and attaches the tap for spec. A tap in another format than the
    // running stream's is refused while other taps are attached.
    SoundFailure Attach(Tap* tap, const pa_sample_spec& spec);
    void Detach(Tap* tap);
    // Makes sure the stream runs, asking for fragments of at most fragmentBytes, and no longer
    // than 25 ms.
    SoundFailure Run(std::uint32_t fragmentBytes);
    // The mark at which a take that starts at the key of clock begins. Following, and the
    // last take ended at a key only a moment ago, that key's mark, so the two share their
    // boundary; otherwise a mark of its own. Loop lock held.
    std::shared_ptr<StreamMark> SpanStart(bool following, pa_usec_t clock);
    // The mark at which a take ends at the key of clock; its taker sets the mark's floor to
    // the sound it has handed out. Loop lock held.
    std::shared_ptr<StreamMark> SpanEnd(pa_usec_t clock);
    // The mark at which a take ends at position, a place found in its sound (held for the
    // next take, see StreamMark::heldForNext), its clock time by the server's timing. Loop
    // lock held.
    std::shared_ptr<StreamMark> SpanEndAt(std::uint64_t position);
    // Where a take that starts at a placed mark begins: the pre-roll before it as far as the
    // ring reaches, but not into the take that ended last. Mutex() held.
    std::uint64_t StartPosition(const StreamMark& mark) const;
    // The stream position of this moment by the server's timing, once it has settled; until
    // then, no limit. Mutex() held.
    std::uint64_t Present() const;
    // Places every mark still waiting for the server's timing at the best position known now,
    // for a take that cannot wait any longer. Loop lock held.
    void PlaceWaitingMarks();
    // Calls back on the loop thread after delay; loop lock held by the caller. The callback
    // frees the event itself (api->time_free); CancelTimer frees one that has not fired.
    pa_time_event* StartTimer(std::chrono::milliseconds delay, pa_time_event_cb_t callback,
                              void* userdata);
    void CancelTimer(pa_time_event* event);

    std::mutex& Mutex() { return m_mutex; }
    void LockLoop();
    void UnlockLoop();

    // With Mutex() held: the end of the sound received so far, the oldest position still
    // in the ring, and a span of it where it lies in the ring (from ≥ Oldest(),
    // from + size ≤ Written()), which its reader may read without the lock while the ring
    // does not overwrite it (Oldest() ≤ from).
    std::uint64_t Written() const { return m_nWritten; }
    std::uint64_t Oldest() const;
    SoundSpan Span(std::uint64_t from, size_t size) const;
    // The largest block the source has delivered at once since the stream was opened: the
    // sound up to a moment may arrive that much later.
    std::uint64_t LargestBlock() const { return m_nLargestBlock; }
    // How long the source may deliver nothing and still be running: twice the largest block
    // it has delivered, at least 2.5 s (a sink's monitor may start in blocks of two seconds).
    // Sound up to a moment may arrive that much later; a source silent for longer stalled.
    std::chrono::milliseconds LongestPause() const;
    // How the time from a placed start mark to a placed end mark went. The marks' clocks
    // measure it, their stream positions the sound the stream delivered for it; the
    // difference is time the stream delivered nothing for (a suspended or corked source, a
    // monitor that never started). Before the input's first sound it is the input opening,
    // up to LongestPause(); any longer, or within the span, it is a stall once it exceeds
    // LongestPause() (a source that reports no delay has its marks placed up to a block
    // early or late, so a shorter difference is latency).
    struct SpanTime {
        std::uint64_t lateStart; // bytes from the start to the input's first sound
        std::uint64_t stalled;   // bytes the input stalled for
    };
    SpanTime TimeOf(const StreamMark& start, const StreamMark& end) const;
    // Overruns the server reported since the stream was opened.
    std::uint64_t Overruns() const { return m_nOverruns; }
    std::uint32_t BytesPerSecond() const;

    // With preRoll above 0: opens the stream for spec now and keeps it open, and makes every
    // span that does not follow on begin preRoll before its moment (as far as the ring
    // reaches back), so a word begun just before the key is kept. With 0: no pre-roll, and
    // the stream closes again once idle.
    SoundFailure KeepOpen(const pa_sample_spec& spec, std::uint32_t fragmentBytes,
                          std::chrono::milliseconds preRoll);

    // While the stream is kept open: the largest sample magnitude (0 to 32768) of the 16-bit
    // sound received since position, of the last second at most, and position moved past it;
    // -1 when none has come since, or the stream is not kept open. Takes Mutex().
    int PeakSince(std::uint64_t& position) const;

    // The description of the input the stream records from, once the server has named it.
    // Mutex() held.
    const std::string& InputName() const { return m_strInputName; }

    // How many seconds of sound the ring keeps.
    static constexpr int kRingSeconds = 12;

private:
    // A reading of the server's timing: the stream position of the clock time it was taken.
    struct TimingSample {
        pa_usec_t clock;
        std::int64_t position;
        // Position less the clock time in bytes: constant while the stream runs steadily.
        std::int64_t Offset(const CInputStream& stream) const;
    };

    SoundFailure Connect();
    void Disconnect();
    SoundFailure OpenStream(std::uint32_t fragmentBytes);
    void CloseStream();
    void Append(const char* data, size_t size);
    std::shared_ptr<StreamMark> NewMark(pa_usec_t clock);
    void RequestTiming();
    void OnTimingSample(const pa_timing_info* info);
    std::optional<pa_usec_t> ReadingMoment(const pa_timing_info& info, pa_usec_t taken) const;
    void Place(StreamMark& mark, std::int64_t position);
    void PlaceMarks(const TimingSample& sample);
    // Whether the source has delivered nothing for longer than LongestPause(). Mutex held.
    bool Stalled() const;
    void PlaceAllWaiting();
    static void OnTiming(pa_stream* stream, int success, void* self);
    static void OnMoved(pa_stream* stream, void* self);
    static void OnSourceInfo(pa_context* context, const pa_source_info* info, int eol, void* self);
    // Whole frames of the stream's format in duration.
    std::uint64_t Bytes(pa_usec_t duration) const;
    void Break(const SoundFailure& why);
    size_t RingSize() const { return m_pRing ? m_pRing->size() : 0; }
    void ScheduleIdleClose();
    static void OnRead(pa_stream* stream, size_t size, void* self);
    static void OnStreamState(pa_stream* stream, void* self);
    static void OnOverflow(pa_stream* stream, void* self);
    static void OnIdle(pa_mainloop_api* api, pa_time_event* event, const timeval*, void* self);

    CSoundServer& m_server;
    const std::string m_strSource; // empty for the default
    std::shared_ptr<CPulseConnection> m_pConnection;
    bool m_bBroken = false; // written under Mutex()
    pa_stream* m_pStream = nullptr;
    bool m_bStreamReady = false; // ready since it was connected
    pa_sample_spec m_spec{};
    pa_time_event* m_pIdleTimer = nullptr; // loop lock
    // The least of LongestPause().
    static constexpr std::chrono::milliseconds kShortestPause{2500};
    // How long the stream stays open after the last tap left.
    static constexpr std::chrono::milliseconds kIdleClose{10000};
    pa_operation* m_pTimingRequest = nullptr; // loop lock
    // The mark the last take ended at (loop lock; its fields under Mutex()).
    std::shared_ptr<StreamMark> m_pLastEnd;

    mutable std::mutex m_mutex;
    std::chrono::milliseconds m_preRoll{0};
    std::vector<Tap*> m_taps;
    // Marks that wait for a reading of the server's timing that can be trusted.
    std::vector<std::shared_ptr<StreamMark>> m_waitingMarks;
    std::optional<TimingSample> m_lastReading; // the last trusted reading
    std::optional<TimingSample> m_settled;     // the last one that agreed with the one before
    std::string m_strInputName;
    // Replaced whole when the stream opens anew, so a reader still writing out a span of the
    // ring before keeps the memory it reads.
    std::shared_ptr<std::vector<char>> m_pRing;
    std::uint64_t m_nWritten = 0;
    std::uint64_t m_nOverruns = 0;
    std::uint64_t m_nLargestBlock = 0;
    pa_usec_t m_lastSoundClock = 0; // when the source last delivered sound (or the stream opened)
};
