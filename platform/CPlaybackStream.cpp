#include "platform/CPlaybackStream.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// The server is asked to keep about as much sound in play as this many blocks of the
// first one's size, half of it in the sink, and to ask for more every half block.
constexpr std::uint32_t kBlocksInPlay = 3;
// A close waits for the sound already played out of the blocks to be heard, this long at most.
constexpr std::chrono::milliseconds kLongestWaitToBeHeard{500};
// The longest period PipeWire plays in by default; it holds back a last part shorter than one.
constexpr std::uint32_t kLongestPeriodFrames = 2048;

// The sink the environment names (PULSE_SINK) when the stream is made, or the server's
// default. The stream names it itself: the connection, which would otherwise choose, keeps
// the sink the environment named when it was made, and outlives a change of it.
const char* SinkName() {
    const char* sink = std::getenv("PULSE_SINK");
    return sink && *sink ? sink : "@DEFAULT_SINK@";
}

} // namespace

CPlaybackStream::CPlaybackStream(CSoundServer& server, std::function<void(SoundBlock)> played,
                                 std::function<void(const SoundFailure&)> failed)
    : m_played(std::move(played)), m_failed(std::move(failed)), m_server(server) {}

CPlaybackStream::~CPlaybackStream() {
    if (m_pConnection) {
        Reset();
        Close();
    }
}

SoundFailure CPlaybackStream::Open(const pa_sample_spec& spec) {
    if (m_pConnection) {
        return {SoundError::invalid, {}};
    }
    m_spec = spec;
    m_nFrameBytes = std::uint32_t(pa_frame_size(&m_spec));
    m_failure = {};
    return m_server.Attach(
        this, [this] { Fail(m_pConnection->Fail(SoundError::connectionLost)); }, &m_pConnection);
}

// Everything below that touches the queue or the stream runs under the connection's lock:
// on the loop thread in the callbacks, on the caller's thread in the calls.

// Hands the server as much of the queue as it asks for, in queue order.
void CPlaybackStream::WriteQueued() {
    size_t room = pa_stream_writable_size(m_pStream);
    if (room == size_t(-1)) {
        return;
    }
    for (Queued& queued : m_queue) {
        const std::uint32_t playable = Playable(queued.block);
        if (queued.written < playable) {
            if (room == 0) {
                return;
            }
            const size_t part = std::min<size_t>(room, playable - queued.written);
            if (pa_stream_write(m_pStream, queued.block.data + queued.written, part, nullptr, 0,
                                PA_SEEK_RELATIVE) < 0) {
                return;
            }
            queued.written += std::uint32_t(part);
            m_nWriteIndex += std::int64_t(part);
            room -= part;
        }
        if (queued.written == playable && queued.end < 0) {
            queued.end = m_nWriteIndex;
        }
    }
}

// The blocks whose sound the server has read up to readIndex go back, in queue order; the
// last one of a finishing stream waits for the drain.
void CPlaybackStream::HandBackPlayed(std::int64_t readIndex) {
    while (m_queue.size() > (m_bFinishing ? 1u : 0u) && m_queue.front().end >= 0 &&
           m_queue.front().end <= readIndex) {
        const SoundBlock block = m_queue.front().block;
        m_queue.pop_front();
        m_played(block);
    }
}

void CPlaybackStream::HandBackAll() {
    while (!m_queue.empty()) {
        const SoundBlock block = m_queue.front().block;
        m_queue.pop_front();
        m_played(block);
    }
}

// Writes what the server asks for and hands back what it has read. The server asks for as
// many bytes as it has read since it last asked, so the bytes it has asked for and not been
// given tell how far it has read.
void CPlaybackStream::Progress() {
    WriteQueued();
    const size_t asked = pa_stream_writable_size(m_pStream);
    if (asked != size_t(-1) && pa_stream_get_state(m_pStream) == PA_STREAM_READY) {
        HandBackPlayed(m_nWriteIndex + std::int64_t(asked) - m_nTargetLength);
    }
    DrainWhenAllWritten();
}

// Once the last block of a finishing stream is written, the server is asked to play all
// it holds: a server that plays in whole periods (PipeWire) plays the last part shorter
// than one only when drained.
void CPlaybackStream::DrainWhenAllWritten() {
    if (m_bFinishing && !m_pDrain && AllWritten()) {
        m_pDrain = pa_stream_drain(m_pStream, &CPlaybackStream::OnDrained, this);
        if (!m_pDrain) {
            Fail(m_pConnection->Fail(SoundError::serverRefused));
        }
    }
}

