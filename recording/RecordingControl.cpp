#include "recording/RecordingControl.h"

#include "platform/UserMessage.h"
#include "recording/CPromptListCtrl.h"
#include "recording/CRecordingView.h"
#include "recording/CTakeVerdicts.h"
#include "recording/RecordingState.h"
#include "recording/SheetTable.h"
#include "recording/TakePlayback.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// What the take line says when the current row cannot be recorded.
const QString kNoRow = QStringLiteral("请先选择一行");
const QString kNoNameColumn = QStringLiteral("此工作表只有一列，没有录音名");
const QString kNoName = QStringLiteral("此行没有录音名");
const QString kBrokenText = QStringLiteral("录音名含无效字符");
const QString kSeparator = QStringLiteral("录音名不能含 %1");
const QString kNulCharacter = QStringLiteral("录音名不能含空字符");
const QString kDotsOnly = QStringLiteral("录音名不能只有句点");

void ShowPrompt(const QString& text) {
    if (g_pRecordingView) {
        g_pRecordingView->ShowPrompt(text);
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

// Why text cannot name a file directly in the take folder because of a character it holds,
// naming the first such character; empty when it holds none.
QString SeparatorReason(const QString& text) {
    for (const QChar c : text) {
        if (c == QChar(0)) {
            return kNulCharacter;
        }
        if (c == u'\\' || c == u'/' || c == u':') {
            return kSeparator.arg(c);
        }
    }
    return {};
}

// The file, and the verdict on the take in it when one ended in this session.
void ShowTakeFile(CRecordingView& view, const QString& path, bool recording) {
    const QString fileName = path + QStringLiteral(".wav");
    const TakeVerdict* verdict = recording ? nullptr : CTakeVerdicts::Shared().Find(fileName);
    view.ShowTakeFile(QFileInfo(fileName).fileName(), QFileInfo(path).path(),
                      verdict ? verdict->Text() : QString());
}

// Starts the take of row on this list's recorder, making the take folder first when it is
// missing; a take that follows on from one just ended by the same key begins exactly where
// that one ended. A row without a take name starts nothing and the status says why; a take
// that cannot start is reported to the user. Both leave the state Stopped.
void StartTake(CPromptListCtrl& list, int row, bool followsOn = false) {
    EnsureTakeFolder();
    if (!NoTakeReason(list, row).isEmpty()) {
        ShowStatus(false);
        return;
    }
    StopTakePlayback();
    const QString path = TakePath(list.GetItemText(row, kTakeNameColumn));
    if (!list.StartRecording(path, followsOn)) {
        ShowStatus(false);
        ShowUserMessage(list.StartFailureText());
        return;
    }
    g_bRecording = 1;
    g_pTakeRecorder = &list;
    g_strTakeFile = path;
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

// Makes row current and shows its prompt and where its take goes.
void ShowRow(const CPromptListCtrl& list, int row) {
    g_nCurrentRow = row;
    ShowPrompt(list.GetItemText(row, kPromptColumn));
    ShowTakeLine();
}

} // namespace

void ShowRefusal(const QString& reason) {
    if (g_pRecordingView) {
        g_pRecordingView->ShowReason(reason);
    }
}

CPromptListCtrl* ShownList() {
    for (int i = 0; i < g_nSheets; ++i) {
        if (g_sheetLists[i] != nullptr && !g_sheetLists[i]->isHidden()) {
            return g_sheetLists[i];
        }
    }
    return nullptr;
}

QString NoTakeReason(const CPromptListCtrl& list, int row) {
    if (row < 0 || row >= list.model()->rowCount()) {
        return kNoRow;
    }
    if (list.model()->columnCount() <= kTakeNameColumn) {
        return kNoNameColumn;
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
    if (const QString reason = SeparatorReason(text); !reason.isEmpty()) {
        return reason;
    }
    if (text.count(u'.') == text.size()) {
        return kDotsOnly;
    }
    return {};
}

void ShowTakeLine() {
    if (!g_pRecordingView) {
        return;
    }
    CRecordingView& view = *g_pRecordingView;
    if (g_bRecording) {
        ShowTakeFile(view, g_strTakeFile, true);
        return;
    }
    const CPromptListCtrl* list = ShownList();
    if (list == nullptr) {
        view.ShowReason(QString());
        return;
    }
    if (const QString reason = NoTakeReason(*list, g_nCurrentRow); !reason.isEmpty()) {
        view.ShowReason(reason);
        return;
    }
    ShowTakeFile(view, TakePath(list->GetItemText(g_nCurrentRow, kTakeNameColumn)), false);
}

void ShowSheetRow(CPromptListCtrl& list) {
    QItemSelectionModel* selection = list.selectionModel();
    const QModelIndex index = list.model()->index(g_nCurrentRow, kPromptColumn);
    if (index.isValid()) {
        selection->setCurrentIndex(index,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        list.scrollTo(index);
    } else {
        selection->clear();
    }
    ShowRow(list, g_nCurrentRow);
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
