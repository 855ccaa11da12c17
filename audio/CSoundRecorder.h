#pragma once

#include "audio/CSoundIn.h"
#include "audio/CSoundOut.h"
#include "audio/TakeOutcome.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class CWaveFile;
class CTakeFile;
class QObject;
class QTimer;

// Records the sound input into one WAV file per take, between StartRecording and
// StopRecording, and plays a WAV file through the sound output. It uses one file at a
// time: a take ends any playback, and playback ends a running take. Its capture and
// playback threads start with its first take and playback; it is ready at once.
// It shows the user nothing: what became of a take goes to its owner as a TakeOutcome, on the
// main thread, and a refused start or playback leaves its reason to be asked for.
// Not a QObject: the prompt list derives from a widget and from this class.
class CSoundRecorder {
public:
    // Records and plays on server, the session's, which must outlive it.
    explicit CSoundRecorder(CSoundServer& server);
    // Records and plays on a connection to the sound server of its own.
    CSoundRecorder();
    CSoundRecorder(const CSoundRecorder&) = delete;
    CSoundRecorder& operator=(const CSoundRecorder&) = delete;
    // Completes the file of a take still running. The outcomes of takes completed here reach no
    // owner: a derived class that wants them stops in its own destructor (see
    // TakeUndeliveredOutcomes).
    virtual ~CSoundRecorder();

    // Records into path + ".wav" from this moment. A take of this recorder still running
    // ends first. True when the new take runs; on false nothing was made and
    // StartFailureText says why. The take's file is made on the writer thread, never on the
    // caller's: an earlier file of that name is then kept in the folder's previous/ (see
    // CTakeFile), and a file that cannot be made or named ends the take by itself (OnTakeEnded)
    // with an outcome whose fileFailure says why, any earlier file of that name untouched. It
    // never waits for an earlier take of the same name that is still taking its last sound:
    // the new take records from this moment, its sound waits in the input's ring, and its
    // file is made once the earlier one is complete.
    // followsOn: the take begins exactly where the take that ended last (on any recorder)
    // ended, when that was a moment ago, as when the key that ended it starts this one; a take
    // of this recorder still running is always followed on from. The take records from the
    // input SetInput chose.
    bool StartRecording(const QString& path, bool followsOn = false);
    // The name of the source the takes from now on record from; empty (the default) for the
    // server's default input. A running take keeps the input it began with.
    void SetInput(std::string source) { m_strInput = std::move(source); }
    const std::string& Input() const { return m_strInput; }
    // With settings, the takes from now on are listened to: each ends by itself inside the
    // first pause after speech (see CPauseDetector), on the input's timeline, and
    // OnTakePaused tells the owner; none (the default) records until told to stop.
    void ListenForPauses(std::optional<PauseSettings> settings) {
        m_SoundIn.ListenForPauses(settings);
    }
    // Why the last StartRecording failed: a text naming the take's file, the sound input and
    // the reason.
    QString StartFailureText() const;
    // Ends the take at this moment and returns at once (and ends any playback). The take
    // keeps the sound up to this moment: its file is completed on the capture thread once
    // that sound has arrived. Harmless when no take runs.
    void EndRecording();
    // Ends the take and waits until its file, and that of every take ended before, is
    // complete; a source that has not delivered the sound up to the end within wait loses
    // that sound (and the outcome says so). Returns the outcome of the take ended last since
    // the previous StopRecording (by this call, by EndRecording or by itself), which
    // OnTakeComplete gets as well; no file name when no take ended meanwhile or its file
    // could not be completed. Harmless when no take runs.
    TakeOutcome StopRecording(std::chrono::milliseconds wait = kStopWait);
    // True while a take captures into its file.
    bool IsRecording() const;
    // What the takes' sound is drawn on, on the main thread: the first sound to arrive after
    // a pause at once, and while sound keeps arriving what came meanwhile every kMonitorPace;
    // nothing while none comes. Null (the default) draws nothing. It must outlive the
    // recorder, or be replaced first.
    void SetMonitor(CMonitorTarget* monitor) {
        m_SoundIn.SetMonitor(monitor);
        m_bMonitored = monitor != nullptr;
    }
    // About 30 looks a second: the pace of a display, far slower than the sound arrives.
    static constexpr std::chrono::milliseconds kMonitorPace{33};

    // How long StopRecording waits by default for the sound up to the end of a take, and how
    // long a take still held when the recorder goes may wait.
    static constexpr std::chrono::milliseconds kStopWait{10000};
    static constexpr std::chrono::milliseconds kCloseWait{3000};

