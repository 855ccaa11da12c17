#include "recording/TakePlayback.h"

#include "recording/CPromptListCtrl.h"
#include "recording/CRecordingView.h"
#include "recording/EarlierTakes.h"
#include "recording/RecordingControl.h"
#include "recording/RecordingState.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kWhileRecording = QStringLiteral("录音时不能播放");     // no playing during a take
const QString kNoTake = QStringLiteral("此行还没有录音");             // this row has no take yet
const QString kNoEarlierTake = QStringLiteral("此行没有更早的录音");  // no earlier take kept
const QString kCannotPlay = QStringLiteral("无法播放 %1");            // cannot play FILE
const QString kCannotPlayBecause = QStringLiteral("无法播放 %1: %2"); // ... and why it cannot

// The status says that it plays; the take line, which has the room, says what and how far.
void ShowPlaying(CRecordingSession& session, const QString& file) {
    if (session.m_pView) {
        session.m_pView->ShowStatus(QStringLiteral("正在播放"), 0);
        session.m_pView->ShowPlaying(file, session.m_recorder.PlayLength());
    }
}

// A file to play: its path, and the name it is shown by, relative to the take folder.
struct FileToPlay {
    QString path;
    QString shown;
};

// The file to play for row of list, or none (an empty path) and the reason why there is none.
FileToPlay FindFileToPlay(const CRecordingSession& session, const CPromptListCtrl& list, int row,
                          bool earlier, QString* reason) {
    *reason = NoTakeReason(list, row);
    if (!reason->isEmpty()) {
        return {};
    }
    const TakeName take = TakeOfRow(session, list, row);
    if (earlier) {
        const EarlierTakeNumbers kept = FindEarlierTakes(take);
        if (kept.highest == 0) {
            *reason = kNoEarlierTake;
            return {};
        }
        const QString path = take.KeptFilePath(kept.highest);
        return {path, QDir(take.Folder()).relativeFilePath(path)};
    }
    if (!QFileInfo(take.FilePath()).isFile()) {
        *reason = kNoTake;
        return {};
    }
    return {take.FilePath(), take.FileName()};
}

} // namespace

void TogglePlayTake(CRecordingSession& session, CPromptListCtrl& list, bool earlier) {
    if (session.IsPlaying()) {
        StopTakePlayback(session);
        return;
    }
    if (session.IsRecording()) {
        ShowRefusal(session, kWhileRecording);
        return;
    }
    QString reason;
    const FileToPlay toPlay =
        FindFileToPlay(session, list, session.m_nCurrentRow, earlier, &reason);
    if (toPlay.path.isEmpty()) {
        ShowRefusal(session, reason);
        return;
    }
    const QString& file = toPlay.shown;
    ++session.m_nPlayback;
    if (!session.m_recorder.PlayFile(toPlay.path)) {
        const QString why = session.m_recorder.PlayFailureText();
        ShowRefusal(session,
                    why.isEmpty() ? kCannotPlay.arg(file) : kCannotPlayBecause.arg(file, why));
        return;
    }
    session.m_state = SessionState::Playing;
    session.m_strPlayingFile = file;
    ShowPlaying(session, file);
}

void StopTakePlayback(CRecordingSession& session) {
    if (session.IsPlaying()) {
        session.m_state = SessionState::Stopped;
        session.m_recorder.StopPlaying();
        ShowStatus(session, false);
    }
}

void NotePlaybackStart(CRecordingSession& session, unsigned playback) {
    if (playback == session.m_nPlayback.load() && session.IsPlaying()) {
        ShowPlaying(session, session.m_strPlayingFile);
    }
}

void NotePlaybackEnd(CRecordingSession& session, unsigned playback) {
    if (playback == session.m_nPlayback.load()) {
        StopTakePlayback(session);
    }
}
