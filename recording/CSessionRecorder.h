#pragma once

#include "audio/CSoundRecorder.h"

#include <QObject>

class CRecordingSession;

// The one recorder of a session: every take and every playback of every list of the window
// runs on it, so its capture and playback threads are the only ones the window has. What
// becomes of a take or a playback goes back to the session's recording state.
class CSessionRecorder : public CSoundRecorder {
public:
    explicit CSessionRecorder(CRecordingSession& session);
    // Ends the playback, then completes the file of a take still held; what went wrong with
    // any take is still told.
    ~CSessionRecorder() override;

    // A take stopped by itself (write failure, sound server gone, size limit).
    void OnTakeEnded() override;
    // Tells the user what went wrong with the take, and has it judged for the take line.
    void OnTakeComplete(const TakeOutcome& outcome) override;
    // The take ended at the speaker's pause: the session goes on to the next row.
    void OnTakePaused() override;
    // The take played back has no more sound (any thread).
    void OnPlaybackEnd() override;
    // A playback that waited for its take's file begins (writer thread).
    void OnPlaybackStart() override;

private:
    CRecordingSession& m_session;
    // Receives the end of a playback on the user-interface thread; it goes with the recorder,
    // so no notice reaches a session that is gone.
    QObject m_mainThreadContext;
};
