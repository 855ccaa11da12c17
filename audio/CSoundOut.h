#pragma once

#include "platform/CPlaybackStream.h"
#include "platform/CWorkerThread.h"
#include "wave/CBuffer.h"
#include "wave/CWaveFormat.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>

// The playback thread: plays sound through the default sound output, pulling it from its
// owner one buffer at a time through m_pCallback, which puts the bytes into the buffer and
// sets its length (0 when there is no more). Three buffers circulate between the playback
// stream and this thread; each one that comes back is refilled on this thread, which reads
// the file, so the server's thread never waits for a disk. When a refill
// gives nothing the playback stops, cutting off what is still queued, unless all the sound
// went into the first three buffers: then they play to their end, and the last comes back
// once the server has played all of it. The thread starts with the first playback and runs
// until the object is destroyed.
class CSoundOut : public CWaveFormat {
public:
    // Plays on server, which must outlive it.
    explicit CSoundOut(CSoundServer& server);
    ~CSoundOut() override;
    CSoundOut(const CSoundOut&) = delete;
    CSoundOut& operator=(const CSoundOut&) = delete;

    // Ends the playback: the stream goes silent and hands back its buffers, which this
    // thread releases; the last one closes the stream. No fill runs once it returns.
    void Stop();
    // Opens the device with format copied in first (or the current one for null) and
    // queues the first three buffers. Refused (false) while playing or while a start is kept,
    // and before the callback and owner are set. True when sound plays; false also when the
    // source had nothing to play. It never waits: while the buffers of an earlier playback
    // are still on their way back, the start is kept (true) and this thread opens the device
    // and queues the first buffers once the last of them is back; a Stop before then drops
    // it, and when it cannot play then, m_pEnded is called on this thread.
    bool Start(const WAVEFORMATEX* format);
    // How far into the playback the sound being heard lies (CPlaybackStream::HeardTime); none
    // while no stream plays. Any thread; it waits for no fill.
    std::optional<std::chrono::microseconds> HeardTime() const;

    BufferCallback m_pCallback = nullptr;
    void* m_pOwner = nullptr;
    // Called with m_pOwner on this thread when a playback ends before its source ran out: a
    // kept start could not play after all (the stream would not open or the source had
    // nothing), or the server or its sink went away; may be null.
    void (*m_pEnded)(void* owner) = nullptr;

protected:
    void OnWOM_DONE(SoundBlock block);
    void OnWOM_FAILED();
    void AddOutputBufferToQueue(CBuffer* buffer);

    // Returned buffers are refilled while this is set.
    std::atomic<bool> m_bPlaying{false};
    // Open from Start until the last buffer of that playback has come back.
    std::atomic<CPlaybackStream*> m_pDevice{nullptr};
    std::atomic<int> m_nQueuedBuffers{0};
    // A start waits for the earlier playback's buffers; set and cleared under m_lock.
    std::atomic<bool> m_bStartPending{false};

private:
    bool Open();
    bool QueueFirstBuffers();
    bool Refill(SoundBlock block);
    void EndOfSource();
    CPlaybackStream* TakeDrainedDevice();
    void CloseDevice(CPlaybackStream* device);
    void StartKeptPlayback();

    // Held by Start, Stop and the handling of every returned buffer, so fills never run
    // at the same time, buffers are queued in the order they were filled, and the device
    // is closed by one of them only. Recursive, so the owner's callback may call Stop.
    CSoundServer& m_server;
    std::recursive_mutex m_lock;
    // Held while HeardTime reads the device and while the device is taken away to be closed,
    // so that a reader never meets one being deleted; a reader does not wait for a fill.
    mutable std::mutex m_deviceLock;
    // A returned buffer has been refilled since Start.
    bool m_bRefilled = false;
    // Declared last, so it ends first: no call runs on it once the rest goes.
    CWorkerThread m_worker;
};
