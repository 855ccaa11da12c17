#include "audio/CSoundIn.h"

#include "audio/CMonitorTarget.h"
#include "audio/ReportDiagnostic.h"

#include <chrono>
#include <new>
#include <thread>

namespace {

constexpr int kQueuedBuffers = 3;
constexpr std::chrono::milliseconds kStopPause{500};

} // namespace

CSoundIn::CSoundIn() {
    CreateThread();
}

CSoundIn::~CSoundIn() {
    if (m_bRecording) {
        Stop();
    }
    ExitThread();
    for (WAVEHDR* header : m_strandedHeaders) {
        delete[] header->lpData;
        delete header;
    }
}

bool CSoundIn::InitInstance() {
    m_dwThreadId = m_nThreadID;
    return true;
}

void CSoundIn::OnThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == MM_WIM_DATA) {
        OnWIM_DATA(wParam, lParam);
    } else if (message == MM_WIM_FAILED) {
        OnWIM_FAILED(wParam, lParam);
    }
}

bool CSoundIn::Start(WAVEFORMATEX* format) {
    if (CMonitorTarget* monitor = g_pRecordDlg.load()) {
        monitor->RestartMonitor();
    }
    if (m_bRecording || !m_pCallback || !m_pOwner) {
        m_nLastStartError = MMSYSERR_INVALPARAM;
        return false;
    }
    if (format) {
        m_Format = *format;
    }
    m_nDroppedBuffers = 0;
    ++m_nGeneration;
    HWAVEIN device = nullptr;
    MMRESULT result = waveInOpen(&device, WAVE_MAPPER, &m_Format, m_dwThreadId, 0, CALLBACK_THREAD);
    if (result != MMSYSERR_NOERROR) {
        ReportWaveInError(result, "in Start()");
        m_nLastStartError = result;
        return false;
    }
    m_hWaveIn = device;
    for (int i = 0; i < kQueuedBuffers; ++i) {
        AddInputBufferToQueue();
    }
    // Set before the device starts, so the first buffer it returns is delivered.
    m_bRecording = true;
    result = waveInStart(device);
    if (result != MMSYSERR_NOERROR) {
        ReportWaveInError(result, "in Start()");
        m_bRecording = false;
        CloseAfterFailedStart();
        m_nLastStartError = result;
        return false;
    }
    m_nLastStartError = MMSYSERR_NOERROR;
    return true;
}

// The queued buffers come back to the capture thread, which releases them, as the
// capture is not running.
void CSoundIn::CloseAfterFailedStart() {
    HWAVEIN device = m_hWaveIn.exchange(nullptr);
    MMRESULT result = waveInReset(device);
    if (result == MMSYSERR_NOERROR) {
        result = waveInClose(device);
    }
    if (result != MMSYSERR_NOERROR) {
        ReportWaveInError(result, "in Start()");
    }
}

void CSoundIn::AddInputBufferToQueue() {
    auto* header = new (std::nothrow) WAVEHDR{};
    if (!header) {
        return;
    }
    CBuffer block(BufferBytes(), false);
    if (!block.m_pData) {
        delete header;
        return;
    }
    header->lpData = block.m_pData;
    header->dwBufferLength = block.m_dwLength;
    header->dwUser = m_nGeneration;
    MMRESULT result = waveInPrepareHeader(m_hWaveIn, header, sizeof(WAVEHDR));
    if (result == MMSYSERR_NOERROR) {
        result = waveInAddBuffer(m_hWaveIn, header, sizeof(WAVEHDR));
    }
    if (result != MMSYSERR_NOERROR) {
        ReportWaveInError(result, "in AddInputBufferToQueue()");
        delete[] header->lpData;
        delete header;
        return;
    }
    ++m_nQueuedBuffers;
}

void CSoundIn::OnWIM_DATA(WPARAM, LPARAM lParam) {
    auto* header = reinterpret_cast<WAVEHDR*>(lParam);
    const MMRESULT result = waveInUnprepareHeader(m_hWaveIn, header, sizeof(WAVEHDR));
    if (result != MMSYSERR_NOERROR) {
        ReportWaveInError(result, "in OnWIM_DATA()");
        m_strandedHeaders.push_back(header);
        return;
    }
    if (!Deliver(header)) {
        ReleaseBuffer(header);
    }
}

