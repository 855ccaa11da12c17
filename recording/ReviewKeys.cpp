#include "recording/ReviewKeys.h"

#include "platform/UserMessage.h"
#include "recording/CPromptListCtrl.h"
#include "recording/CReviewEvents.h"
#include "recording/EarlierTakes.h"
#include "recording/RecordingControl.h"
#include "recording/RecordingState.h"
#include "recording/TakePlayback.h"

#include <QKeyEvent>

namespace {

const QString kNothingToDo = QStringLiteral("没有其他未录的行"); // no other row without a take

} // namespace

void MoveToNextToDo(CPromptListCtrl& list, int step) {
    const int row = list.Marks().NextToDo(list.currentIndex().row(), step);
    if (row < 0) {
        ShowRefusal(kNothingToDo);
        return;
    }
    g_bRowClicked = true;
    const QModelIndex index = list.model()->index(row, 0);
    list.selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                      QItemSelectionModel::Rows);
    list.scrollTo(index);
}

bool HandleReviewKey(CPromptListCtrl& list, const QKeyEvent& key) {
    const Qt::KeyboardModifiers modifiers =
        key.modifiers() &
        (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool shift = modifiers == Qt::ShiftModifier;
    if (modifiers != Qt::NoModifier && !shift) {
        return false;
    }
    switch (key.key()) {
    case Qt::Key_N:
        if (!key.isAutoRepeat()) {
            MoveToNextToDo(list, shift ? -1 : 1);
        }
        return true;
    case Qt::Key_Space:
        // On a row that is not the chosen one Space chooses it, as a click does.
        if (!shift && (!g_bRowClicked || list.currentIndex().row() != g_nCurrentRow)) {
            return false;
        }
        if (!key.isAutoRepeat()) {
            TogglePlayTake(list, shift);
        }
        return true;
    default:
        return false;
    }
}

void RestoreEarlierTakeOfRow(CPromptListCtrl& list) {
    const QString reason = NoTakeReason(list, g_nCurrentRow);
    if (!reason.isEmpty()) {
        ShowRefusal(reason);
        return;
    }
    StopTakePlayback();
    QString failure;
    if (!RestoreEarlierTake(g_strTakeFolder, list.GetItemText(g_nCurrentRow, kTakeNameColumn),
                            &failure)) {
        ShowUserMessage(failure);
    }
    emit CReviewEvents::Instance().changed();
}
