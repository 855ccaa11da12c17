#include "audio/CSoundIn.h"

#include "audio/CMonitorTarget.h"
#include "audio/CPauseDetector.h"
#include "platform/ReportDiagnostic.h"

#include <algorithm>
#include <utility>

namespace {

// How often the writer takes what has arrived while a capture runs.
constexpr std::chrono::milliseconds kWriteStep{250};
// How long the destructor lets ended captures take the sound still on its way.
constexpr std::chrono::milliseconds kEndWait{1000};

// How much of a capture listened to is held back from its owner: the pause, and the time a
// burst after the speech takes to be told from speech, so the end found, a tail after the
// speech, still lies ahead of what was handed over.
std::uint64_t HeldBackBytes(const WAVEFORMATEX& format, const PauseSettings& settings) {
    const double seconds = settings.Bounded().pauseSeconds + CPauseDetector::kShortestSpeech +
                           CPauseDetector::kBridgeSeconds + 2 * CPauseDetector::kBlockSeconds;
    return std::uint64_t(seconds * format.nSamplesPerSec) * format.nBlockAlign;
}

} // namespace

CSoundIn::CSoundIn(CSoundServer& server, Handlers handlers)
    : m_server(server), m_handlers(std::move(handlers)) {
    // The thread starts with the first capture: a list that never records costs no thread.
}

CSoundIn::~CSoundIn() {
    if (!m_writer.joinable()) {
        return;
    }
    Stop();
    if (!AwaitCaptures(kEndWait)) {
        EndAllNow();
        AwaitCaptures(kEndWait);
    }
    {
        std::lock_guard lock(m_wakeLock);
        m_bQuit = true;
    }
    m_woken.notify_all();
    m_writer.join();
}

SoundFailure CSoundIn::KeepInputOpen(CSoundServer& server, unsigned preRollMs,
                                     const std::string& input) {
    const CWaveFormat format;
    pa_sample_spec spec{};
    SampleSpecFor(*format.GetFormat(), &spec);
    return server.KeepInputOpen(input, spec, format.BufferBytes(),
                                std::chrono::milliseconds(preRollMs));
}

bool CSoundIn::Start(const WAVEFORMATEX* format, bool following, const std::string& input) {
    if (CMonitorTarget* monitor = m_pMonitor.load()) {
        monitor->RestartMonitor();
    }
    if (m_bRecording) {
        m_lastStartFailure = {SoundError::invalid, {}};
        return false;
    }
    if (format) {
        m_Format = *format;
    }
    pa_sample_spec spec{};
    if (!SampleSpecFor(m_Format, &spec)) {
        m_lastStartFailure = {SoundError::badFormat, {}};
        return false;
    }
    if (!m_writer.joinable()) {
        m_writer = std::thread(&CSoundIn::Run, this);
    }
    auto capture = std::make_unique<CCapture>(
        m_server.Input(input), [this] { Wake(); }, m_handlers.onArrival);
    if (SoundFailure failure = capture->Open(spec)) {
        ReportDiagnostic("capture: %s in Start()", failure.Text().c_str());
        m_lastStartFailure = std::move(failure);
        return false;
    }
    CCapture* const started = capture.get();
    std::unique_ptr<CPauseDetector> listener;
    if (m_listen && m_handlers.onPause) {
        listener = std::make_unique<CPauseDetector>(m_Format.nSamplesPerSec, m_Format.nChannels,
                                                    *m_listen);
        started->HoldBack(HeldBackBytes(m_Format, *m_listen));
    }
    {
        // Listed before it starts, so that its first sound finds it.
        std::lock_guard lock(m_capturesLock);
        m_captures.push_back({++m_nGeneration, std::move(capture), std::move(listener)});
        m_pRunning = started;
        // The monitor follows the newest capture from its start: the tail of one before it
        // belongs to the trace that was restarted.
        m_pWatched = started;
        m_watchedTail.clear();
        m_bRecording = true;
    }
    if (SoundFailure failure = started->Start(following, BufferBytes())) {
        ReportDiagnostic("capture: %s in Start()", failure.Text().c_str());
        {
            std::lock_guard lock(m_capturesLock);
            m_pRunning = nullptr;
            m_bRecording = false;
        }
        started->EndNow(); // the writer ends it
        m_lastStartFailure = std::move(failure);
        return false;
    }
    m_lastStartFailure = {};
    Wake(); // a writer with nothing to do sleeps until told
    return true;
}

void CSoundIn::Stop() {
    std::lock_guard lock(m_capturesLock);
    CCapture* running = std::exchange(m_pRunning, nullptr);
    m_bRecording = false;
    if (!running) {
        return;
    }
    // On the writer thread the owner gave up the take: nothing of the sound still on its way
    // is wanted.
    if (IsWriterThread()) {
        running->EndNow();
    } else {
        running->Finish();
    }
}

bool CSoundIn::AwaitCaptures(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_capturesLock);
    return m_capturesChanged.wait_for(lock, timeout, [this] {
        return std::all_of(m_captures.begin(), m_captures.end(), [this](const Capture& each) {
            return each.capture && each.capture.get() == m_pRunning;
        });
    });
}

