#include "recording/RecordingControl.h"

#include "platform/UserMessage.h"
#include "recording/CPromptListCtrl.h"
#include "recording/RecordingState.h"
#include "recording/TakePlayback.h"
#include "ui/CRecordDlg.h"

#include <QDir>

#include <algorithm>

namespace {

// What the status line says under "已停止" when a row starts no take.
const QString kNoRow = QStringLiteral("请先选择一行");
const QString kNoName = QStringLiteral("此行没有录音名");
const QString kBrokenText = QStringLiteral("录音名含无效字符");
const QString kSeparator = QStringLiteral("录音名不能含 \\ / : 或空字符");
const QString kDotsOnly = QStringLiteral("录音名不能只有句点");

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

bool IsBlank(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

bool HasSeparator(const QString& text) {
    return text.contains(u'\\') || text.contains(u'/') || text.contains(u':') ||
           text.contains(QChar(0));
}

// Starts the take of row on this list's recorder, making the take folder first when it is
// missing; a take that follows on from one just ended by the same key begins exactly where
// that one ended. A row without a take name starts nothing and the status says why; a take
// that cannot start is reported to the user. Both leave the state Stopped.
void StartTake(CPromptListCtrl& list, int row, bool followsOn = false) {
    EnsureTakeFolder();
    const QString reason = NoTakeReason(list, row);
    if (!reason.isEmpty()) {
        ShowNoTake(reason);
        return;
    }
    StopTakePlayback();
    if (followsOn) {
        list.FollowOnNextTake();
    }
    if (!list.StartRecording(TakePath(list.GetItemText(row, kTakeNameColumn)))) {
        ShowStatus(false);
        ShowUserMessage(list.StartFailureText());
        return;
    }
    g_bRecording = 1;
    g_pTakeRecorder = &list;
    NoteTakeStarted(list, list.GetItemText(row, kTakeNameColumn));
    ShowStatus(true);
}

// The continuous mode's move to another row: the running take ends, wherever it runs, and
// the row's take starts on this list.
void RestartTake(CPromptListCtrl& list, int row) {
    const bool followsOn = g_pTakeRecorder != nullptr;
    EndTake();
    StartTake(list, row, followsOn);
}

// Makes row current and shows its prompt; a reason given for another row's missing take no
// longer applies.
void ShowRow(const CPromptListCtrl& list, int row) {
    g_nCurrentRow = row;
    ShowPrompt(list.GetItemText(row, kPromptColumn));
    ClearNoTakeReason();
}

} // namespace

QString NoTakeReason(const CPromptListCtrl& list, int row) {
    if (row < 0 || row >= list.model()->rowCount()) {
        return kNoRow;
    }
    return NoTakeNameReason(list.GetItemText(row, kTakeNameColumn));
}

QString NoTakeNameReason(const QString& text) {
    if (IsBlank(text)) {
        return kNoName;
    }
    if (!text.isValidUtf16()) {
        return kBrokenText;
    }
    if (HasSeparator(text)) {
        return kSeparator;
    }
    if (text.count(u'.') == text.size()) {
        return kDotsOnly;
    }
    return {};
}

bool IsTakeName(const QString& text) {
    return NoTakeNameReason(text).isEmpty();
}

QString TakePath(const QString& name) {
    return g_strTakeFolder + u'/' + name;
}

void ToggleTake(CPromptListCtrl& list) {
    if (g_bRecording) {
        StopRunningTake();
        return;
    }
    StartTake(list, g_nCurrentRow);
}

void ClickRow(CPromptListCtrl& list, int row) {
    g_bRowClicked = true;
    ShowRow(list, row);
}

void ChangeRow(CPromptListCtrl& list, int row, bool focused) {
    if (!g_bRowClicked || !focused) {
        return;
    }
    const bool restart = row != g_nCurrentRow && g_nRecordMode == 1 && g_bRecording;
    ShowRow(list, row);
    if (restart) {
        RestartTake(list, row);
    }
}
