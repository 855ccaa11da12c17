#pragma once

#include "platform/CPulseConnection.h"
#include "platform/CSoundServer.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

// A block of sound to play; the memory belongs to whoever queued it, and comes back with it.
struct SoundBlock {
    char* data = nullptr;
    std::uint32_t length = 0;
};

// A playback stream on the server's default sink (or PULSE_SINK's), on the session's one
// connection to the server (CSoundServer). Queued blocks play one after another in the order
// queued; each goes back through the played handler once the server has taken all of its sound
// for playing. Finish says no block follows: the last one goes back once the server has played
// all of the stream's sound. Reset stops the sound at once and hands every queued block back
// before it returns. When the server or the sink goes away the queued blocks come back, the
// failed handler is told why, and later writes fail. A block plays whole frames: a partial
// frame at its end is not played.
class CPlaybackStream {
public:
    // Both handlers run with the connection's lock held, on the loop thread or the caller's:
    // they only hand the word on.
    CPlaybackStream(CSoundServer& server, std::function<void(SoundBlock)> played,
                    std::function<void(const SoundFailure&)> failed);
    // Closes it: a block still queued is handed back first.
    ~CPlaybackStream();
    CPlaybackStream(const CPlaybackStream&) = delete;
    CPlaybackStream& operator=(const CPlaybackStream&) = delete;

    // Takes the session's connection to the running server (PULSE_SERVER or the session's),
    // connecting when there is none, for playing in spec. The stream connects at the first
    // write.
    SoundFailure Open(const pa_sample_spec& spec);
    SoundFailure Write(SoundBlock block);
    // No more blocks follow: the queued ones play to their end, the stream is drained, and
    // only then does the last one come back. Returns at once; writes are refused until it
    // has come back (or a reset).
    void Finish();
    void Reset();
    // Waits until the sound given to the server has been heard (at once after a reset), and
    // lets the stream and the connection go. False while blocks are queued.
    bool Close();
    bool IsOpen() const { return m_pConnection != nullptr; }
    // How far into the stream the sound being heard now lies: what the server has read of it
    // less what its sink holds ahead of the ear, by the server's last report, carried on to
    // now while the server says the stream plays. None before the server has reported, and
    // while no stream plays (before the first write, after a reset). Each call asks for a
    // new report and never waits for it: called at a display's pace, the place heard is at
    // most one call old.
    std::optional<std::chrono::microseconds> HeardTime();

private:
    struct Queued {
        SoundBlock block;
        std::uint32_t written = 0; // bytes of it handed to the server
        std::int64_t end = -1;     // stream position after its last byte, once all are written
    };

    std::uint32_t Playable(const SoundBlock& block) const {
        return block.length - block.length % m_nFrameBytes;
    }
    // True when blocks are queued and the server has been given all of them.
    bool AllWritten() const { return !m_queue.empty() && m_queue.back().end >= 0; }
    void Progress();
    void DrainWhenAllWritten();
    void WriteQueued();
    void HandBackPlayed(std::int64_t readIndex);
    void HandBackAll();
    void Fail(const SoundFailure& failure);
    SoundFailure OpenStream(std::uint32_t blockBytes);
    pa_usec_t TimeToHeard();
    void CloseStream();
    void AskReadIndex();
    static void OnDrained(pa_stream* stream, int success, void* self);
    static void OnWrite(pa_stream* stream, size_t size, void* self);
    static void OnUnderflow(pa_stream* stream, void* self);
    static void OnTimingInfo(pa_stream* stream, int success, void* self);
    static void OnStreamState(pa_stream* stream, void* self);

    const std::function<void(SoundBlock)> m_played;
    const std::function<void(const SoundFailure&)> m_failed;
    CSoundServer& m_server;
    std::shared_ptr<CPulseConnection> m_pConnection;
    // Everything below under the connection's lock.
    pa_sample_spec m_spec{};
    std::uint32_t m_nFrameBytes = 1;
    pa_stream* m_pStream = nullptr;
    std::deque<Queued> m_queue;
    std::int64_t m_nWriteIndex = 0;   // bytes written into the current stream
    std::int64_t m_nTargetLength = 0; // the fill the server keeps the stream's buffer at
    SoundFailure m_failure;
    pa_operation* m_pTimingUpdate = nullptr; // a question for the read index on its way
    pa_usec_t m_nHeardTime = 0;              // the latest place HeardTime gave in this stream
    bool m_bAskAgain = false;
    bool m_bFinishing = false; // no block follows: the stream drains, then the last goes back
    pa_operation* m_pDrain = nullptr;
};
