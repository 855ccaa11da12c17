#pragma once

#include "audio/CBuffer.h"
#include "audio/CWaveFormat.h"
#include "platform/CWinThread.h"
#include "platform/WaveIn.h"

#include <atomic>
#include <mutex>
#include <vector>

// The capture thread: keeps three buffers at the default sound input while a take runs
// and hands every filled one to its owner through m_pCallback, on this thread.
// The thread starts in the constructor and runs until the object is destroyed.
class CSoundIn : public CWinThread, public CWaveFormat {
public:
    // Tells the owner, on the capture thread, that the capture ended by itself (the
    // sound server went away); the code says why. The capture is already stopped.
    using EndCallback = void (*)(MMRESULT code, void* owner);

    CSoundIn();
    ~CSoundIn() override;

    // Begins capturing, with format copied in first, or for null with the current one.
    // Refused (false) while capturing or before the callback and owner are set.
    virtual bool Start(WAVEFORMATEX* format);
    // Ends the capture: the device hands back its buffers, 500 ms pass, the device closes.
    // Safe from the owner's callback on the capture thread. No delivery runs once it returns.
    virtual void Stop();

    bool IsRecording() const { return m_bRecording.load(); }
    // Returns once no delivery is running (from any thread but the capture thread).
    void AwaitDelivery();
    // The code of the device call that made the last Start fail, 0 after a successful one.
    MMRESULT LastStartError() const { return m_nLastStartError.load(); }
    // Buffers' worth of sound lost in the last capture because the thread fell behind.
    DWORD DroppedBuffers() const { return m_nDroppedBuffers.load(); }

    BufferCallback m_pCallback = nullptr;
    void* m_pOwner = nullptr;
    EndCallback m_pEndCallback = nullptr;

protected:
    bool InitInstance() override;
    void OnThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnWIM_DATA(WPARAM wParam, LPARAM lParam);
    void OnWIM_FAILED(WPARAM wParam, LPARAM lParam);
    void AddInputBufferToQueue();
    void ReportWaveInError(MMRESULT code, const char* where);

    std::atomic<bool> m_bRecording{false};
    std::atomic<HWAVEIN> m_hWaveIn{nullptr};
    std::atomic<int> m_nQueuedBuffers{0};
    DWORD m_dwThreadId = 0;

private:
    bool Deliver(WAVEHDR* header);
    bool Requeue(WAVEHDR* header);
    void ReleaseBuffer(WAVEHDR* header);
    void CloseAfterFailedStart();
    void RememberDrops();

    // Held while a buffer is delivered; Stop clears m_bRecording under it, so no
    // delivery runs once Stop has returned.
    std::mutex m_deliveryLock;
    // Set from just before the reset until the device is closed: buffers the reset hands
    // back are never queued again, and a second Stop meanwhile leaves the work to the first.
    std::atomic<bool> m_bStopping{false};
    std::atomic<MMRESULT> m_nLastStartError{0};
    // Tags the buffers of each Start, so a buffer of an earlier capture is never
    // delivered into a later one.
    std::atomic<DWORD_PTR> m_nGeneration{0};
    // Buffers whose unprepare failed: kept counted and freed when the thread has ended.
    std::vector<WAVEHDR*> m_strandedHeaders;
    std::atomic<DWORD> m_nDroppedBuffers{0};
};
