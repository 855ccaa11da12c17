#include "audio/CSoundOut.h"

#include "platform/ReportDiagnostic.h"

#include <cstdint>
#include <new>

namespace {

constexpr int kQueuedBuffers = 3;

bool HasSound(const CBuffer& buffer) {
    return std::int32_t(buffer.m_dwLength) > 0;
}

void ReleaseBlock(char* data) {
    delete[] data;
}

void Report(const SoundFailure& failure, const char* where) {
    ReportDiagnostic("playback: %s %s", failure.Text().c_str(), where);
}

} // namespace

CSoundOut::CSoundOut(CSoundServer& server) : m_server(server) {
    // The thread starts with the first playback: a list that never plays costs no thread.
}

// Silences the stream and lets the thread take back every buffer before it ends, so no
// buffer comes back to a thread that is gone.
CSoundOut::~CSoundOut() {
    {
        std::lock_guard lock(m_lock);
        m_bPlaying = false;
        m_bDraining = false;
        m_bStartPending = false;
        if (CPlaybackStream* device = m_pDevice) {
            device->Reset();
        }
    }
    m_worker.Stop();
    CPlaybackStream* device = nullptr;
    {
        std::lock_guard lock(m_deviceLock);
        device = m_pDevice.exchange(nullptr);
    }
    if (device) {
        device->Close();
        delete device;
    }
}

// Never waits for an earlier playback: while its buffers are still on their way back the
// start is kept, and this thread opens the stream once the last of them is back.
bool CSoundOut::Start(const WAVEFORMATEX* format) {
    if (!m_pCallback || !m_pOwner) {
        return false;
    }
    m_worker.Start(); // on first use; a running thread is kept
    std::lock_guard lock(m_lock);
    if (m_bPlaying || m_bDraining || m_bStartPending) {
        return false;
    }
    if (format) {
        m_Format = *format;
    }
    if (m_pDevice) {
        m_bStartPending = true;
        return true;
    }
    return Open();
}

// Under m_lock: opens the stream and queues the first buffers; true when sound plays. The
// stream hands each played block back to this thread, and a failure too.
bool CSoundOut::Open() {
    pa_sample_spec spec{};
    if (!SampleSpecFor(m_Format, &spec)) {
        Report({SoundError::badFormat, {}}, "in start()");
        return false;
    }
    auto device = std::make_unique<CPlaybackStream>(
        m_server,
        [this](SoundBlock block) {
            if (!m_worker.Post([this, block] { OnWOM_DONE(block); })) {
                ReleaseBlock(block.data);
            }
        },
        [this](const SoundFailure&) { m_worker.Post([this] { OnWOM_FAILED(); }); },
        [this] { m_worker.Post([this] { OnStreamDrained(); }); });
    if (const SoundFailure failure = device->Open(spec)) {
        Report(failure, "in start()");
        return false;
    }
    m_pDevice = device.release();
    m_bPlaying = true;
    if (!QueueFirstBuffers()) {
        EndOfSource(m_nQueuedBuffers > 0);
    } else if (m_nQueuedBuffers == 0) {
        m_bPlaying = false; // the stream took none of the buffers
    }
    const bool plays = m_nQueuedBuffers > 0;
    CloseDevice(TakeDrainedDevice()); // at once when nothing is queued, so nothing was sent
    return plays;
}

// False once the source has no more sound; an empty buffer is never queued.
bool CSoundOut::QueueFirstBuffers() {
    for (int i = 0; i < kQueuedBuffers; ++i) {
        CBuffer buffer(BufferBytes(), false);
        if (!buffer.m_pData) {
            continue;
        }
        m_pCallback(&buffer, m_pOwner);
        if (!m_bPlaying || !HasSound(buffer)) {
            ReleaseBlock(buffer.m_pData);
            return false;
        }
        AddOutputBufferToQueue(&buffer);
    }
    return true;
}

// The buffer's block belongs to the stream from here on; when it cannot be queued it is
// released.
void CSoundOut::AddOutputBufferToQueue(CBuffer* buffer) {
    if (const SoundFailure failure =
            m_pDevice.load()->Write({buffer->m_pData, buffer->m_dwLength})) {
        Report(failure, "in AddOutputBufferToQueue()");
        ReleaseBlock(buffer->m_pData);
        return;
    }
    ++m_nQueuedBuffers;
}

