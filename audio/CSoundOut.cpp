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
    if (m_bPlaying || m_bStartPending) {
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
        [this](const SoundFailure&) { m_worker.Post([this] { OnWOM_FAILED(); }); });
    if (const SoundFailure failure = device->Open(spec)) {
        Report(failure, "in start()");
        return false;
    }
    m_pDevice = device.release();
    m_bPlaying = true;
    m_bRefilled = false;
    if (!QueueFirstBuffers()) {
        EndOfSource();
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

// The stream that the last buffer back leaves drained closes outside the lock, since the
// close waits until its sound is heard, and then a start kept meanwhile opens a new one.
void CSoundOut::OnWOM_DONE(SoundBlock block) {
    CPlaybackStream* drained = nullptr;
    {
        std::lock_guard lock(m_lock);
        --m_nQueuedBuffers;
        if (!Refill(block)) {
            ReleaseBlock(block.data);
        }
        drained = TakeDrainedDevice();
    }
    if (drained) {
        CloseDevice(drained);
        StartKeptPlayback();
    }
}

// The server or its sink went away: the buffers have come back (or are on their way), and
// the owner learns that the playback has ended.
void CSoundOut::OnWOM_FAILED() {
    bool ended = false;
    {
        std::lock_guard lock(m_lock);
        ended = m_bPlaying.exchange(false);
    }
    if (ended && m_pEnded) {
        m_pEnded(m_pOwner);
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
        EndOfSource();
        return false;
    }
    m_bRefilled = true;
    AddOutputBufferToQueue(&buffer);
    if (m_nQueuedBuffers == 0) {
        m_bPlaying = false; // the stream took none of the buffers back: nothing is left to play
    }
    return true;
}

// When all the source had went into the first buffers, they play to their end (the stream
// hands the last back once the server has played it all) and the last one back closes the
// stream. Otherwise the stream stops at once, cutting off the sound still queued.
void CSoundOut::EndOfSource() {
    if (m_bRefilled) {
        Stop();
        return;
    }
    m_bPlaying = false;
    m_pDevice.load()->Finish();
}

// The stream, once its playback is over and every buffer is back; it is no longer this
// object's then.
CPlaybackStream* CSoundOut::TakeDrainedDevice() {
    if (m_bPlaying || m_nQueuedBuffers != 0) {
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

void CSoundOut::Stop() {
    std::lock_guard lock(m_lock);
    m_bStartPending = false;
    if (!m_bPlaying.exchange(false)) {
        return;
    }
    m_pDevice.load()->Reset();
}
