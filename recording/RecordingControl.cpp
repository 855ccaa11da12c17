#include "recording/RecordingControl.h"

#include "platform/CUserMessages.h"
#include "recording/CPromptListCtrl.h"
#include "recording/CRecordingView.h"
#include "recording/CTakeVerdicts.h"
#include "recording/RecordingState.h"
#include "recording/ReviewKeys.h"
#include "recording/TakePlayback.h"
#include "workbook/TakeFolder.h"

#include <QFileInfo>

namespace {

// What the take line says when the current row cannot be recorded.
const QString kNoRow = QStringLiteral("请先选择一行");
const QString kHeaderRow = QStringLiteral("此行是标题行");
const QString kNoNameColumn = QStringLiteral("此工作表只有一列，没有录音名");

void ShowPrompt(const CRecordingSession& session, const QString& text) {
    if (session.m_pView) {
        session.m_pView->ShowPrompt(text);
    }
}

// The file, and the verdict on the take in it when one ended in this session.
void ShowTakeFile(const CRecordingSession& session, CRecordingView& view, const QString& path) {
    const QString fileName = TakeName::FileOf(path);
    const TakeVerdict* verdict = session.m_verdicts.Find(fileName);
    view.ShowTakeFile(QFileInfo(fileName).fileName(), QFileInfo(path).path(),
                      verdict ? verdict->Text() : QString());
}

// Starts the take of row of this list on the session's recorder, making the take folder first
// when it is missing; a take that follows on from one just ended by the same key begins
// exactly where that one ended. A row without a take name starts nothing and the status says
// why; a take that cannot start is reported to the user. Both leave the state Stopped.
void StartTake(CRecordingSession& session, CPromptListCtrl& list, int row, bool followsOn = false) {
    MakeFolderIfMissing(session.TakeFolder());
    if (!NoTakeReason(list, row).isEmpty()) {
        ShowStatus(session, false);
        return;
    }
    StopTakePlayback(session);
    const QString path = TakeOfRow(session, list, row).Path();
    session.m_takeClock.start(); // the moment of the key
    const bool continuous = session.m_mode == RecordMode::Continuous;
    session.m_listening = continuous ? session.m_goOnAtPause : std::nullopt;
    session.m_recorder.ListenForPauses(session.m_listening);
    if (!session.m_recorder.StartRecording(path, followsOn)) {
        ShowStatus(session, false);
        session.m_messages.Show(session.m_recorder.StartFailureText());
        return;
    }
    session.m_state = SessionState::Recording;
    session.m_pTakeList = &list;
    session.m_strTakeFile = path;
    NoteTakeStarted(list, list.GetItemText(row, kTakeNameColumn));
    ShowStatus(session, true);
}

// The continuous mode's move to another row: the running take ends, wherever its row is, and
// the row's take starts.
void RestartTake(CRecordingSession& session, CPromptListCtrl& list, int row) {
    const bool followsOn = session.IsRecording();
    EndTake(session);
    StartTake(session, list, row, followsOn);
}

// "listening, pause 0.8 s" while a take ends by itself at a pause.
QString ListeningText(const std::optional<PauseSettings>& listening) {
    if (!listening) {
        return {};
    }
    return QStringLiteral("listening, pause %1 s")
        .arg(listening->Bounded().pauseSeconds, 0, 'f', 1);
}

// Makes row current and shows its prompt and where its take goes.
void ShowRow(CRecordingSession& session, const CPromptListCtrl& list, int row) {
    session.m_nCurrentRow = row;
    ShowPrompt(session, list.GetItemText(row, kPromptColumn));
    ShowTakeLine(session);
}

} // namespace

void ShowRefusal(const CRecordingSession& session, const QString& reason) {
    if (session.m_pView) {
        session.m_pView->ShowReason(reason);
    }
}

