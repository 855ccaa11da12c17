#pragma once

#include "audio/PauseSettings.h"
#include "platform/CCapture.h"
#include "wave/CWaveFormat.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class CMonitorTarget;
class CPauseDetector;

// The capture: records from a sound input and hands the sound, span by span with its stream
// position, to its owner on the writer thread, which writes it. A capture begins at the moment
// of Start and ends at the moment of Stop; the sound up to that moment is still handed over
// as it arrives (a source may deliver in large blocks), so one capture may be finishing while
// the next already runs. The end handler tells when a capture is over. The writer thread
// starts with the first capture and runs until the object is destroyed; it wakes a few times
// a second, at every end and whenever a capture ends by itself, and takes what has arrived
// straight out of the input stream's ring.
class CSoundIn : public CWaveFormat {
public:
    using CaptureId = std::uint64_t;
    // A capture that is over: all of its sound handed over.
    struct CaptureEnd {
        CaptureId capture;       // the number Start gave it
        CCapture::Status status; // a failure when it ended by itself, its losses, its input
    };
    // What the owner is handed, on the writer thread: each span of sound of a capture, in
    // order; each capture that is over, once; and, when the writer has nothing to hand, the
    // chance to do what is due (it returns how long until it wants that again; zero: not
    // before the next sound). While isReady says no for a capture, its sound waits in the
    // input stream's ring and the capture is not ended (null: always ready).
    struct Handlers {
        std::function<void(CaptureId capture, const SoundSpan& span)> onSound;
        std::function<void(const CaptureEnd& end)> onEnd;
        std::function<std::chrono::milliseconds()> onIdle;
        std::function<bool(CaptureId capture)> isReady;
        // A capture listened to has ended by itself at a pause after speech; the next capture
        // that follows on begins where it ended. Null: none is listened to.
        std::function<void(CaptureId capture)> onPause;
        // New sound of a capture has reached the input stream's ring: on the server's loop
        // thread, with the stream's lock held, so it only signals (DrawNewSound draws it).
        // Null: nobody watches.
        std::function<void()> onArrival;
    };

    // Records from server's inputs; server must outlive it.
    CSoundIn(CSoundServer& server, Handlers handlers);
    ~CSoundIn() override;
    CSoundIn(const CSoundIn&) = delete;
    CSoundIn& operator=(const CSoundIn&) = delete;

    // Begins a capture at this moment, with format copied in first, or for null with the
    // current one; following: exactly where the capture that ended last ended, when that was a
    // moment ago (a take that follows on from the last at the same key); input: the name of
    // the source it records from (empty: the default). Refused (false) while a capture runs.
    bool Start(const WAVEFORMATEX* format, bool following = false, const std::string& input = {});
    // Ends the running capture at this moment and returns at once. On the writer thread
    // (from the owner's handler) the capture ends at once, without the sound still on its way.
    void Stop();

    bool IsRecording() const { return m_bRecording.load(); }
    // The number the next Start gives its capture.
    CaptureId NextCapture() const { return m_nGeneration.load() + 1; }
    // Waits until every capture that has ended is over; false after timeout. Not to be
    // called on the writer thread.
    bool AwaitCaptures(std::chrono::milliseconds timeout);
    // Ends every capture at once: sound that has not arrived yet is lost (and counted).
    void EndAllNow();
    // What every capture is drawn on from now on: each Start restarts it, and DrawNewSound
    // draws on it; null draws nothing. The monitor must outlive this object, or be replaced
    // first.
    void SetMonitor(CMonitorTarget* monitor) { m_pMonitor = monitor; }
    // On the monitor's thread, at its pace: draws on the monitor the sound of the newest
    // capture that has arrived since the last call (straight from the input stream's ring, as
    // it arrives, ahead of the owner when the capture is listened to), and the last of it once
    // it is over. True when it drew any sound.
    bool DrawNewSound();
    // With settings, every capture from the next Start on is listened to: it ends by itself
    // at the first pause after speech (CPauseDetector), and its sound reaches the owner that
    // much later, so the end still lies ahead of what was handed over. Owner's thread.
    void ListenForPauses(std::optional<PauseSettings> settings) { m_listen = settings; }
    // Why the last Start failed; none after a successful one. Owner's thread.
    const SoundFailure& LastStartFailure() const { return m_lastStartFailure; }
    // With preRollMs above 0: the sound input opens now and stays open, and every capture
    // that does not follow on from another begins preRollMs before its start; with 0, as
    // before. For every capture on server from input, in the default format.
    static SoundFailure KeepInputOpen(CSoundServer& server, unsigned preRollMs,
                                      const std::string& input = {});

protected:
    // Hands over what each capture has, and ends those that are over.
    void OnWIM_DATA();

private:
    struct Capture {
        CaptureId id;
        std::unique_ptr<CCapture> capture;
        // Hears the capture's sound ahead of the owner; gone once it has found the pause.
        std::unique_ptr<CPauseDetector> listener;
    };

    void Run();
    void Wake();
    void HandOver(Capture& each);
    // Hears what has arrived of a capture listened to.
    void Listen(Capture& each);
    void EndCapture(CaptureId id);
    bool IsWriterThread() const { return std::this_thread::get_id() == m_writerId.load(); }

    CSoundServer& m_server;
    const Handlers m_handlers;
    std::atomic<bool> m_bRecording{false};
    std::atomic<CMonitorTarget*> m_pMonitor{nullptr};
    SoundFailure m_lastStartFailure;
    std::optional<PauseSettings> m_listen;
    std::atomic<CaptureId> m_nGeneration{0};
    // Every capture that is not over, the running one among them. Only the writer thread
    // removes one, so it may use them without the lock.
    std::mutex m_capturesLock;
    std::condition_variable m_capturesChanged;
    std::list<Capture> m_captures;  // stable: the writer works on them unlocked
    CCapture* m_pRunning = nullptr; // m_capturesLock
    // The capture the monitor shows, and the sound of it that came after the monitor's last
    // look once it was over (m_capturesLock).
    CCapture* m_pWatched = nullptr;
    std::vector<char> m_watchedTail;
    // The writer thread and what wakes it.
    std::mutex m_wakeLock;
    std::condition_variable m_woken;
    bool m_bWoken = false; // m_wakeLock
    bool m_bQuit = false;  // m_wakeLock
    std::thread m_writer;
    std::atomic<std::thread::id> m_writerId{};
};
