#include "recording/CPromptListCtrl.h"

#include "recording/CRecordingSession.h"
#include "recording/RecordingControl.h"
#include "recording/ReviewKeys.h"

#include <QKeyEvent>

namespace {

bool IsEnterKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) {
        return false;
    }
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

CPromptListCtrl::CPromptListCtrl(CRecordingSession& session, QWidget* parent)
    : CReportList(parent), m_session(session) {
    connect(this, &CReportList::rowClicked, this, &CPromptListCtrl::OnClick);
    connect(this, &CReportList::itemChanging, this, &CPromptListCtrl::OnItemchanging);
    connect(this, &CReportList::itemChanged, this, &CPromptListCtrl::OnItemchanged);
    connect(this, &CReportList::returnPressed, this, &CPromptListCtrl::OnReturn);
    Cells().SetNumberFormat(session.m_numbers);
    m_pMarks =
        new CTakeMarks(*this, session.m_verdicts, session.m_reviewEvents, session.m_folderWatches);
}

bool CPromptListCtrl::event(QEvent* event) {
    if (PreTranslateMessage(event)) {
        return true;
    }
    return CReportList::event(event);
}

void CPromptListCtrl::keyPressEvent(QKeyEvent* event) {
    if (!HandleReviewKey(m_session, *this, *event)) {
        CReportList::keyPressEvent(event);
    }
}

bool CPromptListCtrl::PreTranslateMessage(QEvent* event) {
    if (!IsEnterKey(event)) {
        return false;
    }
    // Claiming the shortcut override keeps any shortcut on Enter from taking the key press.
    event->accept();
    if (event->type() == QEvent::KeyPress) {
        ToggleTake(m_session, *this);
    }
    return true;
}

void CPromptListCtrl::OnClick(int row) {
    ClickRow(m_session, *this, row);
}

void CPromptListCtrl::OnItemchanged(int row, bool focused) {
    ChangeRow(m_session, *this, row, focused);
}

// Every change of selection is allowed: a take never holds the user on a row.
void CPromptListCtrl::OnItemchanging(int) {}

// Enter is taken before the list's own key handling, so the list never reports it.
void CPromptListCtrl::OnReturn() {}