CPromptListCtrl* ShownList(const CRecordingSession& session) {
    for (const SheetEntry& sheet : session.m_sheets) {
        if (!sheet.list->isHidden()) {
            return sheet.list;
        }
    }
    return nullptr;
}

QString NoTakeReason(const CPromptListCtrl& list, int row) {
    if (row < 0 || row >= list.model()->rowCount()) {
        return kNoRow;
    }
    if (list.Marks().IsHeaderRow(row)) {
        return kHeaderRow;
    }
    if (list.model()->columnCount() <= kTakeNameColumn) {
        return kNoNameColumn;
    }
    return NoTakeNameReason(list.GetItemText(row, kTakeNameColumn));
}

void ShowTakeLine(const CRecordingSession& session) {
    if (!session.m_pView) {
        return;
    }
    CRecordingView& view = *session.m_pView;
    if (session.IsPlaying()) {
        return; // the playback holds the line until it ends
    }
    if (session.IsRecording()) {
        const QString fileName = TakeName::FileOf(session.m_strTakeFile);
        view.ShowRunningTake(QFileInfo(fileName).fileName(), QFileInfo(fileName).path(),
                             session.m_takeClock, ListeningText(session.m_listening));
        return;
    }
    const CPromptListCtrl* list = ShownList(session);
    if (list == nullptr) {
        view.ShowReason(QString());
        return;
    }
    const int row = session.m_nCurrentRow;
    if (const QString reason = NoTakeReason(*list, row); !reason.isEmpty()) {
        view.ShowReason(reason);
        return;
    }
    ShowTakeFile(session, view, TakeOfRow(session, *list, row).Path());
}

void ShowSheetRow(CRecordingSession& session, CPromptListCtrl& list) {
    QItemSelectionModel* selection = list.selectionModel();
    const QModelIndex index = list.model()->index(session.m_nCurrentRow, kPromptColumn);
    if (index.isValid()) {
        selection->setCurrentIndex(index,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        list.scrollTo(index);
    } else {
        selection->clear();
    }
    ShowRow(session, list, session.m_nCurrentRow);
}

void ShowSheet(CRecordingSession& session, int index) {
    for (const SheetEntry& sheet : session.m_sheets) {
        sheet.list->hide();
    }
    if (index < 0 || index >= int(session.m_sheets.size())) {
        return;
    }
    session.m_nShownSheet = index;
    CPromptListCtrl& list = *session.m_sheets[index].list;
    list.show();
    ShowSheetRow(session, list);
}

TakeName TakeOfRow(const CRecordingSession& session, const CPromptListCtrl& list, int row) {
    return TakeName(session.TakeFolder(), list.GetItemText(row, kTakeNameColumn));
}

void ToggleTake(CRecordingSession& session, CPromptListCtrl& list) {
    if (session.IsRecording()) {
        StopRunningTake(session);
        return;
    }
    StartTake(session, list, session.m_nCurrentRow);
}

void GoOnAtPause(CRecordingSession& session) {
    CPromptListCtrl* list = session.m_pTakeList;
    if (!session.IsRecording() || list == nullptr) {
        return;
    }
    const int from = session.m_nCurrentRow;
    const int next = list->Marks().NextToDo(from, 1);
    if (next <= from) {
        StopRunningTake(session); // no row without a take below: the list is done
        return;
    }
    MoveToNextToDo(session, *list, 1);
}

void ClickRow(CRecordingSession& session, CPromptListCtrl& list, int row) {
    session.m_bRowClicked = true;
    ShowRow(session, list, row);
}

void ChangeRow(CRecordingSession& session, CPromptListCtrl& list, int row, bool focused) {
    if (!session.m_bRowClicked || !focused) {
        return;
    }
    const bool restart = row != session.m_nCurrentRow && session.m_mode == RecordMode::Continuous &&
                         session.IsRecording();
    ShowRow(session, list, row);
    if (restart) {
        RestartTake(session, list, row);
    }
}
