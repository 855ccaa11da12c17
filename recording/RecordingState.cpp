#include "recording/RecordingState.h"

#include "recording/CPromptListCtrl.h"
#include "recording/CRecordingView.h"
#include "recording/CTakeMarks.h"
#include "recording/RecordingControl.h"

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
    ShowTakeLine(session);
}

void EndTake(CRecordingSession& session) {
    if (CPromptListCtrl* const list = session.m_pTakeRecorder) {
        list->EndRecording();
        session.m_pTakeRecorder = nullptr;
        NoteTakeEnded(*list);
    }
    session.m_strTakeFile.clear();
}

void StopRunningTake(CRecordingSession& session) {
    if (!session.m_pTakeRecorder) {
        return;
    }
    EndTake(session);
    ShowStatus(session, false);
}
