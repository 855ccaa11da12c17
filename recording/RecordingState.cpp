/*
 * Ends takes and keeps the session's state and the status display in step with the recorder.
 */
#include "recording/RecordingState.h"

#include "recording/CPromptListCtrl.h"
#include "recording/CRecordingView.h"
#include "recording/CTakeMarks.h"
#include "recording/RecordingControl.h"

#include <utility>

namespace {

constexpr unsigned kRed = 255;
constexpr unsigned kBlack = 0;

} // namespace

void ShowStatus(CRecordingSession& session, bool recording) {
    if (!session.m_pView) {
        return;
    }
    session.m_pView->ShowStatus(recording ? QStringLiteral("正在录音") : QStringLiteral("已停止"),
                                recording ? kRed : kBlack);
    // This line follows the session's own state, not the recording argument, so change the state
    // before calling.
    ShowTakeLine(session);
}

void EndTake(CRecordingSession& session) {
    if (session.IsRecording()) {
        session.m_recorder.EndRecording();
        session.m_state = SessionState::Stopped;
        // The list pointer is already null when the list is told, so the session no longer refers
        // to it.
        NoteTakeEnded(*std::exchange(session.m_pTakeList, nullptr));
    }
    session.m_strTakeFile.clear();
}

void StopRunningTake(CRecordingSession& session) {
    if (!session.IsRecording()) {
        return;
    }
    EndTake(session);
    ShowStatus(session, false);
}