    // Called on the main thread when a running take stopped by itself: a write failure,
    // the sound server gone, or the 4 GiB limit of a WAV file. The file is still held;
    // StopRecording completes it.
    virtual void OnTakeEnded() {}
    // Called on the main thread once for every take whose file is complete, with what became
    // of it; not for a take that never started. It comes after OnTakeEnded for a take that
    // stopped by itself.
    virtual void OnTakeComplete(const TakeOutcome& outcome) { (void)outcome; }
    // Called on the main thread when the running take, listened to, has ended at a pause
    // after speech: a take that follows on now (StartRecording with followsOn) begins exactly
    // where it ended, however long after the pause this is; StopRecording completes it.
    virtual void OnTakePaused() {}

    // On the writer thread: a span of the sound of capture's take, written into its file.
    void OnCaptureData(CSoundIn::CaptureId capture, const SoundSpan& span);

    // Plays "sound1.wav" of the current directory through the sound output, from its
    // start; a take or playback still running ends first. A file that cannot be opened
    // plays nothing.
    void Play();
    // Plays fileName as Play plays "sound1.wav"; true when it plays, or will as soon as an
    // earlier playback has ended or an ended take of that file is complete (it never waits
    // for either). On false, PlayFailureText says why the file could not be read (empty when
    // the sound output would not play it). A playback queued behind its take begins with
    // OnPlaybackStart, or ends with OnPlaybackEnd when its file cannot be played.
    bool PlayFile(const QString& fileName);
    QString PlayFailureText() const { return m_strPlayFailure; }
    // How long the file being played lasts, by its data chunk; 0 when none plays.
    std::chrono::milliseconds PlayLength() const;
    // How far into the played file the sound being heard now lies, as the sound server
    // reports it: it stands at the start until the server has played the first sound, and
    // lags the file's reading by the output's latency. None while nothing plays or the server
    // has not said yet. Any thread.
    std::optional<std::chrono::microseconds> HeardTime() const;
    // True from a PlayFile that plays until the file has been heard to its end or StopPlaying.
    bool IsPlaying() const { return m_bPlaying.load(); }
    // Stops the playback and releases its file. Harmless when nothing plays.
    void StopPlaying();
    // Called when the sound server has played the file to its end (HeardTime stands at its
    // end while this runs), a playback that waited for an earlier one could not start, or the
    // sound server went away, on the thread that found it: the one that started the playback
    // or the playback thread. Not after StopPlaying.
    virtual void OnPlaybackEnd() {}
    // Called on the writer thread when a playback queued behind its take begins; PlayLength
    // tells its length from then on.
    virtual void OnPlaybackStart() {}

    static void PlaybackDataCallback(CBuffer* buffer, void* owner);
    // Fills the buffer from the played file; its length becomes the bytes read, 0 at the end.
    void OnPlaybackData(CBuffer& buffer);
    // A playback ended by itself: the server played it to its end, a playback that waited
    // for the one before it could not start after all, or the server went away.
    static void PlaybackEndedCallback(void* owner);

protected:
    // Takes the outcomes that OnTakeComplete has not had yet, which it then never gets: for
    // a derived class's destructor, after StopRecording, so that none is lost with it.
    std::vector<TakeOutcome> TakeUndeliveredOutcomes();

private:
    CSoundRecorder(std::unique_ptr<CSoundServer> ownServer, CSoundServer* server);

    // A take whose file is open: the running one, or one that ended and takes its last sound.
    struct Take {
        std::unique_ptr<CWaveFile> file;
        QString fileName;
        bool failed = false;      // nothing more is written: a write failed, or the size limit
        bool writeFailed = false; // bytes of the take did not reach the file
        bool sizeLimit = false;   // the file reached the 4 GiB limit of a WAV file
        bool started = false;     // its capture runs: its file may be made
        QString fileFailure;      // why its file could not be made or take the name
    };