void CSoundIn::EndAllNow() {
    Stop();
    std::lock_guard lock(m_capturesLock);
    for (const Capture& each : m_captures) {
        if (each.capture) {
            each.capture->EndNow();
        }
    }
}

void CSoundIn::Wake() {
    {
        std::lock_guard lock(m_wakeLock);
        m_bWoken = true;
    }
    m_woken.notify_one();
}

// Wakes every step while a capture runs or finishes, at once when one of them is told to, and
// otherwise when the owner wants its idle call again.
void CSoundIn::Run() {
    m_writerId = std::this_thread::get_id();
    std::unique_lock lock(m_wakeLock);
    while (!m_bQuit) {
        m_bWoken = false;
        lock.unlock();
        OnWIM_DATA();
        std::chrono::milliseconds step =
            m_handlers.onIdle ? m_handlers.onIdle() : std::chrono::milliseconds(0);
        bool capturing = false;
        {
            std::lock_guard captures(m_capturesLock);
            capturing = !m_captures.empty();
        }
        if (capturing) {
            step = step.count() > 0 ? std::min(step, kWriteStep) : kWriteStep;
        }
        lock.lock();
        const auto woken = [this] { return m_bWoken || m_bQuit; };
        if (step.count() > 0) {
            m_woken.wait_for(lock, step, woken);
        } else {
            m_woken.wait(lock, woken);
        }
    }
}

void CSoundIn::OnWIM_DATA() {
    std::vector<Capture*> captures;
    {
        std::lock_guard lock(m_capturesLock);
        for (Capture& each : m_captures) {
            captures.push_back(&each);
        }
    }
    for (Capture* each : captures) {
        if (m_handlers.isReady && !m_handlers.isReady(each->id)) {
            continue;
        }
        HandOver(*each);
        if (each->capture->IsOver()) {
            EndCapture(each->id);
        }
    }
}

// The spans go over at most a second at a time.
void CSoundIn::HandOver(Capture& each) {
    if (each.listener) {
        Listen(each);
    }
    CCapture& capture = *each.capture;
    for (;;) {
        const SoundSpan span = capture.Take(m_Format.nAvgBytesPerSec);
        if (span.Empty()) {
            return;
        }
        if (m_handlers.onSound) {
            m_handlers.onSound(each.id, span);
        }
        capture.Release(span);
    }
}

void CSoundIn::Listen(Capture& each) {
    const std::uint64_t frame = std::max<std::uint64_t>(m_Format.nBlockAlign, 1);
    for (;;) {
        const SoundSpan span = each.capture->Peek(m_Format.nAvgBytesPerSec);
        if (span.Empty()) {
            return;
        }
        std::uint64_t position = span.position;
        for (int part = 0; part < 2 && span.sizes[part] > 0; ++part) {
            const std::optional<std::uint64_t> end =
                each.listener->Listen(reinterpret_cast<const std::int16_t*>(span.parts[part]),
                                      span.sizes[part] / frame, position / frame);
            position += span.sizes[part];
            if (end && each.capture->EndAt(*end * frame)) {
                each.listener.reset();
                m_handlers.onPause(each.id);
                return;
            }
        }
    }
}

bool CSoundIn::DrawNewSound() {
    CMonitorTarget* monitor = m_pMonitor.load();
    if (!monitor) {
        return false;
    }
    std::vector<char> sound;
    {
        std::lock_guard lock(m_capturesLock);
        sound = std::exchange(m_watchedTail, {});
        if (m_pWatched) {
            m_pWatched->Watch(sound);
        }
    }
    if (!sound.empty()) {
        monitor->DrawSamples(reinterpret_cast<const short*>(sound.data()),
                             unsigned(sound.size() / sizeof(short)));
    }
    return !sound.empty();
}

// Every span of the capture is handed over: it lets the stream go, the owner learns that it is
// over, and only then is it no longer listed, so AwaitCaptures returns after that.
void CSoundIn::EndCapture(CaptureId id) {
    std::unique_ptr<CCapture> over;
    bool tail = false;
    {
        std::lock_guard lock(m_capturesLock);
        const auto found = std::find_if(m_captures.begin(), m_captures.end(),
                                        [id](const Capture& each) { return each.id == id; });
        over = std::move(found->capture);
        if (m_pWatched == over.get()) {
            over->Watch(m_watchedTail); // the monitor's next look draws the last of it
            m_pWatched = nullptr;
            tail = !m_watchedTail.empty();
        }
        if (m_pRunning == over.get()) {
            m_pRunning = nullptr; // it ended by itself
            m_bRecording = false;
        }
    }
    if (tail && m_handlers.onArrival) {
        m_handlers.onArrival();
    }
    const CaptureEnd end{id, over->GetStatus()};
    if (end.status.failure) {
        ReportDiagnostic("capture: %s", end.status.failure.Text().c_str());
    }
    over.reset();
    if (m_handlers.onEnd) {
        m_handlers.onEnd(end);
    }
    {
        std::lock_guard lock(m_capturesLock);
        std::erase_if(m_captures, [id](const Capture& each) { return each.id == id; });
    }
    m_capturesChanged.notify_all();
}