// True when the buffer was delivered and is back at the device. Only full buffers are
// delivered: a partly filled one was handed back by a reset or a lost connection, and the
// capture is ending.
bool CSoundIn::Deliver(WAVEHDR* header) {
    if (!m_bRecording) {
        return false; // also keeps a Stop on this thread from waiting for its own lock
    }
    std::lock_guard lock(m_deliveryLock);
    if (!m_bRecording || header->dwUser != m_nGeneration ||
        header->dwBytesRecorded != header->dwBufferLength) {
        return false;
    }
    CBuffer buffer(header->lpData, header->dwBytesRecorded);
    if (CMonitorTarget* monitor = g_pRecordDlg.load()) {
        monitor->DrawSamples(reinterpret_cast<const short*>(buffer.m_pData), buffer.m_dwLength / 2);
    }
    m_pCallback(&buffer, m_pOwner);
    return Requeue(header);
}

bool CSoundIn::Requeue(WAVEHDR* header) {
    if (!m_bRecording || m_bStopping) {
        return false;
    }
    MMRESULT result = waveInPrepareHeader(m_hWaveIn, header, sizeof(WAVEHDR));
    if (result == MMSYSERR_NOERROR) {
        result = waveInAddBuffer(m_hWaveIn, header, sizeof(WAVEHDR));
    }
    if (result != MMSYSERR_NOERROR) {
        ReportWaveInError(result, "in OnWIM_DATA()");
        return false;
    }
    return true;
}

void CSoundIn::ReleaseBuffer(WAVEHDR* header) {
    delete[] header->lpData;
    delete header;
    --m_nQueuedBuffers;
}

void CSoundIn::OnWIM_FAILED(WPARAM, LPARAM) {
    if (!m_bRecording) {
        return; // also when a Stop on this thread pumps its messages, holding the lock
    }
    MMRESULT failure = MMSYSERR_NOERROR;
    {
        // Held through the Stop, so a Stop from another thread waits until this one is done.
        std::lock_guard lock(m_deliveryLock);
        if (!m_bRecording) {
            return;
        }
        WaveInStatus status{};
        waveInGetStatus(m_hWaveIn, &status);
        failure = status.failure;
        if (failure == MMSYSERR_NOERROR) {
            return; // from a device closed since
        }
        ReportWaveInError(failure, "in OnWIM_FAILED()");
        Stop();
    }
    if (m_pEndCallback) {
        m_pEndCallback(failure, m_pOwner);
    }
}

void CSoundIn::AwaitDelivery() {
    if (!IsCurrentThread()) {
        std::lock_guard barrier(m_deliveryLock);
    }
}

void CSoundIn::Stop() {
    const bool onCaptureThread = IsCurrentThread();
    bool idle = false;
    if (!m_bRecording || !m_bStopping.compare_exchange_strong(idle, true)) {
        // Idle, or another Stop is at work: once no delivery runs, the capture is over.
        AwaitDelivery();
        return;
    }
    HWAVEIN device = m_hWaveIn;
    MMRESULT result = waveInReset(device);
    if (result != MMSYSERR_NOERROR) {
        ReportWaveInError(result, "in Stop()");
        m_bStopping = false;
        return;
    }
    {
        std::unique_lock lock(m_deliveryLock, std::defer_lock);
        if (!onCaptureThread) {
            lock.lock();
        }
        m_bRecording = false;
    }
    RememberDrops();
    if (onCaptureThread) {
        // The buffers the reset handed back wait in this thread's own queue.
        PumpMessages();
    }
    std::this_thread::sleep_for(kStopPause);
    result = waveInClose(device);
    if (result != MMSYSERR_NOERROR) {
        ReportWaveInError(result, "in Stop()");
    }
    m_hWaveIn = nullptr;
    m_bStopping = false;
    if (m_nQueuedBuffers != 0) {
        ReportDiagnostic("Still %d buffers in waveIn queue!", m_nQueuedBuffers.load());
    }
}

void CSoundIn::RememberDrops() {
    WaveInStatus status{};
    waveInGetStatus(m_hWaveIn, &status);
    const DWORD bufferBytes = BufferBytes() ? BufferBytes() : 1;
    m_nDroppedBuffers = (status.droppedBytes + bufferBytes - 1) / bufferBytes + status.overruns;
}

void CSoundIn::ReportWaveInError(MMRESULT code, const char* where) {
    char text[100];
    waveInGetErrorText(code, text, sizeof text);
    ReportDiagnostic("WAVEIN:%x:%s %s", code, text, where);
}
