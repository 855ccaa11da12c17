/*
 * Answers the review keys of a prompt list and brings back the earlier take of the session's
 * current row. MoveToNextToDo only moves the list's current index; showing the new row and
 * restarting a running take are left to ChangeRow, once the change is reported to it.
 */
#include "recording/ReviewKeys.h"

#include "platform/CUserMessages.h"
#include "recording/CPromptListCtrl.h"
#include "recording/EarlierTakes.h"
#include "recording/RecordingControl.h"
#include "recording/RecordingState.h"
#include "recording/TakePlayback.h"

#include <QKeyEvent>

namespace {

const QString kNothingToDo = QStringLiteral("没有其他未录的行"); // no other row without a take

} // namespace

void MoveToNextToDo(CRecordingSession& session, CPromptListCtrl& list, int step) {
    // The search starts from the row with the list's focus, which can differ from m_nCurrentRow; a
    // negative result means that no row qualifies.
    const int row = list.Marks().NextToDo(list.currentIndex().row(), step);
    if (row < 0) {
        ShowRefusal(session, kNothingToDo);
        return;
    }
    // Set before the index moves, as ChangeRow ignores every change of row until then.
    session.m_bRowClicked = true;
    const QModelIndex index = list.model()->index(row, 0);
    list.selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                      QItemSelectionModel::Rows);
    list.scrollTo(index);
}

bool HandleReviewKey(CRecordingSession& session, CPromptListCtrl& list, const QKeyEvent& key) {
    // Other modifiers, such as the keypad's, are masked out and do not matter. Shift together with
    // Ctrl is not plain Shift, so that key goes back to the list.
    const Qt::KeyboardModifiers modifiers =
        key.modifiers() &
        (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool shift = modifiers == Qt::ShiftModifier;
    if (modifiers != Qt::NoModifier && !shift) {
        return false;
    }
    switch (key.key()) {
    case Qt::Key_N:
        // A repeat is still consumed, so that a held key does not reach the list's own handling.
        if (!key.isAutoRepeat()) {
            MoveToNextToDo(session, list, shift ? -1 : 1);
        }
        return true;
    case Qt::Key_Space:
        // On a row that is not the chosen one Space chooses it, as a click does.
        if (!shift &&
            (!session.m_bRowClicked || list.currentIndex().row() != session.m_nCurrentRow)) {
            return false;
        }
        if (!key.isAutoRepeat()) {
            TogglePlayTake(session, list, shift);
        }
        return true;
    default:
        return false;
    }
}

void RestoreEarlierTakeOfRow(CRecordingSession& session, CPromptListCtrl& list) {
    const int row = session.m_nCurrentRow;
    const QString reason = NoTakeReason(list, row);
    if (!reason.isEmpty()) {
        ShowRefusal(session, reason);
        return;
    }
    // Ended first, since the file being played may be the one about to be replaced.
    StopTakePlayback(session);
    QString failure;
    const TakeName take = TakeOfRow(session, list, row);
    // True only when the running take writes this very file; a take running for another row does
    // not count.
    const bool running = session.IsRecording() && session.m_strTakeFile == take.Path();
    if (!RestoreEarlierTake(take, &failure, running)) {
        session.m_messages.Show(failure);
    }
    emit session.m_reviewEvents.changed();
}
