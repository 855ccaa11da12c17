#include "audio/CSoundIn.h"

#include "audio/CMonitorTarget.h"
#include "platform/ReportDiagnostic.h"

#include <algorithm>
#include <new>

namespace {

constexpr int kQueuedBuffers = 3;
// How long the destructor lets ended captures take the sound still on its way.
constexpr std::chrono::milliseconds kEndWait{1000};

} // namespace

CSoundIn::CSoundIn() {
    // The thread starts with the first capture: a list that never records costs no thread.
}

CSoundIn::~CSoundIn() {
    Stop();
    if (!AwaitCaptures(kEndWait)) {
        EndAllNow();
        AwaitCaptures(kEndWait);
    }
    ExitThread();
    for (WAVEHDR* header : m_strandedHeaders) {
        delete[] header->lpData;
        delete header;
    }
}

std::chrono::milliseconds CSoundIn::OnIdle() {
    return m_pIdleCallback ? m_pIdleCallback(m_pOwner) : std::chrono::milliseconds(0);
}

void CSoundIn::OnThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == MM_WIM_DATA) {
        OnWIM_DATA(wParam, lParam);
    } else if (message == MM_WIM_FINISHED) {
        OnWIM_FINISHED(wParam, lParam);
    } else if (message == MM_WIM_FAILED) {
        OnWIM_FAILED(wParam, lParam);
    }
}

MMRESULT CSoundIn::KeepInputOpen(unsigned preRollMs, UINT input) {
    const CWaveFormat format;
    return waveInKeepOpen(format.GetFormat(), preRollMs, format.BufferBytes(), input);
}

int CSoundIn::InputPeakSince(std::uint64_t& position) {
    return waveInPeakSince(&position);
}

bool CSoundIn::Start(WAVEFORMATEX* format, bool following, UINT input) {
    if (CMonitorTarget* monitor = m_pMonitor.load()) {
        monitor->RestartMonitor();
    }
    if (m_bRecording || !m_pCallback || !m_pOwner) {
        m_nLastStartError = MMSYSERR_INVALPARAM;
        return false;
    }
    if (format) {
        m_Format = *format;
    }
    CreateThread(); // on first use; a running thread is kept
    HWAVEIN device = nullptr;
    MMRESULT result = waveInOpen(&device, input, &m_Format, Callback(), 0, CALLBACK_THREAD);
    if (result != MMSYSERR_NOERROR) {
        ReportWaveInError(result, "in Start()");
        m_nLastStartError = result;
        return false;
    }
    {
        std::lock_guard lock(m_capturesLock);
        m_captures.push_back({device, ++m_nGeneration});
    }
    m_hWaveIn = device;
    for (int i = 0; i < kQueuedBuffers; ++i) {
        AddInputBufferToQueue();
    }
    m_bRecording = true;
    result = following ? waveInStartFollowing(device) : waveInStart(device);
    if (result != MMSYSERR_NOERROR) {
        ReportWaveInError(result, "in Start()");
        m_bRecording = false;
        m_hWaveIn = nullptr;
        CloseAfterFailedStart(device);
        m_nLastStartError = result;
        return false;
    }
    m_nLastStartError = MMSYSERR_NOERROR;
    return true;
}

// The queued buffers come back to the capture thread empty, which releases them and then
// closes the device.
void CSoundIn::CloseAfterFailedStart(HWAVEIN device) {
    const MMRESULT result = waveInReset(device);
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
        std::lock_guard lock(m_capturesLock); // counted before the device can hand it back
        result = waveInAddBuffer(m_hWaveIn, header, sizeof(WAVEHDR));
        if (result == MMSYSERR_NOERROR) {
            ++Find(header->dwUser)->queued;
            ++m_nQueuedBuffers;
        }
    }
    if (result != MMSYSERR_NOERROR) {
        ReportWaveInError(result, "in AddInputBufferToQueue()");
        delete[] header->lpData;
        delete header;
    }
}

CSoundIn::Capture* CSoundIn::Find(DWORD_PTR id) {
    const auto found = std::find_if(m_captures.begin(), m_captures.end(),
                                    [id](const Capture& capture) { return capture.id == id; });
    return found == m_captures.end() ? nullptr : &*found;
}

CSoundIn::Capture* CSoundIn::FindDevice(HWAVEIN device) {
    const auto found =
        std::find_if(m_captures.begin(), m_captures.end(),
                     [device](const Capture& capture) { return capture.device == device; });
    return found == m_captures.end() ? nullptr : &*found;
}

// A full buffer goes back to the device, which may have more sound for it; a partly filled
// or empty one was handed back at the capture's end and is released.
void CSoundIn::OnWIM_DATA(WPARAM wParam, LPARAM lParam) {
    auto* header = reinterpret_cast<WAVEHDR*>(lParam);
    const MMRESULT result = waveInUnprepareHeader(HWAVEIN(wParam), header, sizeof(WAVEHDR));
    if (result != MMSYSERR_NOERROR) {
        ReportWaveInError(result, "in OnWIM_DATA()");
        StrandBuffer(header);
        return;
    }
    if (header->dwBytesRecorded > 0) {
        Deliver(header);
    }
    if (header->dwBytesRecorded == header->dwBufferLength && Requeue(HWAVEIN(wParam), header)) {
        return;
    }
    ReleaseBuffer(header);
}

void CSoundIn::Deliver(WAVEHDR* header) {
    CBuffer buffer(header->lpData, header->dwBytesRecorded);
    if (CMonitorTarget* monitor = m_pMonitor.load()) {
        monitor->DrawSamples(reinterpret_cast<const short*>(buffer.m_pData), buffer.m_dwLength / 2);
    }
    m_nDelivering = header->dwUser;
    m_pCallback(&buffer, m_pOwner);
}

