#include "recording/RecordingControl.h"

#include "platform/UserMessage.h"
#include "recording/CPromptListCtrl.h"
#include "recording/RecordingState.h"
#include "ui/CRecordDlg.h"

#include <QDir>

namespace {

constexpr int kPromptColumn = 0;
constexpr int kNameColumn = 1;

void ShowPrompt(const QString& text) {
    if (g_pMainDlg) {
        g_pMainDlg->SetDlgItemText(CRecordDlg::IDC_PROMPT, text);
    }
}

void EnsureTakeFolder() {
    if (!FolderExists(g_strTakeFolder)) {
        QDir().mkdir(g_strTakeFolder);
    }
}

// Starts the take of row on this list's recorder. A row without a take name starts nothing;
// a take that cannot start is reported to the user and leaves the state Stopped.
bool StartTake(CPromptListCtrl& list, int row) {
    const QString name = list.GetItemText(row, kNameColumn);
    if (!IsTakeName(name)) {
        return false;
    }
    if (!list.StartRecording(TakePath(name))) {
        ShowStatus(false);
        ShowUserMessage(list.StartFailureText());
        return false;
    }
    g_bRecording = 1;
    g_pTakeRecorder = &list;
    ShowStatus(true);
    return true;
}

// The continuous mode's move to another row: the running take ends, wherever it runs, and
// the row's take starts on this list.
void RestartTake(CPromptListCtrl& list, int row) {
    EndTake();
    g_nCurrentRow = row;
    if (!StartTake(list, row)) {
        ShowStatus(false);
    }
}

} // namespace

bool IsTakeName(const QString& text) {
    if (text.isEmpty() || text.contains(u'\\') || text.contains(u'/') || text.contains(u':') ||
        text.contains(QChar(0))) {
        return false;
    }
    return text.count(u'.') != text.size();
}

QString TakePath(const QString& name) {
    return g_strTakeFolder + u'/' + name;
}

void ToggleTake(CPromptListCtrl& list) {
    if (g_bRecording) {
        StopRunningTake();
        return;
    }
    EnsureTakeFolder();
    StartTake(list, g_nCurrentRow);
}

void ClickRow(CPromptListCtrl& list, int row) {
    g_bRowClicked = true;
    g_nCurrentRow = row;
    ShowPrompt(list.GetItemText(row, kPromptColumn));
}

void ChangeRow(CPromptListCtrl& list, int row) {
    if (!g_bRowClicked) {
        return;
    }
    const QString prompt = list.GetItemText(row, kPromptColumn);
    if (row != g_nCurrentRow && g_nRecordMode == 1 && g_bRecording) {
        RestartTake(list, row);
    }
    g_nCurrentRow = row;
    ShowPrompt(prompt);
}
