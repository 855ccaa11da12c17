#pragma once

#include "platform/CWinThread.h"
#include "platform/WaveOut.h"
#include "wave/CBuffer.h"
#include "wave/CWaveFormat.h"

#include <atomic>
#include <mutex>
#include <vector>

// The playback thread: plays sound through the default sound output, pulling it from its
// owner one buffer at a time through m_pCallback, which puts the bytes into the buffer and
// sets its length (0 when there is no more). Three buffers circulate between the device
// and this thread; each one that comes back is refilled, on this thread. When a refill
// gives nothing the playback stops, cutting off what is still queued, unless all the sound
// went into the first three buffers: then they play to their end, and the last comes back
// once the server has played all of it. The thread starts with the first playback and runs
// until the object is destroyed.
class CSoundOut : public CWinThread, public CWaveFormat {
public:
    CSoundOut();
    ~CSoundOut() override;

    // Ends the playback: the device goes silent and hands back its buffers, which this
    // thread releases; the last one closes the device. No fill runs once it returns.
    virtual void Stop();
    // Opens the device with format copied in first (or the current one for null) and
    // queues the first three buffers. Refused (false) while playing or while a start is kept,
    // and before the callback and owner are set. True when sound plays; false also when the
    // source had nothing to play. It never waits: while the buffers of an earlier playback
    // are still on their way back, the start is kept (true) and this thread opens the device
    // and queues the first buffers once the last of them is back; a Stop before then drops
    // it, and when it cannot play then, m_pStartFailed is called on this thread.
    virtual bool Start(WAVEFORMATEX* format);

    BufferCallback m_pCallback = nullptr;
    void* m_pOwner = nullptr;
    // Called with m_pOwner when a kept start could not play after all (the device would not
    // open or the source had nothing); may be null.
    void (*m_pStartFailed)(void* owner) = nullptr;

protected:
    void OnThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnWOM_DONE(WPARAM wParam, LPARAM lParam);
    void AddOutputBufferToQueue(CBuffer* buffer);
    void ReportWaveOutError(MMRESULT code, const char* where);

    // Returned buffers are refilled while this is set.
    std::atomic<bool> m_bPlaying{false};
    // Open from Start until the last buffer of that playback has come back.
    std::atomic<HWAVEOUT> m_hWaveOut{nullptr};
    std::atomic<int> m_nQueuedBuffers{0};
    // A start waits for the earlier playback's buffers; set and cleared under m_lock.
    std::atomic<bool> m_bStartPending{false};

private:
    bool Open();
    bool QueueFirstBuffers();
    bool Refill(WAVEHDR* header);
    void EndOfSource();
    HWAVEOUT TakeDrainedDevice();
    void CloseDevice(HWAVEOUT device);
    void StartKeptPlayback();

    // Held by Start, Stop and the handling of every returned buffer, so fills never run
    // at the same time, buffers are queued in the order they were filled, and the device
    // is closed by one of them only. Recursive, so the owner's callback may call Stop.
    std::recursive_mutex m_lock;
    // Buffers whose unprepare failed: kept counted and freed when the thread has ended.
    std::vector<WAVEHDR*> m_strandedHeaders;
    // A returned buffer has been refilled since Start.
    bool m_bRefilled = false;
};