bool CSoundIn::Requeue(HWAVEIN device, WAVEHDR* header) {
    MMRESULT result = waveInPrepareHeader(device, header, sizeof(WAVEHDR));
    if (result == MMSYSERR_NOERROR) {
        result = waveInAddBuffer(device, header, sizeof(WAVEHDR));
    }
    if (result == WAVERR_FINISHED || result == WAVERR_CONNECTIONLOST) {
        waveInUnprepareHeader(device, header, sizeof(WAVEHDR));
        return false; // the capture is over: nothing to report
    }
    if (result != MMSYSERR_NOERROR) {
        ReportWaveInError(result, "in OnWIM_DATA()");
        return false;
    }
    return true;
}

// Kept counted in m_nQueuedBuffers, but no longer holding its capture open.
void CSoundIn::StrandBuffer(WAVEHDR* header) {
    m_strandedHeaders.push_back(header);
    LeaveCapture(header->dwUser);
}

void CSoundIn::LeaveCapture(DWORD_PTR id) {
    {
        std::lock_guard lock(m_capturesLock);
        if (Capture* capture = Find(id)) {
            --capture->queued;
        }
    }
    EndIfOver(id);
}

// Freed and uncounted before its capture may end.
void CSoundIn::ReleaseBuffer(WAVEHDR* header) {
    const DWORD_PTR id = header->dwUser;
    delete[] header->lpData;
    delete header;
    --m_nQueuedBuffers;
    LeaveCapture(id);
}

void CSoundIn::OnWIM_FINISHED(WPARAM, LPARAM lParam) {
    EndOver(HWAVEIN(lParam), MMSYSERR_NOERROR);
}

// The sound server went away: the capture ended by itself.
void CSoundIn::OnWIM_FAILED(WPARAM wParam, LPARAM lParam) {
    ReportWaveInError(MMRESULT(wParam), "in OnWIM_FAILED()");
    EndOver(HWAVEIN(lParam), MMRESULT(wParam));
}

// The device delivers no more: after a stop, or by itself with failure, when it was the
// running capture, which then is no longer.
void CSoundIn::EndOver(HWAVEIN device, MMRESULT failure) {
    DWORD_PTR id = 0;
    {
        std::lock_guard lock(m_capturesLock);
        Capture* capture = FindDevice(device);
        if (!capture) {
            return;
        }
        capture->over = true;
        capture->failure = failure;
        id = capture->id;
        HWAVEIN running = device;
        if (failure != MMSYSERR_NOERROR && m_hWaveIn.compare_exchange_strong(running, nullptr)) {
            m_bRecording = false;
        }
    }
    EndIfOver(id);
}

// Once the device delivers no more and every buffer of the capture is back, the device
// closes and the owner learns that the capture is over.
void CSoundIn::EndIfOver(DWORD_PTR id) {
    CaptureEnd end{id, 0, 0, 0, 0, {}};
    {
        std::lock_guard lock(m_capturesLock);
        Capture* capture = Find(id);
        if (!capture || !capture->over || capture->queued > 0 || !capture->device) {
            return;
        }
        WaveInStatus status{};
        waveInGetStatus(capture->device, &status);
        end = {id,
               capture->failure,
               status.lostBytes,
               status.overruns,
               status.lateStartBytes,
               status.inputName};
        const MMRESULT result = waveInClose(capture->device);
        if (result != MMSYSERR_NOERROR) {
            ReportWaveInError(result, "in Stop()");
        }
        capture->device = nullptr;
    }
    if (m_pEndCallback) {
        m_nDelivering = id;
        m_pEndCallback(end, m_pOwner);
    }
    // Listed until the owner is done with it, so AwaitCaptures returns only after that.
    {
        std::lock_guard lock(m_capturesLock);
        std::erase_if(m_captures, [id](const Capture& c) { return c.id == id; });
    }
    m_capturesChanged.notify_all();
}

void CSoundIn::Stop() {
    if (!m_bRecording) {
        return;
    }
    const HWAVEIN device = m_hWaveIn;
    // On this thread the owner gave up the take: nothing of the sound still on its way is wanted.
    const MMRESULT result = IsCurrentThread() ? waveInReset(device) : waveInFinish(device);
    if (result != MMSYSERR_NOERROR) {
        ReportWaveInError(result, "in Stop()");
        return;
    }
    std::lock_guard lock(m_capturesLock);
    HWAVEIN running = device;
    if (m_hWaveIn.compare_exchange_strong(running, nullptr)) {
        m_bRecording = false;
    }
}

bool CSoundIn::AwaitCaptures(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_capturesLock);
    return m_capturesChanged.wait_for(lock, timeout, [this] {
        return std::all_of(m_captures.begin(), m_captures.end(), [this](const Capture& capture) {
            return capture.device == m_hWaveIn.load() && !capture.over;
        });
    });
}

void CSoundIn::EndAllNow() {
    Stop();
    // Held while the devices reset, so none of them closes meanwhile.
    std::lock_guard lock(m_capturesLock);
    for (const Capture& capture : m_captures) {
        if (!capture.over && capture.device) {
            waveInReset(capture.device);
        }
    }
}

void CSoundIn::ReportWaveInError(MMRESULT code, const char* where) {
    char text[100];
    waveInGetErrorText(code, text, sizeof text);
    ReportDiagnostic("WAVEIN:%x:%s %s", code, text, where);
}