// All the sound of the stream has been played: the blocks still queued go back. A drain that
// failed (the stream or the connection went) finds them handed back already.
void CPlaybackStream::OnDrained(pa_stream*, int, void* self) {
    auto* stream = static_cast<CPlaybackStream*>(self);
    pa_operation_unref(stream->m_pDrain);
    stream->m_pDrain = nullptr;
    stream->m_bFinishing = false;
    stream->HandBackAll();
}

void CPlaybackStream::OnWrite(pa_stream*, size_t, void* self) {
    static_cast<CPlaybackStream*>(self)->Progress();
}

// The stream ran short: what the server has asked for no longer tells how far it has read,
// so ask it. A server that plays in whole periods (PipeWire) holds back a last part shorter
// than one, reads no further until more comes and says so; when that part is all it has of
// the queue, every block goes back now, unless the stream is finishing: its drain plays that
// part, and the last block goes back then. (An underflow with more than that still to play
// is one the server reports while it plays on, as PulseAudio can early in a stream.)
void CPlaybackStream::OnUnderflow(pa_stream* stream, void* self) {
    auto* playback = static_cast<CPlaybackStream*>(self);
    const std::int64_t readTo = pa_stream_get_underflow_index(stream);
    const auto longestHeld = std::int64_t(kLongestPeriodFrames * playback->m_nFrameBytes);
    if (!playback->m_bFinishing && playback->AllWritten() && readTo >= 0 &&
        playback->m_nWriteIndex - readTo < longestHeld) {
        playback->HandBackPlayed(playback->m_nWriteIndex);
        return;
    }
    playback->AskReadIndex();
}

void CPlaybackStream::AskReadIndex() {
    if (m_pTimingUpdate) {
        m_bAskAgain = true; // the answer on its way may predate this question
        return;
    }
    m_bAskAgain = false;
    m_pTimingUpdate = pa_stream_update_timing_info(m_pStream, &CPlaybackStream::OnTimingInfo, this);
}

void CPlaybackStream::OnTimingInfo(pa_stream* stream, int success, void* self) {
    auto* playback = static_cast<CPlaybackStream*>(self);
    pa_operation_unref(playback->m_pTimingUpdate);
    playback->m_pTimingUpdate = nullptr;
    const pa_timing_info* timing = success ? pa_stream_get_timing_info(stream) : nullptr;
    if (timing && !timing->read_index_corrupt) {
        playback->HandBackPlayed(timing->read_index);
    }
    if (playback->m_bAskAgain) {
        playback->AskReadIndex();
    }
}

void CPlaybackStream::OnStreamState(pa_stream* stream, void* self) {
    auto* playback = static_cast<CPlaybackStream*>(self);
    if (playback->m_pStream == stream && pa_stream_get_state(stream) == PA_STREAM_FAILED) {
        // the server took the sink away
        playback->Fail(playback->m_pConnection->Fail(SoundError::noOutput));
    }
    playback->m_pConnection->Signal();
}

void CPlaybackStream::Fail(const SoundFailure& failure) {
    if (m_failure) {
        return;
    }
    m_failure = failure;
    m_failed(failure); // before the blocks, so that their owner knows why they come back
    HandBackAll();
}

SoundFailure CPlaybackStream::OpenStream(std::uint32_t blockBytes) {
    m_pStream = pa_stream_new(m_pConnection->Context(), "Playback", &m_spec, nullptr);
    if (!m_pStream) {
        return m_pConnection->Fail(SoundError::badFormat);
    }
    pa_stream_set_state_callback(m_pStream, &CPlaybackStream::OnStreamState, this);
    pa_stream_set_write_callback(m_pStream, &CPlaybackStream::OnWrite, this);
    pa_stream_set_underflow_callback(m_pStream, &CPlaybackStream::OnUnderflow, this);
    const std::uint32_t frame = m_nFrameBytes;
    const std::uint32_t half = std::max(frame, blockBytes / 2 - blockBytes / 2 % frame);
    pa_buffer_attr attr{};
    attr.maxlength = std::uint32_t(-1);
    attr.tlength = kBlocksInPlay * std::max(blockBytes, frame);
    attr.prebuf = frame; // play as soon as there is sound, pause when there is none
    attr.minreq = half;
    attr.fragsize = std::uint32_t(-1);
    m_nWriteIndex = 0;
    if (pa_stream_connect_playback(m_pStream, SinkName(), &attr, PA_STREAM_ADJUST_LATENCY, nullptr,
                                   nullptr) < 0) {
        SoundFailure failure = m_pConnection->Fail(SoundError::serverRefused);
        CloseStream();
        return failure;
    }
    SoundFailure failure = m_pConnection->WaitStreamReady(m_pStream);
    if (failure) {
        if (failure.code == SoundError::noInput) {
            failure.code = SoundError::noOutput;
        }
        CloseStream();
        return failure;
    }
    m_nTargetLength = std::int64_t(pa_stream_get_buffer_attr(m_pStream)->tlength);
    return {};
}