    std::chrono::milliseconds FlushTakes();
    // Writes part of a span into the take; false once the take writes no more.
    bool WritePart(Take& take, CSoundIn::CaptureId capture, const char* data, size_t size);
    // Whether capture's take can take its sound: its file is there (made here when the name
    // is free), or it writes no more.
    bool IsReady(CSoundIn::CaptureId capture);
    // On the writer thread: makes the file of capture's take and gives it the name.
    void OpenTakeFile(CSoundIn::CaptureId capture, const QString& fileName);
    void OnCaptureEnd(const CSoundIn::CaptureEnd& end);
    TakeOutcome OutcomeOf(const Take& take, const CSoundIn::CaptureEnd& end, bool closed) const;
    void FailTake(Take& take, CSoundIn::CaptureId capture, bool writeFailure);
    void EndTakeFromCapture();
    // On the writer thread: capture's take ended at a pause; its owner hears of it.
    void NotePause(CSoundIn::CaptureId capture);
    // Any thread: new sound of a take has arrived. The monitor's first look after a pause
    // comes at once, and the next every kMonitorPace while sound keeps coming.
    void NoteNewSound();
    // Main thread, each look: draws what arrived; the pace stops once nothing did.
    void LookAtNewSound();
    void AwaitTakes(std::chrono::milliseconds wait);
    // Keeps the outcome of capture's take for its owner, who gets it on the main thread.
    void QueueOutcome(CSoundIn::CaptureId capture, const TakeOutcome& outcome);
    // On the main thread: hands every outcome kept so far to OnTakeComplete, each once.
    void DeliverOutcomes();
    Take* FindTake(CSoundIn::CaptureId capture);

    bool StartPlayback(const QString& fileName, QString* failure);
    bool HoldsFile(const QString& fileName) const;
    void PlayQueued();
    void EndPlayback();
    void ReleasePlaybackFile();

    // The sound server it records and plays on (declared before the threads that use it).
    const std::unique_ptr<CSoundServer> m_pOwnServer;
    CSoundServer& m_server;
    // Every take whose file is open (declared before the threads, so it outlives them), by the
    // number of its capture. Looked up under m_takesLock; written under m_writeLock as well, so a
    // take can be withdrawn whole.
    std::mutex m_takesLock;
    std::mutex m_writeLock;
    std::map<CSoundIn::CaptureId, Take> m_takes;
    std::atomic<CSoundIn::CaptureId> m_nRunningCapture{0};
    // Outcomes not yet handed to OnTakeComplete, and the last one kept, with the number of its
    // capture, for StopRecording to return.
    std::mutex m_outcomesLock;
    std::vector<TakeOutcome> m_pendingOutcomes;
    TakeOutcome m_lastOutcome;
    CSoundIn::CaptureId m_nLastOutcomeCapture = 0;
    // The capture of the take ended last, until StopRecording returns its outcome; main thread.
    CSoundIn::CaptureId m_nLastEndedCapture = 0;
    // Receives the notices for the main thread; destroyed after m_SoundIn's thread has
    // ended, so no notice can reach a destroyed recorder.
    std::unique_ptr<QObject> m_pMainThreadContext;
    // The file being played, owned by the playback: read on the playback thread, let go by
    // the thread that ends the playback (declared before m_SoundOut, so it outlives its
    // thread). The lock guards the pointer; the playback never waits for it but during a
    // read, which only the playback thread does.
    std::mutex m_playbackLock;
    std::unique_ptr<CWaveFile> m_pPlaybackFile;
    std::atomic<bool> m_bPlaying{false};
    std::atomic<std::int64_t> m_nPlayLengthMs{0};
    // The file to play once the take that holds it is complete; empty when none waits. Its
    // lock is held while such a playback begins, so a stop meanwhile finds it begun.
    std::mutex m_queuedPlayLock;
    QString m_strQueuedPlay;
    CSoundOut m_SoundOut;
    // A take captures into its file (the file is its entry's in m_takes).
    std::atomic<bool> m_bTakeRunning{false};
    // Draws the takes' new sound on the monitor at its pace, on the main thread, while sound
    // keeps arriving (declared before m_SoundIn, so no capture can signal a timer that has
    // gone). m_bNewSound: sound arrived since the last look; m_bPacing: the timer runs, or its
    // start is on its way.
    std::unique_ptr<QTimer> m_pMonitorPace;
    std::atomic<bool> m_bMonitored{false};
    std::atomic<bool> m_bNewSound{false};
    std::atomic<bool> m_bPacing{false};
    int m_nEmptyLooks = 0; // looks in a row that found no new sound; main thread
    CSoundIn m_SoundIn;
    // Counts the takes ended by EndRecording; a notice of an earlier take is stale.
    std::atomic<unsigned> m_nTakesEnded{0};
    QString m_strStartFailure;
    std::string m_strInput;
    QString m_strPlayFailure;
};
