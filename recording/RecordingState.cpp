#include "recording/RecordingState.h"

#include "audio/CSoundRecorder.h"
#include "recording/CRecordingView.h"
#include "recording/CTakeMarks.h"
#include "recording/RecordingControl.h"

#include <QFileInfo>

int g_bRecording = 0;
int g_nRecordMode = 1;
int g_nCurrentRow = -1;
bool g_bRowClicked = false;
QString g_strTakeFolder;
CSoundRecorder* g_pTakeRecorder = nullptr;
QString g_strTakeFile;

namespace {

constexpr unsigned kRed = 255;
constexpr unsigned kBlack = 0;

} // namespace

bool FolderExists(const QString& path) {
    QString folder = path;
    if (folder.endsWith('/') || folder.endsWith('\\')) {
        folder.chop(1);
    }
    return QFileInfo(folder).isDir();
}

void ShowStatus(bool recording) {
    if (!g_pRecordingView) {
        return;
    }
    g_pRecordingView->ShowStatus(recording ? QStringLiteral("正在录音") : QStringLiteral("已停止"),
                                 recording ? kRed : kBlack);
    ShowTakeLine();
}

void EndTake() {
    if (g_pTakeRecorder) {
        g_pTakeRecorder->EndRecording();
        g_pTakeRecorder = nullptr;
        NoteTakeEnded();
    }
    g_strTakeFile.clear();
    g_bRecording = 0;
}

void StopRunningTake() {
    if (!g_bRecording && !g_pTakeRecorder) {
        return;
    }
    EndTake();
    ShowStatus(false);
}