// How long until the sound the stream has been given is heard: what is still in the
// stream's buffer and what the sink holds ahead of what is heard. A stream that goes away
// takes all of that with it.
pa_usec_t CPlaybackStream::TimeToHeard() {
    if (!m_pStream || m_nWriteIndex == 0 || pa_stream_get_state(m_pStream) != PA_STREAM_READY) {
        return 0;
    }
    pa_operation* update = pa_stream_update_timing_info(
        m_pStream,
        [](pa_stream*, int, void* self) {
            static_cast<CPlaybackStream*>(self)->m_pConnection->Signal();
        },
        this);
    if (!update) {
        return 0;
    }
    while (pa_operation_get_state(update) == PA_OPERATION_RUNNING &&
           PA_STREAM_IS_GOOD(pa_stream_get_state(m_pStream))) {
        m_pConnection->Wait();
    }
    pa_operation_unref(update);
    pa_usec_t latency = 0;
    int negative = 0;
    if (pa_stream_get_latency(m_pStream, &latency, &negative) < 0 || negative) {
        return 0;
    }
    return latency;
}

// The server's last report of the stream, asked for anew at each call: what it had read of
// the stream less what its sink held ahead of the ear, moved on by the report's age while the
// server said the stream was playing, never past what was written, and never back.
std::optional<std::chrono::microseconds> CPlaybackStream::HeardTime() {
    if (!m_pConnection) {
        return std::nullopt;
    }
    CLockedConnection lock(*m_pConnection);
    if (!m_pStream || pa_stream_get_state(m_pStream) != PA_STREAM_READY) {
        return std::nullopt;
    }
    AskReadIndex();
    const pa_timing_info* timing = pa_stream_get_timing_info(m_pStream);
    if (!timing || timing->read_index_corrupt) {
        return std::nullopt;
    }
    const auto timeOf = [this](std::int64_t index) {
        return pa_bytes_to_usec(std::uint64_t(std::max<std::int64_t>(index, 0)), &m_spec);
    };
    const pa_usec_t read = timeOf(timing->read_index);
    pa_usec_t heard = read > timing->sink_usec ? read - timing->sink_usec : 0;
    if (timing->playing) {
        heard = std::min(heard + pa_timeval_age(&timing->timestamp), timeOf(m_nWriteIndex));
    }
    m_nHeardTime = std::max(m_nHeardTime, heard);
    return std::chrono::microseconds(m_nHeardTime);
}

void CPlaybackStream::CloseStream() {
    if (!m_pStream) {
        return;
    }
    for (pa_operation** operation : {&m_pTimingUpdate, &m_pDrain}) {
        if (*operation) {
            pa_operation_cancel(*operation);
            pa_operation_unref(*operation);
            *operation = nullptr;
        }
    }
    m_bFinishing = false;
    ReleaseStream(m_pStream);
}

SoundFailure CPlaybackStream::Write(SoundBlock block) {
    if (!m_pConnection) {
        return {SoundError::invalid, {}};
    }
    CLockedConnection lock(*m_pConnection);
    if (m_failure) {
        return m_failure;
    }
    if (m_bFinishing) {
        return {SoundError::invalid, {}};
    }
    if (!m_pStream) {
        if (SoundFailure failure = OpenStream(block.length)) {
            return failure;
        }
    }
    m_queue.push_back({block});
    Progress();
    return {};
}

// Disconnecting the stream silences it at once; the next write connects a new one.
void CPlaybackStream::Reset() {
    if (!m_pConnection) {
        return;
    }
    CLockedConnection lock(*m_pConnection);
    CloseStream();
    HandBackAll();
}

void CPlaybackStream::Finish() {
    if (!m_pConnection) {
        return;
    }
    CLockedConnection lock(*m_pConnection);
    if (m_failure || m_queue.empty()) {
        return;
    }
    m_bFinishing = true;
    Progress();
}

bool CPlaybackStream::Close() {
    if (!m_pConnection) {
        return true;
    }
    pa_usec_t untilHeard = 0;
    {
        CLockedConnection lock(*m_pConnection);
        if (!m_queue.empty()) {
            return false;
        }
        untilHeard = TimeToHeard();
    }
    std::this_thread::sleep_for(std::min<std::chrono::microseconds>(
        std::chrono::microseconds(untilHeard), kLongestWaitToBeHeard));
    {
        CLockedConnection lock(*m_pConnection);
        CloseStream();
    }
    m_server.Detach(this, m_pConnection);
    return true;
}
