#include "recording/RecordingState.h"

#include "audio/CSoundRecorder.h"
#include "recording/CTakeMarks.h"
#include "recording/RecordingControl.h"
#include "ui/CRecordDlg.h"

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
    if (!g_pMainDlg) {
        return;
    }
    // The colour goes first, so that the new text is drawn in it.
    g_pMainDlg->SetStatusColor(recording ? kRed : kBlack);
    g_pMainDlg->SetDlgItemText(CRecordDlg::IDC_STATUS, recording ? "正在录音" : "已停止");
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
