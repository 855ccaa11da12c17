#include "recording/TakePlayback.h"

#include "recording/CPromptListCtrl.h"
#include "recording/CRecordingView.h"
#include "recording/EarlierTakes.h"
#include "recording/RecordingControl.h"
#include "recording/RecordingState.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>

namespace {

const QString kWhileRecording = QStringLiteral("录音时不能播放");     // no playing during a take
const QString kNoTake = QStringLiteral("此行还没有录音");             // this row has no take yet
const QString kNoEarlierTake = QStringLiteral("此行没有更早的录音");  // no earlier take kept
const QString kCannotPlay = QStringLiteral("无法播放 %1");            // cannot play FILE
const QString kCannotPlayBecause = QStringLiteral("无法播放 %1: %2"); // ... and why it cannot

CPromptListCtrl* g_pPlayingList = nullptr;
// Counts the playbacks started, so the end of one that was stopped already counts for nothing.
std::atomic<unsigned> g_nPlayback{0};

void ShowPlaying(const QString& file) {
    if (g_pRecordingView) {
        g_pRecordingView->ShowStatus(QStringLiteral("playing %1").arg(file), 0);
        g_pRecordingView->ShowReason(QString());
    }
}

// The file to play for row of list, relative to the take folder, or an empty string and the
// reason why there is none.
QString FileToPlay(const CPromptListCtrl& list, int row, bool earlier, QString* reason) {
    *reason = NoTakeReason(list, row);
    if (!reason->isEmpty()) {
        return {};
    }
    const QString name = list.GetItemText(row, kTakeNameColumn);
    if (earlier) {
        const EarlierTakes kept = FindEarlierTakes(g_strTakeFolder, name);
        if (kept.newest == 0) {
            *reason = kNoEarlierTake;
            return {};
        }
        return QDir(g_strTakeFolder)
            .relativeFilePath(EarlierTakePath(g_strTakeFolder, name, kept.newest));
    }
    if (!QFileInfo(TakePath(name) + QStringLiteral(".wav")).isFile()) {
        *reason = kNoTake;
        return {};
    }
    return name + QStringLiteral(".wav");
}

} // namespace

void TogglePlayTake(CPromptListCtrl& list, bool earlier) {
    if (g_pPlayingList) {
        StopTakePlayback();
        return;
    }
    if (g_bRecording) {
        ShowRefusal(kWhileRecording);
        return;
    }
    QString reason;
    const QString file = FileToPlay(list, g_nCurrentRow, earlier, &reason);
    if (file.isEmpty()) {
        ShowRefusal(reason);
        return;
    }
    ++g_nPlayback;
    if (!list.PlayFile(g_strTakeFolder + u'/' + file)) {
        const QString why = list.PlayFailureText();
        ShowRefusal(why.isEmpty() ? kCannotPlay.arg(file) : kCannotPlayBecause.arg(file, why));
        return;
    }
    g_pPlayingList = &list;
    ShowPlaying(file);
}

void StopTakePlayback() {
    CPromptListCtrl* const list = std::exchange(g_pPlayingList, nullptr);
    if (list) {
        list->StopPlaying();
        ShowStatus(false);
    }
}

void EndPlaybackOn(CPromptListCtrl& list) {
    if (g_pPlayingList == &list) {
        StopTakePlayback();
    }
}

void NotePlaybackEnd(CPromptListCtrl& list) {
    const unsigned playback = g_nPlayback.load();
    QMetaObject::invokeMethod(
        &list,
        [&list, playback] {
            if (g_pPlayingList == &list && playback == g_nPlayback.load()) {
                StopTakePlayback();
            }
        },
        Qt::QueuedConnection);
}
