#include "platform/CInputStream.h"

#include <pulse/rtclock.h>

#include <algorithm>
#include <cstring>

namespace {

bool SameSpec(const pa_sample_spec& a, const pa_sample_spec& b) {
    return a.format == b.format && a.rate == b.rate && a.channels == b.channels;
}

// At most this far ahead of the sound received is a position taken as "now": a timing
// report that says more is wrong, not a source that slow.
constexpr std::uint64_t kMostSecondsAhead = 4;

// A span that starts this soon after the last one ended follows on from it.
constexpr pa_usec_t kFollowOnUsec = 1000 * 1000;
// The longest fragment asked of the server, whatever buffers the takes queue: a server that
// delivers whole fragments (PipeWire does) would otherwise hold a take's sound back by a
// buffer's length, past the end of a short take and past the wait for it.
constexpr std::uint32_t kLongestFragmentMs = 25;

} // namespace

CInputStream& CInputStream::Shared() {
    static CInputStream stream(CSoundServer::Shared());
    return stream;
}

CInputStream::~CInputStream() {
    Disconnect();
}

void CInputStream::Disconnect() {
    if (!m_pConnection) {
        return;
    }
    LockLoop();
    CancelTimer(m_pIdleTimer);
    m_pIdleTimer = nullptr;
    CloseStream();
    UnlockLoop();
    m_server.Detach(this, m_pConnection);
}

void CInputStream::LockLoop() {
    if (m_pConnection) {
        m_pConnection->Lock();
    }
}

void CInputStream::UnlockLoop() {
    if (m_pConnection) {
        m_pConnection->Unlock();
    }
}

MMRESULT CInputStream::Attach(Tap* tap, const pa_sample_spec& spec) {
    bool idle = false;
    {
        std::lock_guard lock(m_mutex);
        idle = m_taps.empty();
        if (!idle && !SameSpec(spec, m_spec)) {
            return WAVERR_BADFORMAT;
        }
    }
    if (idle && m_pConnection && !m_server.IsCurrent(m_pConnection)) {
        Disconnect();
    }
    if (!m_pConnection) {
        if (const MMRESULT result = Connect()) {
            return result;
        }
    }
    LockLoop();
    if (idle && !SameSpec(spec, m_spec)) {
        CloseStream();
    }
    if (m_pIdleTimer) {
        CancelTimer(m_pIdleTimer);
        m_pIdleTimer = nullptr;
    }
    {
        std::lock_guard lock(m_mutex);
        m_spec = spec;
        m_taps.push_back(tap);
    }
    UnlockLoop();
    return MMSYSERR_NOERROR;
}

MMRESULT CInputStream::Connect() {
    {
        std::lock_guard lock(m_mutex);
        m_bBroken = false;
    }
    return m_server.Attach(
        this, [this] { Break(); }, &m_pConnection);
}

void CInputStream::Detach(Tap* tap) {
    LockLoop();
    {
        std::lock_guard lock(m_mutex);
        std::erase(m_taps, tap);
        if (m_taps.empty() && m_pStream) {
            ScheduleIdleClose();
        }
    }
    UnlockLoop();
}

void CInputStream::ScheduleIdleClose() {
    if (m_pIdleTimer) {
        CancelTimer(m_pIdleTimer);
        m_pIdleTimer = nullptr;
    }
    if (m_preRoll.count() == 0) {
        m_pIdleTimer = StartTimer(kIdleClose, &CInputStream::OnIdle, this);
    }
}

namespace {

// Opens the stream on behalf of no take.
class NoTap final : public CInputStream::Tap {
public:
    void OnSound() override {}
    void OnBroken() override {}
};

} // namespace

MMRESULT CInputStream::KeepOpen(const pa_sample_spec& spec, std::uint32_t fragmentBytes,
                                std::chrono::milliseconds preRoll) {
    static NoTap opener;
    if (preRoll.count() == 0) {
        LockLoop();
        m_preRoll = preRoll;
        UnlockLoop();
        Detach(&opener); // attached to nothing: lets an unused stream close as usual
        return MMSYSERR_NOERROR;
    }
    if (const MMRESULT result = Attach(&opener, spec)) {
        return result;
    }
    LockLoop();
    m_preRoll = preRoll;
    const MMRESULT result = Run(fragmentBytes);
    UnlockLoop();
    Detach(&opener);
    return result;
}

