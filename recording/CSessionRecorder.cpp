#include "recording/CSessionRecorder.h"

#include "platform/CUserMessages.h"
#include "recording/CRecordingSession.h"
#include "recording/RecordingControl.h"
#include "recording/RecordingState.h"
#include "recording/TakePlayback.h"

namespace {

void ShowTakeMessages(CUserMessages& messages, const TakeOutcome& outcome) {
    for (const QString& message : outcome.Messages()) {
        messages.Show(message);
    }
}

} // namespace

CSessionRecorder::CSessionRecorder(CRecordingSession& session)
    : CSoundRecorder(session.m_soundServer), m_session(session) {
    SetMonitor(session.m_pMonitor);
}

// No playback callback runs once StopPlaying has returned, so none reaches this object while it
// is taken apart.
CSessionRecorder::~CSessionRecorder() {
    StopPlaying();
    StopRecording(kCloseWait);
    for (const TakeOutcome& outcome : TakeUndeliveredOutcomes()) {
        ShowTakeMessages(m_session.m_messages, outcome);
    }
}

void CSessionRecorder::OnTakeEnded() {
    if (m_session.IsRecording()) {
        StopRunningTake(m_session);
    } else {
        EndRecording();
    }
}

// The take is judged off this thread; the take line shows the verdict once it is in. A take
// whose file could not be made has none: the file under its name, if any, is an earlier one.
void CSessionRecorder::OnTakeComplete(const TakeOutcome& outcome) {
    if (outcome.fileFailure.isEmpty()) {
        m_session.m_verdicts.Judge(outcome);
    }
    ShowTakeMessages(m_session.m_messages, outcome);
}

void CSessionRecorder::OnTakePaused() {
    GoOnAtPause(m_session);
}

void CSessionRecorder::OnPlaybackStart() {
    const unsigned playback = m_session.m_nPlayback.load();
    QMetaObject::invokeMethod(
        &m_mainThreadContext, [this, playback] { NotePlaybackStart(m_session, playback); },
        Qt::QueuedConnection);
}

void CSessionRecorder::OnPlaybackEnd() {
    const unsigned playback = m_session.m_nPlayback.load();
    QMetaObject::invokeMethod(
        &m_mainThreadContext, [this, playback] { NotePlaybackEnd(m_session, playback); },
        Qt::QueuedConnection);
}
