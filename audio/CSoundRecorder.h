#pragma once

#include "audio/CSoundIn.h"

#include <QString>

#include <atomic>
#include <memory>

class CWaveFile;
class QObject;

// Records the sound input into one WAV file per take, between StartRecording and
// StopRecording. Constructing it starts its capture thread; it is ready at once.
// Not a QObject: the prompt list derives from a widget and from this class.
class CSoundRecorder {
public:
    CSoundRecorder();
    CSoundRecorder(const CSoundRecorder&) = delete;
    CSoundRecorder& operator=(const CSoundRecorder&) = delete;
    // Completes the file of a take still running.
    virtual ~CSoundRecorder();

    // Records into path + ".wav". A take of this recorder still running ends first with
    // its file completed. True when the new take runs; on false any earlier file of that
    // name is left untouched and StartFailureText says why.
    bool StartRecording(const QString& path);
    // "Unable to write to file" when the file could not be created, otherwise a text
    // naming the sound input and the reason.
    QString StartFailureText() const;
    // Ends the take and completes its file. Harmless when no take runs.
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

protected:
    std::atomic<CWaveFile*> m_pWaveFile{nullptr};

private:
    static void CaptureEndCallback(MMRESULT code, void* owner);
    void EndTakeFromCapture();
    bool OpenTakeFile(const QString& fileName);
    void DiscardTakeFile(const QString& fileName);

    // Receives the take-ended notice on the main thread; destroyed after m_SoundIn's
    // thread has ended, so no notice can reach a destroyed recorder.
    std::unique_ptr<QObject> m_pMainThreadContext;
    CSoundIn m_SoundIn;
    // Counts the takes ended by StopRecording; a notice of an earlier take is stale.
    std::atomic<unsigned> m_nTakesEnded{0};
    QString m_strStartFailure;
};
