#include "platform/CCapture.h"

#include <pulse/rtclock.h>

#include <algorithm>

namespace {

// How long a capture that finishes now waits for the sound up to its end beyond the time that
// sound needs to arrive at the pace of the stream: as long as the source may pause. A source
// that stalls longer loses the rest. Loop lock held.
std::chrono::milliseconds FinishWait(CInputStream& stream) {
    std::lock_guard lock(stream.Mutex());
    return stream.LongestPause();
}

} // namespace

CCapture::CCapture(CInputStream& stream, std::function<void()> wake, std::function<void()> arrived)
    : m_stream(stream), m_wake(std::move(wake)), m_arrived(std::move(arrived)) {}

CCapture::~CCapture() {
    m_stream.LockLoop();
    m_stream.CancelTimer(m_pFinishTimer);
    m_pFinishTimer = nullptr;
    m_stream.UnlockLoop();
    if (m_bAttached) {
        m_stream.Detach(this);
    }
}

SoundFailure CCapture::Open(const pa_sample_spec& spec) {
    SoundFailure failure = m_stream.Attach(this, spec);
    m_bAttached = !failure;
    return failure;
}

SoundFailure CCapture::Start(bool following, std::uint32_t fragmentBytes) {
    const pa_usec_t key = pa_rtclock_now(); // before the stream opens, which takes a while
    m_stream.LockLoop();
    SoundFailure failure = m_stream.Run(fragmentBytes);
    std::shared_ptr<StreamMark> mark;
    if (!failure) {
        mark = m_stream.SpanStart(following, key);
    }
    {
        std::lock_guard lock(m_stream.Mutex());
        if (!failure) {
            m_bStarted = true;
            m_pStartMark = std::move(mark);
            m_nOverrunsAtStart = m_stream.Overruns();
        }
    }
    m_stream.UnlockLoop();
    return failure;
}

void CCapture::Finish() {
    const pa_usec_t key = pa_rtclock_now();
    m_stream.LockLoop();
    {
        std::lock_guard lock(m_stream.Mutex());
        if (!m_bStarted || m_bFinishing || m_cutAt) {
            if (!m_bStarted && !m_cutAt) {
                m_cutAt = m_nCursor;
            }
            m_stream.UnlockLoop();
            return;
        }
    }
    std::shared_ptr<StreamMark> end = m_stream.SpanEnd(key);
    bool over = false;
    {
        std::lock_guard lock(m_stream.Mutex());
        // Sound taken already stays with this capture, and the next begins after it; a start
        // that has not been placed yet has taken nothing.
        if (m_bPositioned) {
            end->floor = std::max(end->floor, m_nCursor);
            if (end->position) {
                end->position = std::max(*end->position, m_nCursor);
            }
        }
        m_pEndMark = std::move(end);
        m_bFinishing = true;
        WakeAtEnd();
        over = m_bWoken;
    }
    if (!over) {
        m_pFinishTimer =
            m_stream.StartTimer(FinishWait(m_stream), &CCapture::OnFinishTimeout, this);
    }
    m_stream.UnlockLoop();
}

void CCapture::EndNow() {
    std::lock_guard lock(m_stream.Mutex());
    if (m_cutAt) {
        return;
    }
    const std::uint64_t reach = m_bStarted && Position() ? Reach() : m_nCursor;
    if (m_bFinishing && m_pEndMark->position && reach < *m_pEndMark->position) {
        m_nLostBytes += *m_pEndMark->position - reach;
    }
    m_cutAt = reach;
    m_bWoken = true;
    m_wake();
}

void CCapture::HoldBack(std::uint64_t lookahead) {
    std::lock_guard lock(m_stream.Mutex());
    m_nLookahead = lookahead;
}

// The loop lock keeps Finish out meanwhile; the sound up to position has arrived (it was
// peeked at), so no wait for it is timed.
bool CCapture::EndAt(std::uint64_t position) {
    m_stream.LockLoop();
    {
        std::lock_guard lock(m_stream.Mutex());
        if (!m_bStarted || !m_bPositioned || m_bFinishing || m_cutAt) {
            m_stream.UnlockLoop();
            return false;
        }
        position = std::max(position, m_nCursor);
    }
    std::shared_ptr<StreamMark> end = m_stream.SpanEndAt(position);
    {
        std::lock_guard lock(m_stream.Mutex());
        m_pEndMark = std::move(end);
        m_bFinishing = true;
        WakeAtEnd();
    }
    m_stream.UnlockLoop();
    return true;
}

void CCapture::OnFinishTimeout(pa_mainloop_api* api, pa_time_event* event, const timeval*,
                               void* self) {
    api->time_free(event);
    auto* capture = static_cast<CCapture*>(self);
    capture->m_pFinishTimer = nullptr;
    capture->m_stream.PlaceWaitingMarks();
    std::lock_guard lock(capture->m_stream.Mutex());
    if (capture->m_cutAt || !capture->Position()) {
        return;
    }
    const std::uint64_t reach = capture->Reach();
    const std::uint64_t end = capture->m_pEndMark->position.value_or(reach);
    if (reach < end) {
        capture->m_nLostBytes += end - reach;
        capture->m_cutAt = reach;
    }
    capture->m_bWoken = true;
    capture->m_wake();
}

