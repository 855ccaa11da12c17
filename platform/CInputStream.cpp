#include "platform/CInputStream.h"

#include <pulse/rtclock.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

bool SameSpec(const pa_sample_spec& a, const pa_sample_spec& b) {
    return a.format == b.format && a.rate == b.rate && a.channels == b.channels;
}

// A take that starts this soon after the last one ended at the same key follows on from it.
constexpr pa_usec_t kFollowOnUsec = 1000 * 1000;
// Two readings of the server's timing whose offsets differ by no more than this agree: the
// stream runs steadily and a mark can be placed by them.
constexpr pa_usec_t kAgreementUsec = 4000;
// How long a mark waits for readings that agree before the latest trusted one places it.
constexpr pa_usec_t kLongestWaitUsec = 3000 * 1000;
// The longest fragment asked of the server, whatever buffers the takes queue: a server that
// delivers whole fragments (PipeWire does) would otherwise hold a take's sound back by a
// buffer's length, past the end of a short take and past the wait for it.
constexpr std::uint32_t kLongestFragmentMs = 25;

} // namespace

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

SoundFailure CInputStream::Attach(Tap* tap, const pa_sample_spec& spec) {
    bool idle = false;
    bool broken = false;
    {
        std::lock_guard lock(m_mutex);
        idle = m_taps.empty();
        broken = m_bBroken;
        if (!idle && !SameSpec(spec, m_spec)) {
            return {SoundError::badFormat, {}};
        }
    }
    // A stream that broke (its input went away) opens anew on the default input of now.
    if (idle && m_pConnection && (broken || !m_server.IsCurrent(m_pConnection))) {
        Disconnect();
    }
    if (!m_pConnection) {
        if (SoundFailure failure = Connect()) {
            return failure;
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
    return {};
}

SoundFailure CInputStream::Connect() {
    {
        std::lock_guard lock(m_mutex);
        m_bBroken = false;
    }
    return m_server.Attach(
        this, [this] { Break(m_pConnection->Fail(SoundError::connectionLost)); }, &m_pConnection);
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
    void OnBroken(const SoundFailure&) override {}
};

} // namespace

SoundFailure CInputStream::KeepOpen(const pa_sample_spec& spec, std::uint32_t fragmentBytes,
                                    std::chrono::milliseconds preRoll) {
    static NoTap opener;
    if (preRoll.count() == 0) {
        {
            std::lock_guard lock(m_mutex);
            m_preRoll = preRoll;
        }
        Detach(&opener); // attached to nothing: lets an unused stream close as usual
        return {};
    }
    if (SoundFailure failure = Attach(&opener, spec)) {
        return failure;
    }
    {
        std::lock_guard lock(m_mutex);
        m_preRoll = preRoll;
    }
    LockLoop();
    SoundFailure failure = Run(fragmentBytes);
    UnlockLoop();
    Detach(&opener);
    return failure;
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

SoundFailure CInputStream::Run(std::uint32_t fragmentBytes) {
    if (!m_pConnection) {
        return {SoundError::noServer, {}};
    }
    {
        std::lock_guard lock(m_mutex);
        if (m_bBroken) {
            return {SoundError::connectionLost, {}};
        }
    }
    if (m_pStream && PA_STREAM_IS_GOOD(pa_stream_get_state(m_pStream))) {
        return {};
    }
    CloseStream();
    return OpenStream(fragmentBytes);
}

SoundFailure CInputStream::OpenStream(std::uint32_t fragmentBytes) {
    m_pStream = pa_stream_new(m_pConnection->Context(), "Take", &m_spec, nullptr);
    if (!m_pStream) {
        return m_pConnection->Fail(SoundError::badFormat);
    }
    {
        std::lock_guard lock(m_mutex);
        m_pRing = std::make_shared<std::vector<char>>(size_t(BytesPerSecond()) * kRingSeconds);
        m_nWritten = 0;
        m_nOverruns = 0;
        m_nLargestBlock = 0;
        m_lastSoundClock = pa_rtclock_now();
        m_lastReading.reset();
        m_settled.reset();
        m_strInputName.clear();
    }
    pa_stream_set_state_callback(m_pStream, &CInputStream::OnStreamState, this);
    pa_stream_set_read_callback(m_pStream, &CInputStream::OnRead, this);
    pa_stream_set_overflow_callback(m_pStream, &CInputStream::OnOverflow, this);
    pa_stream_set_moved_callback(m_pStream, &CInputStream::OnMoved, this);
    const std::uint32_t frame = std::uint32_t(pa_frame_size(&m_spec));
    const auto longest = std::uint32_t(Bytes(pa_usec_t(kLongestFragmentMs) * 1000));
    pa_buffer_attr attr{};
    attr.maxlength = std::uint32_t(-1);
    attr.tlength = std::uint32_t(-1);
    attr.prebuf = std::uint32_t(-1);
    attr.minreq = std::uint32_t(-1);
    attr.fragsize = std::max(frame, std::min(fragmentBytes, longest));
    // No automatic timing updates: the stream asks for a reading only while a mark waits.
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    const char* device = m_strSource.empty() ? nullptr : m_strSource.c_str();
    if (pa_stream_connect_record(m_pStream, device, &attr, flags) < 0) {
        SoundFailure failure = m_pConnection->Fail(SoundError::serverRefused);
        CloseStream();
        return failure;
    }
    SoundFailure failure = m_pConnection->WaitStreamReady(m_pStream);
    if (failure.code == SoundError::noInput && device) {
        failure.code = SoundError::noSuchInput; // the server has no source of that name
    }
    if (failure) {
        CloseStream();
    }
    m_bStreamReady = !failure;
    if (m_bStreamReady) {
        pa_operation_unref(pa_context_get_source_info_by_index(
            m_pConnection->Context(), pa_stream_get_device_index(m_pStream),
            &CInputStream::OnSourceInfo, this));
    }
    return failure;
}

void CInputStream::OnSourceInfo(pa_context*, const pa_source_info* info, int eol, void* self) {
    if (eol || !info) {
        return;
    }
    auto* input = static_cast<CInputStream*>(self);
    std::lock_guard lock(input->m_mutex);
    input->m_strInputName = info->description ? info->description : info->name;
}

void CInputStream::CloseStream() {
    if (!m_pStream) {
        return;
    }
    if (m_pTimingRequest) {
        pa_operation_cancel(m_pTimingRequest);
        pa_operation_unref(m_pTimingRequest);
        m_pTimingRequest = nullptr;
    }
    PlaceWaitingMarks();
    pa_stream_set_moved_callback(m_pStream, nullptr, nullptr);
    ReleaseStream(m_pStream);
    m_bStreamReady = false;
    m_pLastEnd.reset();
}

std::shared_ptr<StreamMark> CInputStream::NewMark(pa_usec_t clock) {
    auto mark = std::make_shared<StreamMark>();
    mark->clock = clock;
    {
        std::lock_guard lock(m_mutex);
        m_waitingMarks.push_back(mark);
    }
    RequestTiming();
    return mark;
}

std::shared_ptr<StreamMark> CInputStream::SpanStart(bool following, pa_usec_t clock) {
    if (following && m_pLastEnd &&
        (m_pLastEnd->heldForNext || clock - std::min(clock, m_pLastEnd->clock) < kFollowOnUsec)) {
        return m_pLastEnd;
    }
    return NewMark(clock);
}

std::shared_ptr<StreamMark> CInputStream::SpanEnd(pa_usec_t clock) {
    m_pLastEnd = NewMark(clock);
    m_pLastEnd->endsTake = true;
    return m_pLastEnd;
}

std::shared_ptr<StreamMark> CInputStream::SpanEndAt(std::uint64_t position) {
    auto mark = std::make_shared<StreamMark>();
    mark->position = position;
    mark->floor = position;
    mark->heldForNext = true;
    mark->endsTake = true;
    mark->clock = pa_rtclock_now();
    {
        std::lock_guard lock(m_mutex);
        if (m_settled && BytesPerSecond() > 0) {
            const double seconds =
                double(std::int64_t(position) - m_settled->position) / BytesPerSecond();
            mark->clock = pa_usec_t(
                std::max<double>(0, double(m_settled->clock) + seconds * double(PA_USEC_PER_SEC)));
        }
    }
    m_pLastEnd = mark;
    return mark;
}

std::uint64_t CInputStream::StartPosition(const StreamMark& mark) const {
    const std::uint64_t at = mark.position.value_or(0);
    if (m_preRoll.count() == 0 || mark.endsTake) {
        return at; // a take that follows on begins where the last one ended
    }
    std::uint64_t earliest = Oldest();
    if (m_pLastEnd && m_pLastEnd->position && m_pLastEnd.get() != &mark) {
        earliest = std::max(earliest, std::min(at, *m_pLastEnd->position));
    }
    const std::uint64_t back = Bytes(pa_usec_t(m_preRoll.count()) * 1000);
    return std::max(earliest, at - std::min(at, back));
}

std::uint64_t CInputStream::Present() const {
    if (!m_settled) {
        return UINT64_MAX;
    }
    const std::int64_t now =
        m_settled->position + std::int64_t(Bytes(pa_rtclock_now() - m_settled->clock));
    return std::uint64_t(std::max<std::int64_t>(now, 0));
}

// At most one reading on its way at a time; the read callback asks again while marks wait.
void CInputStream::RequestTiming() {
    if (m_pTimingRequest || !m_pStream || !m_bStreamReady) {
        return;
    }
    m_pTimingRequest = pa_stream_update_timing_info(m_pStream, &CInputStream::OnTiming, this);
}

void CInputStream::OnTiming(pa_stream* stream, int success, void* self) {
    auto* input = static_cast<CInputStream*>(self);
    if (input->m_pTimingRequest) {
        pa_operation_unref(input->m_pTimingRequest);
        input->m_pTimingRequest = nullptr;
    }
    if (success && stream == input->m_pStream) {
        input->OnTimingSample(pa_stream_get_timing_info(stream));
    }
}

// The stream time of a reading is the position of the sound being captured at the moment
// the server took its figures: what it has written, plus what is still in the source, less
// what a monitored sink has rendered ahead. It is trusted once sound flows
// (before, a source's figures describe a stream that has not started) and while it does not
// come out negative.
void CInputStream::OnTimingSample(const pa_timing_info* info) {
    if (!info || info->write_index_corrupt || info->write_index <= 0) {
        return;
    }
    const std::int64_t usec =
        std::int64_t(pa_bytes_to_usec(std::uint64_t(info->write_index), &m_spec)) +
        std::int64_t(info->source_usec) - std::int64_t(info->sink_usec);
    if (usec < 0) {
        return;
    }
    // The figures hold at the moment the server took them, however late the reply came.
    const pa_usec_t age = std::min(pa_timeval_age(&info->timestamp), pa_rtclock_now());
    std::lock_guard lock(m_mutex);
    const std::optional<pa_usec_t> taken = ReadingMoment(*info, pa_rtclock_now() - age);
    if (!taken) {
        return;
    }
    const TimingSample sample{*taken, std::int64_t(Bytes(pa_usec_t(usec)))};
    const std::int64_t agreement = std::int64_t(Bytes(kAgreementUsec));
    const bool agrees =
        m_lastReading && std::abs(sample.Offset(*this) - m_lastReading->Offset(*this)) <= agreement;
    if (agrees) {
        m_settled = sample;
    }
    // A source whose readings keep jumping still gets its marks placed, by the latest, so
    // that no take holds its sound back for longer than the longest block of a source. The
    // readings of a stalled source stand still: its marks are placed as without readings.
    const bool waitedLong =
        !m_waitingMarks.empty() &&
        sample.clock - std::min(sample.clock, m_waitingMarks.front()->clock) > kLongestWaitUsec;
    if (agrees) {
        PlaceMarks(sample);
    } else if (waitedLong && Stalled()) {
        PlaceAllWaiting();
    } else if (waitedLong) {
        PlaceMarks(sample);
    }
    m_lastReading = sample;
}

// A source that reports no latency at all (nothing waiting in it, no sink rendering ahead,
// nothing on its way to us) counts only the sound it has handed out. Between its deliveries
// that count stands still, so it was the present only when the last of that sound came in,
// not when the server took its figures: a source that hands out two seconds at once would
// otherwise be read a tenth of a second after a burst as a tenth of a second behind, and two
// such readings taken alike after two bursts agree with each other. Its reading is dated at
// that arrival instead. A count that sound arriving since has overtaken cannot be dated (the
// next delivery asks again). Mutex held.
std::optional<pa_usec_t> CInputStream::ReadingMoment(const pa_timing_info& info,
                                                     pa_usec_t taken) const {
    if (info.source_usec != 0 || info.sink_usec != 0) {
        return taken;
    }
    const auto counted = std::uint64_t(info.write_index);
    if (counted < m_nWritten) {
        return std::nullopt;
    }
    if (counted == m_nWritten && m_nWritten > 0) {
        return std::min(taken, m_lastSoundClock);
    }
    return taken; // on its way to us: it has just left the source
}

std::int64_t CInputStream::TimingSample::Offset(const CInputStream& stream) const {
    return position - std::int64_t(stream.Bytes(clock));
}

// Mutex held: every waiting mark gets its position from the reading. While the source
// stalls, nothing past the sound received so far: what it delivers next comes after the marks
// of the stall, and a mark of a moment after its last sound is placed right there.
void CInputStream::PlaceMarks(const TimingSample& sample) {
    const bool stalled = Stalled();
    for (const std::shared_ptr<StreamMark>& mark : m_waitingMarks) {
        const std::int64_t since = mark->clock <= sample.clock
                                       ? -std::int64_t(Bytes(sample.clock - mark->clock))
                                       : std::int64_t(Bytes(mark->clock - sample.clock));
        std::int64_t position = sample.position + since;
        if (stalled && (mark->clock >= m_lastSoundClock || position > std::int64_t(m_nWritten))) {
            position = std::int64_t(m_nWritten);
        }
        Place(*mark, position);
    }
    m_waitingMarks.clear();
    for (Tap* tap : m_taps) {
        tap->OnSound();
    }
}

void CInputStream::Place(StreamMark& mark, std::int64_t position) {
    mark.beforeStream = position < 0 ? std::uint64_t(-position) : 0;
    mark.position = std::max(std::uint64_t(std::max<std::int64_t>(position, 0)), mark.floor);
}

void CInputStream::PlaceWaitingMarks() {
    std::lock_guard lock(m_mutex);
    PlaceAllWaiting();
}

void CInputStream::PlaceAllWaiting() {
    if (m_waitingMarks.empty()) {
        return;
    }
    if (const std::optional<TimingSample> best = m_settled ? m_settled : m_lastReading) {
        PlaceMarks(*best);
        return;
    }
    for (const std::shared_ptr<StreamMark>& mark : m_waitingMarks) {
        Place(*mark, std::int64_t(m_nWritten)); // no reading at all: what has arrived
    }
    m_waitingMarks.clear();
    for (Tap* tap : m_taps) {
        tap->OnSound();
    }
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
    return m_nWritten > RingSize() ? m_nWritten - RingSize() : 0;
}

SoundSpan CInputStream::Span(std::uint64_t from, size_t size) const {
    SoundSpan span;
    span.ring = m_pRing;
    span.position = from;
    if (size == 0 || !m_pRing) {
        return span;
    }
    const size_t at = size_t(from % RingSize());
    span.parts[0] = m_pRing->data() + at;
    span.sizes[0] = std::min(size, RingSize() - at);
    if (span.sizes[0] < size) {
        span.parts[1] = m_pRing->data();
        span.sizes[1] = size - span.sizes[0];
    }
    return span;
}

int CInputStream::PeakSince(std::uint64_t& position) const {
    std::lock_guard lock(m_mutex);
    if (m_preRoll.count() == 0 || m_spec.format != PA_SAMPLE_S16NE || RingSize() == 0) {
        return -1;
    }
    const std::uint64_t end = m_nWritten;
    const std::uint64_t second = BytesPerSecond();
    const std::uint64_t earliest = std::max(Oldest(), end > second ? end - second : 0);
    // A position past the end is one of a stream that has since been opened anew.
    std::uint64_t from = position > end ? earliest : std::max(position, earliest);
    from -= from % sizeof(std::int16_t);
    position = end;
    if (from >= end) {
        return -1;
    }
    const SoundSpan span = Span(from, size_t(end - from));
    int peak = 0;
    for (int part = 0; part < 2; ++part) {
        // The ring holds whole samples at even offsets, so no sample straddles the wrap.
        for (size_t at = 0; at + sizeof(std::int16_t) <= span.sizes[part];
             at += sizeof(std::int16_t)) {
            std::int16_t sample = 0;
            std::memcpy(&sample, span.parts[part] + at, sizeof sample);
            peak = std::max(peak, std::abs(int(sample)));
        }
    }
    return peak;
}

bool CInputStream::Stalled() const {
    const pa_usec_t pause = pa_usec_t(LongestPause().count()) * 1000;
    const pa_usec_t now = pa_rtclock_now();
    return now - std::min(now, m_lastSoundClock) > pause;
}

std::chrono::milliseconds CInputStream::LongestPause() const {
    const std::uint64_t rate = std::max(1u, BytesPerSecond());
    return std::max(kShortestPause, std::chrono::milliseconds(2 * m_nLargestBlock * 1000 / rate));
}

CInputStream::SpanTime CInputStream::TimeOf(const StreamMark& start, const StreamMark& end) const {
    const std::uint64_t span = Bytes(end.clock - std::min(end.clock, start.clock));
    const std::uint64_t from = start.position.value_or(0);
    const std::uint64_t delivered =
        end.position.value_or(from) - std::min(end.position.value_or(from), from);
    const std::uint64_t pause = Bytes(pa_usec_t(LongestPause().count()) * 1000);
    const std::uint64_t late = std::min(start.beforeStream, span);
    const std::uint64_t gaps = span - std::min(span, late + delivered);
    SpanTime time{0, gaps > pause ? gaps : 0};
    if (start.beforeStream > pause) {
        time.stalled += late;
    } else {
        time.lateStart = start.beforeStream;
    }
    return time;
}

std::uint32_t CInputStream::BytesPerSecond() const {
    return std::uint32_t(pa_bytes_per_second(&m_spec));
}

void CInputStream::Append(const char* data, size_t size) {
    m_nLargestBlock = std::max<std::uint64_t>(m_nLargestBlock, size);
    std::vector<char>& ring = *m_pRing;
    while (size > 0) {
        const size_t at = size_t(m_nWritten % ring.size());
        const size_t part = std::min(size, ring.size() - at);
        if (data) {
            std::memcpy(ring.data() + at, data, part);
            data += part;
        } else {
            std::memset(ring.data() + at, 0, part); // a hole in the stream: keep the timing
        }
        m_nWritten += part;
        size -= part;
    }
}

void CInputStream::OnRead(pa_stream* stream, size_t, void* self) {
    auto* input = static_cast<CInputStream*>(self);
    const void* data = nullptr;
    size_t size = 0;
    bool marksWait = false;
    {
        std::lock_guard lock(input->m_mutex);
        while (pa_stream_readable_size(stream) > 0) {
            if (pa_stream_peek(stream, &data, &size) < 0 || size == 0) {
                break;
            }
            input->Append(static_cast<const char*>(data), size);
            input->m_lastSoundClock = pa_rtclock_now();
            pa_stream_drop(stream);
        }
        for (Tap* tap : input->m_taps) {
            tap->OnSound();
        }
        marksWait = !input->m_waitingMarks.empty();
    }
    if (marksWait) {
        input->RequestTiming();
    }
}

// A stream that fails while the connection holds lost its source: the server does not move
// it elsewhere (PA_STREAM_DONT_MOVE), so the take ends with the input it began with.
void CInputStream::OnStreamState(pa_stream* stream, void* self) {
    auto* input = static_cast<CInputStream*>(self);
    if (input->m_pStream == stream && input->m_bStreamReady &&
        !PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) {
        const bool connected =
            PA_CONTEXT_IS_GOOD(pa_context_get_state(input->m_pConnection->Context()));
        input->Break(connected ? SoundFailure{SoundError::inputGone, {}}
                               : input->m_pConnection->Fail(SoundError::connectionLost));
    }
    input->m_pConnection->Signal();
}

// A server that moves the stream all the same records from another input now.
void CInputStream::OnMoved(pa_stream* stream, void* self) {
    auto* input = static_cast<CInputStream*>(self);
    if (input->m_pStream == stream) {
        input->Break({SoundError::inputGone, {}});
    }
}

void CInputStream::OnOverflow(pa_stream*, void* self) {
    auto* input = static_cast<CInputStream*>(self);
    std::lock_guard lock(input->m_mutex);
    ++input->m_nOverruns;
}

// On the loop thread: every tap learns that nothing more arrives; the next Attach opens the
// stream anew, on the default input of that moment or on the named source again.
void CInputStream::Break(const SoundFailure& why) {
    std::lock_guard lock(m_mutex);
    if (m_bBroken) {
        return;
    }
    m_bBroken = true;
    PlaceAllWaiting(); // the sound that has arrived goes to its takes first
    for (Tap* tap : m_taps) {
        tap->OnBroken(why);
    }
}
