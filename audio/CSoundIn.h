#pragma once

#include "platform/CWinThread.h"
#include "platform/WaveIn.h"
#include "wave/CBuffer.h"
#include "wave/CWaveFormat.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class CMonitorTarget;

// The capture thread: keeps three buffers at a sound input while a capture runs
// and hands every filled one to its owner through m_pCallback, on this thread. A capture
// begins at the moment of Start and ends at the moment of Stop; the sound up to that moment
// is still delivered as it arrives (a source may deliver in large blocks), so one capture may
// be finishing while the next already runs. The end callback tells when a capture is over.
// The thread starts with the first capture and runs until the object is destroyed.
class CSoundIn : public CWinThread, public CWaveFormat {
public:
    // A capture that is over: every buffer of it delivered, its device closed.
    struct CaptureEnd {
        DWORD_PTR capture;                // the number Start gave it
        MMRESULT failure;                 // 0 after a Stop; otherwise why it ended by itself
        std::uint64_t lostBytes;          // sound the capture could not keep
        std::uint64_t overruns;           // overruns the sound server reported meanwhile
        std::uint64_t lateStartBytes = 0; // how late after its start its first sound came
        std::string inputName;            // the description of the input it recorded from
    };
    using EndCallback = void (*)(const CaptureEnd& end, void* owner);
    // Called on the capture thread when no buffer waits; returns how long until it wants to be
    // called again (zero: not before the next buffer).
    using IdleCallback = std::chrono::milliseconds (*)(void* owner);

    CSoundIn();
    ~CSoundIn() override;

    // Begins a capture at this moment, with format copied in first, or for null with the
    // current one; following: exactly where the capture that ended last ended, when that was a
    // moment ago (a take that follows on from the last at the same key); input: the device
    // id of the sound input (WAVE_MAPPER: the default). Refused (false) while a capture runs
    // or before the callback and owner are set.
    virtual bool Start(WAVEFORMATEX* format, bool following = false, UINT input = WAVE_MAPPER);
    // Ends the running capture at this moment and returns at once. On the capture thread
    // (from the owner's callback) the capture ends at once, without the sound still on its way.
    virtual void Stop();

    bool IsRecording() const { return m_bRecording.load(); }
    // The number the next Start gives its capture, and during m_pCallback and the end
    // callback the number of the capture they are about.
    DWORD_PTR NextCapture() const { return m_nGeneration.load() + 1; }
    DWORD_PTR DeliveringCapture() const { return m_nDelivering.load(); }
    // Waits until every capture that has ended is over; false after timeout. Not to be
    // called on the capture thread.
    bool AwaitCaptures(std::chrono::milliseconds timeout);
    // Ends every capture at once: sound that has not arrived yet is lost (and counted).
    void EndAllNow();
    // What every capture is drawn on from now on: each Start restarts it and each buffer is
    // drawn on it before it is handed over; null draws nothing. The monitor must outlive this
    // object, or be replaced first.
    void SetMonitor(CMonitorTarget* monitor) { m_pMonitor = monitor; }
    // The code of the device call that made the last Start fail, 0 after a successful one.
    MMRESULT LastStartError() const { return m_nLastStartError.load(); }
    // With preRollMs above 0: the sound input opens now and stays open, and every capture
    // that does not follow on from another begins preRollMs before its start; with 0, as
    // before. For every capture of the process from input, in the default format.
    static MMRESULT KeepInputOpen(unsigned preRollMs, UINT input = WAVE_MAPPER);
    // While KeepInputOpen keeps the input open: the largest sample magnitude (0 to 32768) of
    // the sound that has come since position, whether or not a take records it, and position
    // moved past it (start from 0); -1 when none has come since.
    static int InputPeakSince(std::uint64_t& position);

    BufferCallback m_pCallback = nullptr;
    void* m_pOwner = nullptr;
    EndCallback m_pEndCallback = nullptr;
    IdleCallback m_pIdleCallback = nullptr;

protected:
    std::chrono::milliseconds OnIdle() override;
    void OnThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnWIM_DATA(WPARAM wParam, LPARAM lParam);
    void OnWIM_FINISHED(WPARAM wParam, LPARAM lParam);
    void OnWIM_FAILED(WPARAM wParam, LPARAM lParam);
    void AddInputBufferToQueue();
    void ReportWaveInError(MMRESULT code, const char* where);

    std::atomic<bool> m_bRecording{false};
    std::atomic<HWAVEIN> m_hWaveIn{nullptr}; // the running capture's device
    std::atomic<int> m_nQueuedBuffers{0};

private:
    struct Capture {
        HWAVEIN device;
        DWORD_PTR id;
        int queued = 0;    // buffers of this capture out and not yet released
        bool over = false; // the device said it delivers no more
        MMRESULT failure = 0;
    };

    void Deliver(WAVEHDR* header);
    bool Requeue(HWAVEIN device, WAVEHDR* header);
    void ReleaseBuffer(WAVEHDR* header);
    void StrandBuffer(WAVEHDR* header);
    // The buffer no longer holds its capture open, which ends if it is over.
    void LeaveCapture(DWORD_PTR id);
    void EndOver(HWAVEIN device, MMRESULT failure);
    void EndIfOver(DWORD_PTR id);
    void CloseAfterFailedStart(HWAVEIN device);
    Capture* Find(DWORD_PTR id);
    Capture* FindDevice(HWAVEIN device);

    std::atomic<CMonitorTarget*> m_pMonitor{nullptr};
    std::atomic<MMRESULT> m_nLastStartError{0};
    // Numbers the captures; every buffer carries its capture's number in dwUser.
    std::atomic<DWORD_PTR> m_nGeneration{0};
    std::atomic<DWORD_PTR> m_nDelivering{0};
    // Every capture whose device is open, the running one among them.
    std::mutex m_capturesLock;
    std::condition_variable m_capturesChanged;
    std::vector<Capture> m_captures;
    // Buffers whose unprepare failed: kept counted and freed when the thread has ended.
    std::vector<WAVEHDR*> m_strandedHeaders;
};
