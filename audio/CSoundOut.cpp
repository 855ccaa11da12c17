#include "audio/CSoundOut.h"

#include "platform/ReportDiagnostic.h"

#include <cstdint>
#include <new>

namespace {

constexpr int kQueuedBuffers = 3;

bool HasSound(const CBuffer& buffer) {
    return std::int32_t(buffer.m_dwLength) > 0;
}

void ReleaseBlock(CBuffer& buffer) {
    delete[] buffer.m_pData;
}

} // namespace

CSoundOut::CSoundOut() {
    // The thread starts with the first playback: a list that never plays costs no thread.
}

// Silences the device and lets the thread take back every buffer before it ends, so no
// buffer comes back to a thread that is gone.
CSoundOut::~CSoundOut() {
    {
        std::lock_guard lock(m_lock);
        m_bPlaying = false;
        m_bStartPending = false;
        if (HWAVEOUT device = m_hWaveOut) {
            waveOutReset(device);
        }
    }
    ExitThread();
    for (WAVEHDR* header : m_strandedHeaders) {
        delete[] header->lpData;
        delete header;
    }
    if (HWAVEOUT device = m_hWaveOut.exchange(nullptr)) {
        waveOutClose(device);
    }
}

void CSoundOut::OnThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == MM_WOM_DONE) {
        OnWOM_DONE(wParam, lParam);
    }
}

// Never waits for an earlier playback: while its buffers are still on their way back the
// start is kept, and this thread opens the device once the last of them is back.
bool CSoundOut::Start(WAVEFORMATEX* format) {
    if (!m_pCallback || !m_pOwner) {
        return false;
    }
    CreateThread(); // on first use; a running thread is kept
    std::lock_guard lock(m_lock);
    if (m_bPlaying || m_bStartPending) {
        return false;
    }
    if (format) {
        m_Format = *format;
    }
    if (m_hWaveOut) {
        m_bStartPending = true;
        return true;
    }
    return Open();
}

// Under m_lock: opens the device and queues the first buffers; true when sound plays.
bool CSoundOut::Open() {
    HWAVEOUT device = nullptr;
    const MMRESULT result =
        waveOutOpen(&device, WAVE_MAPPER, &m_Format, Callback(), 0, CALLBACK_THREAD);
    if (result != MMSYSERR_NOERROR) {
        ReportWaveOutError(result, "in start()");
        return false;
    }
    m_hWaveOut = device;
    m_bPlaying = true;
    m_bRefilled = false;
    if (!QueueFirstBuffers()) {
        EndOfSource();
    } else if (m_nQueuedBuffers == 0) {
        m_bPlaying = false; // the device took none of the buffers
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
            ReleaseBlock(buffer);
            return false;
        }
        AddOutputBufferToQueue(&buffer);
    }
    return true;
}

// The buffer's block belongs to the device from here on; when it cannot be queued it is
// released.
void CSoundOut::AddOutputBufferToQueue(CBuffer* buffer) {
    auto* header = new (std::nothrow) WAVEHDR{};
    if (!header) {
        ReleaseBlock(*buffer);
        return;
    }
    header->lpData = buffer->m_pData;
    header->dwBufferLength = buffer->m_dwLength;
    MMRESULT result = waveOutPrepareHeader(m_hWaveOut, header, sizeof(WAVEHDR));
    if (result == MMSYSERR_NOERROR) {
        result = waveOutWrite(m_hWaveOut, header, sizeof(WAVEHDR));
    }
    if (result != MMSYSERR_NOERROR) {
        ReportWaveOutError(result, "in AddOutputBufferToQueue()");
        delete[] header->lpData;
        delete header;
        return;
    }
    ++m_nQueuedBuffers;
}

// The device that the last buffer back leaves drained closes outside the lock, since the
// close waits until its sound is heard, and then a start kept meanwhile opens a new one.
void CSoundOut::OnWOM_DONE(WPARAM, LPARAM lParam) {
    HWAVEOUT drained = nullptr;
    {
        std::lock_guard lock(m_lock);
        auto* header = reinterpret_cast<WAVEHDR*>(lParam);
        const MMRESULT result = waveOutUnprepareHeader(m_hWaveOut, header, sizeof(WAVEHDR));
        if (result != MMSYSERR_NOERROR) {
            ReportWaveOutError(result, "in OnWOM_DONE()");
            m_strandedHeaders.push_back(header);
            return;
        }
        --m_nQueuedBuffers;
        if (!Refill(header)) {
            delete[] header->lpData;
            delete header;
        }
        drained = TakeDrainedDevice();
    }
    if (drained) {
        CloseDevice(drained);
        StartKeptPlayback();
    }
}

// A start kept while the earlier playback ended plays now; when it cannot, its owner hears
// that it has ended. The start counts as kept until the device is open or its owner has
// heard, so that no moment looks idle in between to a thread that does not take the lock.
void CSoundOut::StartKeptPlayback() {
    std::lock_guard lock(m_lock);
    if (!m_bStartPending || m_hWaveOut) {
        return;
    }
    if (!Open() && m_pStartFailed) {
        m_pStartFailed(m_pOwner);
    }
    m_bStartPending = false;
}

// True when the block went on under a new header. A refill asks for at most the length
// the block last played with, so a block that once came back short stays short.
bool CSoundOut::Refill(WAVEHDR* header) {
    if (!m_bPlaying) {
        return false;
    }
    CBuffer buffer(header->lpData, header->dwBufferLength);
    m_pCallback(&buffer, m_pOwner);
    if (!m_bPlaying || !HasSound(buffer)) {
        EndOfSource();
        return false;
    }
    m_bRefilled = true;
    AddOutputBufferToQueue(&buffer);
    delete header;
    if (m_nQueuedBuffers == 0) {
        m_bPlaying = false; // the device took none of the buffers back: nothing is left to play
    }
    return true;
}

// When all the source had went into the first buffers, they play to their end (the device
// hands the last back once the server has played it all) and the last one back closes the
// device. Otherwise the device stops at once, cutting off the sound still queued.
void CSoundOut::EndOfSource() {
    if (m_bRefilled) {
        Stop();
        return;
    }
    m_bPlaying = false;
    const MMRESULT result = waveOutFinish(m_hWaveOut);
    if (result != MMSYSERR_NOERROR) {
        ReportWaveOutError(result, "in EndOfSource()");
    }
}

// The device, once its playback is over and every buffer is back; it is no longer this
// object's then.
HWAVEOUT CSoundOut::TakeDrainedDevice() {
    if (m_bPlaying || m_nQueuedBuffers != 0) {
        return nullptr;
    }
    return m_hWaveOut.exchange(nullptr);
}

void CSoundOut::CloseDevice(HWAVEOUT device) {
    if (!device) {
        return;
    }
    const MMRESULT result = waveOutClose(device);
    if (result != MMSYSERR_NOERROR) {
        ReportWaveOutError(result, "in stop()");
    }
}

void CSoundOut::Stop() {
    std::lock_guard lock(m_lock);
    m_bStartPending = false;
    if (!m_bPlaying.exchange(false)) {
        return;
    }
    const MMRESULT result = waveOutReset(m_hWaveOut);
    if (result != MMSYSERR_NOERROR) {
        ReportWaveOutError(result, "in stop()");
    }
}

void CSoundOut::ReportWaveOutError(MMRESULT code, const char* where) {
    char text[100];
    waveOutGetErrorText(code, text, sizeof text);
    ReportDiagnostic("WAVEOUT:%x:%s %s", code, text, where);
}