// Once the start mark has its place on the stream's timeline, the capture takes sound from
// there; before, it holds everything back.
bool CCapture::Position() {
    if (m_bPositioned) {
        return true;
    }
    if (!m_pStartMark || !m_pStartMark->position) {
        return false;
    }
    m_bPositioned = true;
    m_nCursor = m_stream.StartPosition(*m_pStartMark);
    m_nWatched = m_nCursor;
    m_nLateStartBytes = m_pStartMark->beforeStream;
    return true;
}

// How far the reader may take now. A monitor delivers what its sink has rendered ahead, and a
// generator renders ahead of time: sound past this moment has not been heard yet.
std::uint64_t CCapture::Reach() const {
    std::uint64_t limit = std::min(m_stream.Written(), m_stream.Present());
    if (m_bFinishing) {
        // Until the end mark is placed, nothing past the sound taken so far.
        limit = std::min(limit, m_pEndMark->position.value_or(m_nCursor));
    }
    if (m_cutAt) {
        limit = std::min(limit, *m_cutAt);
    }
    return std::max(limit, m_nCursor);
}

// What Take may give: all the capture reaches, less what is held back while it runs.
std::uint64_t CCapture::TakeLimit() const {
    const std::uint64_t reach = Reach();
    if (m_bFinishing || m_cutAt) {
        return reach;
    }
    return std::max(reach - std::min(reach, m_nLookahead), m_nCursor);
}

std::optional<std::uint64_t> CCapture::End() const {
    std::optional<std::uint64_t> end;
    if (m_bFinishing && m_pEndMark->position) {
        end = *m_pEndMark->position;
    }
    if (m_cutAt) {
        end = std::min(end.value_or(*m_cutAt), *m_cutAt);
    }
    return end;
}

void CCapture::WakeAtEnd() {
    if (m_bWoken || !Position()) {
        return;
    }
    if (const std::optional<std::uint64_t> end = End(); end && Reach() >= *end) {
        m_bWoken = true;
        m_wake();
    }
}

void CCapture::OnSound() {
    if (m_bFinishing && m_bStarted) {
        WakeAtEnd();
    }
    if (m_arrived && m_bStarted) {
        m_arrived();
    }
}

void CCapture::OnBroken(const SoundFailure& why) {
    if (m_cutAt) {
        return;
    }
    m_failure = why;
    m_cutAt = m_bStarted && Position() ? Reach() : m_nCursor;
    m_bWoken = true;
    m_wake();
}

SoundSpan CCapture::Take(size_t most) {
    std::lock_guard lock(m_stream.Mutex());
    if (!m_bStarted || !Position()) {
        return {};
    }
    const std::uint64_t oldest = m_stream.Oldest();
    if (m_nCursor < oldest) {
        m_nLostBytes += oldest - m_nCursor; // it left the ring before it could be taken
        m_nCursor = oldest;
    }
    const size_t size = size_t(std::min<std::uint64_t>(most, TakeLimit() - m_nCursor));
    SoundSpan span = m_stream.Span(m_nCursor, size);
    m_nCursor += size;
    return span;
}

SoundSpan CCapture::Peek(size_t most) {
    std::lock_guard lock(m_stream.Mutex());
    if (!m_bStarted || !Position()) {
        return {};
    }
    m_nPeeked = std::max({m_nPeeked, m_nCursor, m_stream.Oldest()});
    const std::uint64_t reach = Reach();
    if (reach <= m_nPeeked) {
        return {};
    }
    const size_t size = size_t(std::min<std::uint64_t>(most, reach - m_nPeeked));
    SoundSpan span = m_stream.Span(m_nPeeked, size);
    m_nPeeked += size;
    return span;
}

bool CCapture::Watch(std::vector<char>& into) {
    std::lock_guard lock(m_stream.Mutex());
    if (!m_bStarted || !Position()) {
        return false;
    }
    m_nWatched = std::max(m_nWatched, m_stream.Oldest());
    const std::uint64_t reach = Reach();
    if (reach <= m_nWatched) {
        return false;
    }
    const SoundSpan span = m_stream.Span(m_nWatched, size_t(reach - m_nWatched));
    for (int part = 0; part < 2; ++part) {
        into.insert(into.end(), span.parts[part], span.parts[part] + span.sizes[part]);
    }
    m_nWatched = reach;
    return true;
}

void CCapture::Release(const SoundSpan& span) {
    std::lock_guard lock(m_stream.Mutex());
    const SoundSpan now = m_stream.Span(span.position, 0);
    const std::uint64_t oldest = m_stream.Oldest();
    if (now.ring == span.ring && oldest > span.position) {
        m_nLostBytes += std::min<std::uint64_t>(oldest - span.position, span.Size());
    }
}

bool CCapture::IsOver() {
    std::lock_guard lock(m_stream.Mutex());
    if (m_bStarted) {
        Position();
    }
    const std::optional<std::uint64_t> end = End();
    return end && (!m_bPositioned || m_nCursor >= *end);
}

CCapture::Status CCapture::GetStatus() const {
    std::lock_guard lock(m_stream.Mutex());
    const std::uint64_t overruns = m_stream.Overruns();
    Status status{m_failure, m_nLostBytes,
                  m_bStarted && overruns > m_nOverrunsAtStart ? overruns - m_nOverrunsAtStart : 0,
                  m_nLateStartBytes, m_stream.InputName()};
    // Time from the start to the end that the input delivered nothing for is lost as well.
    if (m_bPositioned && m_pEndMark && m_pEndMark->position) {
        const CInputStream::SpanTime time = m_stream.TimeOf(*m_pStartMark, *m_pEndMark);
        status.lostBytes += time.stalled;
        status.lateStartBytes = time.lateStart;
    }
    return status;
}