void CSoundOut::OnWOM_DONE(SoundBlock block) {
    {
        std::lock_guard lock(m_lock);
        --m_nQueuedBuffers;
        if (!Refill(block)) {
            ReleaseBlock(block.data);
        }
    }
    CloseWhenOver();
}

// The server or its sink went away: the buffers have come back (or are on their way).
void CSoundOut::OnWOM_FAILED() {
    EndByItself(true);
}

// The server has played all of the playback.
void CSoundOut::OnStreamDrained() {
    EndByItself(false);
}

// The owner learns that the playback has ended, unless a Stop ended it first, while the stream
// still tells where the sound heard lies; then the stream closes once its buffers are back.
void CSoundOut::EndByItself(bool failed) {
    bool ended = false;
    {
        std::lock_guard lock(m_lock);
        const bool played = failed && m_bPlaying.exchange(false);
        const bool drained = m_bDraining.exchange(false);
        ended = played || drained;
    }
    if (ended && m_pEnded) {
        m_pEnded(m_pOwner);
    }
    CloseWhenOver();
}

// The stream, once its playback is over and every buffer is back, closes outside the lock,
// since the close waits until its sound is heard, and then a start kept meanwhile opens a new
// one.
void CSoundOut::CloseWhenOver() {
    CPlaybackStream* over = nullptr;
    {
        std::lock_guard lock(m_lock);
        over = TakeDrainedDevice();
    }
    if (over) {
        CloseDevice(over);
        StartKeptPlayback();
    }
}

// A start kept while the earlier playback ended plays now; when it cannot, its owner hears
// that it has ended. The start counts as kept until the stream is open or its owner has
// heard, so that no moment looks idle in between to a thread that does not take the lock.
void CSoundOut::StartKeptPlayback() {
    std::lock_guard lock(m_lock);
    if (!m_bStartPending || m_pDevice) {
        return;
    }
    if (!Open() && m_pEnded) {
        m_pEnded(m_pOwner);
    }
    m_bStartPending = false;
}

// True when the block went on. A refill asks for at most the length the block last played
// with, so a block that once came back short stays short.
bool CSoundOut::Refill(SoundBlock block) {
    if (!m_bPlaying) {
        return false;
    }
    CBuffer buffer(block.data, block.length);
    m_pCallback(&buffer, m_pOwner);
    if (!m_bPlaying || !HasSound(buffer)) {
        EndOfSource(true);
        return false;
    }
    AddOutputBufferToQueue(&buffer);
    if (m_nQueuedBuffers == 0) {
        m_bPlaying = false; // the stream took none of the buffers back: nothing is left to play
    }
    return true;
}

// The sound given to the stream plays to its end: the stream drains, and the playback ends
// once the server reports all of it heard. A playback that gave the stream nothing (sent
// false) ends here.
void CSoundOut::EndOfSource(bool sent) {
    const bool playing = m_bPlaying.exchange(false);
    if (playing && sent) {
        m_bDraining = true;
        m_pDevice.load()->Finish();
    }
}

// The stream, once its playback is over and every buffer is back; it is no longer this
// object's then.
CPlaybackStream* CSoundOut::TakeDrainedDevice() {
    if (m_bPlaying || m_bDraining || m_nQueuedBuffers != 0) {
        return nullptr;
    }
    std::lock_guard lock(m_deviceLock);
    return m_pDevice.exchange(nullptr);
}

std::optional<std::chrono::microseconds> CSoundOut::HeardTime() const {
    std::lock_guard lock(m_deviceLock);
    CPlaybackStream* device = m_pDevice;
    return device ? device->HeardTime() : std::nullopt;
}

void CSoundOut::CloseDevice(CPlaybackStream* device) {
    if (!device) {
        return;
    }
    device->Close();
    delete device;
}

// A playback that drains is cut off as well; its stream may hold no buffer to come back, so
// this thread is asked to close it.
void CSoundOut::Stop() {
    std::lock_guard lock(m_lock);
    m_bStartPending = false;
    const bool playing = m_bPlaying.exchange(false);
    const bool draining = m_bDraining.exchange(false);
    if (!playing && !draining) {
        return;
    }
    m_pDevice.load()->Reset();
    m_worker.Post([this] { CloseWhenOver(); });
}
