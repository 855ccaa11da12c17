#pragma once

#include "audio/CSoundIn.h"
#include "audio/CSoundOut.h"

#include <QString>

#include <atomic>
#include <memory>

class CWaveFile;
class QObject;

// Records the sound input into one WAV file per take, between StartRecording and
// StopRecording, and plays a WAV file through the sound output. It uses one file at a
// time: a take ends any playback, and playback ends a running take. Constructing it
// starts its playback and capture threads; it is ready at once.
// Not a QObject: the prompt list derives from a widget and from this class.
class CSoundRecorder {
public:
    CSoundRecorder();
    CSoundRecorder(const CSoundRecorder&) = delete;
    CSoundRecorder& operator=(const CSoundRecorder&) = delete;
    // Completes the file of a take still running.
    virtual ~CSoundRecorder();

    // Records into path + ".wav". A take of this recorder still running ends first with
    // its file completed. True when the new take runs; an earlier file of that name is then
    // kept in the folder's previous/ (see CTakeFile). On false any earlier file of that
    // name is left untouched and StartFailureText says why.
    bool StartRecording(const QString& path);
    // A text naming the take's file and the reason when the file could not be made or
    // could not take its name, otherwise one naming the sound input and the reason.
    QString StartFailureText() const;
    // Ends the take and completes its file (and ends any playback). Harmless when no take runs.
    void StopRecording();
    // True while a take captures into its file.
    bool IsRecording() const;
    // Buffers' worth of sound lost in the last take because the capture fell behind.
    DWORD DroppedBuffers() const { return m_SoundIn.DroppedBuffers(); }

    // Called on the main thread when a running take stopped by itself: a write failure
    // (after its message), the sound server gone, or the 4 GiB limit of a WAV file.
    // The file is still held; StopRecording completes it.
    virtual void OnTakeEnded() {}

    static void CaptureDataCallback(CBuffer* buffer, void* owner);
    void OnCaptureData(const CBuffer& buffer);

    // Plays "sound1.wav" of the current directory through the sound output, from its
    // start; a take or playback still running ends first. A file that cannot be opened
    // plays nothing.
    void Play();
    // Stops the playback and releases its file. Harmless when nothing plays.
    void StopPlaying();
    // Called when the played file has no more sound, on the thread that asked for it.
    virtual void OnPlaybackEnd() {}

    static void PlaybackDataCallback(CBuffer* buffer, void* owner);
    // Fills the buffer from the played file; its length becomes the bytes read, 0 at the end.
    void OnPlaybackData(CBuffer& buffer);

protected:
    std::atomic<CWaveFile*> m_pWaveFile{nullptr};

private:
    static void CaptureEndCallback(MMRESULT code, void* owner);
    void EndTakeFromCapture();
    void ReleasePlaybackFile();

    // Receives the take-ended notice on the main thread; destroyed after m_SoundIn's
    // thread has ended, so no notice can reach a destroyed recorder.
    std::unique_ptr<QObject> m_pMainThreadContext;
    CSoundOut m_SoundOut;
    // m_pWaveFile is the file being played (not a take's file).
    std::atomic<bool> m_bPlaybackFile{false};
    CSoundIn m_SoundIn;
    // Counts the takes ended by StopRecording; a notice of an earlier take is stale.
    std::atomic<unsigned> m_nTakesEnded{0};
    QString m_strStartFailure;
};