void CInputStream::OnIdle(pa_mainloop_api* api, pa_time_event* event, const timeval*, void* self) {
    api->time_free(event);
    auto* stream = static_cast<CInputStream*>(self);
    stream->m_pIdleTimer = nullptr;
    bool idle = false;
    {
        std::lock_guard lock(stream->m_mutex);
        idle = stream->m_taps.empty();
    }
    if (idle) {
        stream->CloseStream();
    }
}

MMRESULT CInputStream::Run(std::uint32_t fragmentBytes) {
    if (!m_pConnection) {
        return WAVERR_NOSERVER;
    }
    {
        std::lock_guard lock(m_mutex);
        if (m_bBroken) {
            return WAVERR_CONNECTIONLOST;
        }
    }
    if (m_pStream && PA_STREAM_IS_GOOD(pa_stream_get_state(m_pStream))) {
        return MMSYSERR_NOERROR;
    }
    CloseStream();
    return OpenStream(fragmentBytes);
}

MMRESULT CInputStream::OpenStream(std::uint32_t fragmentBytes) {
    m_pStream = pa_stream_new(m_pConnection->Context(), "Take", &m_spec, nullptr);
    if (!m_pStream) {
        return WAVERR_BADFORMAT;
    }
    {
        std::lock_guard lock(m_mutex);
        m_ring.assign(size_t(BytesPerSecond()) * kRingSeconds, 0);
        m_nWritten = 0;
        m_nOverruns = 0;
        m_nLargestBlock = 0;
    }
    pa_stream_set_state_callback(m_pStream, &CInputStream::OnStreamState, this);
    pa_stream_set_read_callback(m_pStream, &CInputStream::OnRead, this);
    pa_stream_set_overflow_callback(m_pStream, &CInputStream::OnOverflow, this);
    const std::uint32_t frame = std::uint32_t(pa_frame_size(&m_spec));
    const auto longest = std::uint32_t(Bytes(pa_usec_t(kLongestFragmentMs) * 1000));
    pa_buffer_attr attr{};
    attr.maxlength = std::uint32_t(-1);
    attr.tlength = std::uint32_t(-1);
    attr.prebuf = std::uint32_t(-1);
    attr.minreq = std::uint32_t(-1);
    attr.fragsize = std::max(frame, std::min(fragmentBytes, longest));
    const auto flags = pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING |
                                         PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_record(m_pStream, nullptr, &attr, flags) < 0) {
        CloseStream();
        return WAVERR_SERVERREFUSED;
    }
    const MMRESULT result = m_pConnection->WaitStreamReady(m_pStream);
    if (result != MMSYSERR_NOERROR) {
        CloseStream();
    }
    m_bStreamReady = result == MMSYSERR_NOERROR;
    return result;
}

void CInputStream::CloseStream() {
    if (!m_pStream) {
        return;
    }
    ReleaseStream(m_pStream);
    m_bStreamReady = false;
    m_lastSpanEndClock = 0;
}

std::uint64_t CInputStream::Now() {
    std::uint64_t received = 0;
    {
        std::lock_guard lock(m_mutex);
        received = m_nWritten;
    }
    pa_usec_t time = 0;
    if (!m_pStream || pa_stream_get_time(m_pStream, &time) < 0) {
        return received;
    }
    const std::uint64_t now = Bytes(time);
    const std::uint64_t most = received + kMostSecondsAhead * BytesPerSecond();
    return std::clamp(now, received, most);
}

std::uint64_t CInputStream::SpanStart(bool following, pa_usec_t* clock) {
    const std::uint64_t now = Now();
    *clock = pa_rtclock_now();
    if (m_lastSpanEndClock == 0 || *clock - m_lastSpanEndClock >= kFollowOnUsec) {
        return WithPreRoll(now, clock);
    }
    if (following) {
        *clock = m_lastSpanEndClock;
        return m_nLastSpanEnd;
    }
    return WithPreRoll(m_nLastSpanEnd + Bytes(*clock - m_lastSpanEndClock), clock);
}

// The span starts the pre-roll earlier, as far as the ring reaches; its clock time moves back
// as far, so its length still runs to its end.
std::uint64_t CInputStream::WithPreRoll(std::uint64_t start, pa_usec_t* clock) const {
    if (m_preRoll.count() == 0) {
        return start;
    }
    std::uint64_t oldest = 0;
    {
        std::lock_guard lock(m_mutex);
        oldest = Oldest();
    }
    const std::uint64_t back =
        std::min(Bytes(pa_usec_t(m_preRoll.count()) * 1000), start - std::min(start, oldest));
    *clock -= pa_bytes_to_usec(back, &m_spec);
    return start - back;
}

std::uint64_t CInputStream::SpanEnd(std::uint64_t start, pa_usec_t startClock) {
    m_lastSpanEndClock = pa_rtclock_now();
    m_nLastSpanEnd = start + Bytes(m_lastSpanEndClock - startClock);
    return m_nLastSpanEnd;
}

std::uint64_t CInputStream::ClockPosition(std::uint64_t start, pa_usec_t startClock) const {
    return start + Bytes(pa_rtclock_now() - startClock);
}

std::uint64_t CInputStream::Bytes(pa_usec_t duration) const {
    const std::uint64_t frame = pa_frame_size(&m_spec);
    return pa_usec_to_bytes(duration, &m_spec) / frame * frame;
}

pa_time_event* CInputStream::StartTimer(std::chrono::milliseconds delay,
                                        pa_time_event_cb_t callback, void* userdata) {
    if (!m_pConnection) {
        return nullptr;
    }
    const pa_usec_t at = pa_rtclock_now() + pa_usec_t(delay.count()) * 1000;
    return pa_context_rttime_new(m_pConnection->Context(), at, callback, userdata);
}

void CInputStream::CancelTimer(pa_time_event* event) {
    if (event && m_pConnection) {
        pa_threaded_mainloop_get_api(m_pConnection->Loop())->time_free(event);
    }
}

std::uint64_t CInputStream::Oldest() const {
    return m_nWritten > m_ring.size() ? m_nWritten - m_ring.size() : 0;
}

void CInputStream::CopyOut(std::uint64_t from, char* target, size_t size) const {
    while (size > 0) {
        const size_t at = size_t(from % m_ring.size());
        const size_t part = std::min(size, m_ring.size() - at);
        std::memcpy(target, m_ring.data() + at, part);
        target += part;
        from += part;
        size -= part;
    }
}

std::uint32_t CInputStream::BytesPerSecond() const {
    return std::uint32_t(pa_bytes_per_second(&m_spec));
}

void CInputStream::Append(const char* data, size_t size) {
    m_nLargestBlock = std::max<std::uint64_t>(m_nLargestBlock, size);
    while (size > 0) {
        const size_t at = size_t(m_nWritten % m_ring.size());
        const size_t part = std::min(size, m_ring.size() - at);
        if (data) {
            std::memcpy(m_ring.data() + at, data, part);
            data += part;
        } else {
            std::memset(m_ring.data() + at, 0, part); // a hole in the stream: keep the timing
        }
        m_nWritten += part;
        size -= part;
    }
}

void CInputStream::OnRead(pa_stream* stream, size_t, void* self) {
    auto* input = static_cast<CInputStream*>(self);
    const void* data = nullptr;
    size_t size = 0;
    std::lock_guard lock(input->m_mutex);
    while (pa_stream_readable_size(stream) > 0) {
        if (pa_stream_peek(stream, &data, &size) < 0 || size == 0) {
            break;
        }
        input->Append(static_cast<const char*>(data), size);
        pa_stream_drop(stream);
    }
    for (Tap* tap : input->m_taps) {
        tap->OnSound();
    }
}

void CInputStream::OnStreamState(pa_stream* stream, void* self) {
    auto* input = static_cast<CInputStream*>(self);
    if (input->m_pStream == stream && input->m_bStreamReady &&
        !PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) {
        input->Break();
    }
    input->m_pConnection->Signal();
}

void CInputStream::OnOverflow(pa_stream*, void* self) {
    auto* input = static_cast<CInputStream*>(self);
    std::lock_guard lock(input->m_mutex);
    ++input->m_nOverruns;
}

// On the loop thread: every tap learns that nothing more arrives; the next Attach connects anew.
void CInputStream::Break() {
    std::lock_guard lock(m_mutex);
    if (m_bBroken) {
        return;
    }
    m_bBroken = true;
    for (Tap* tap : m_taps) {
        tap->OnBroken();
    }
}
