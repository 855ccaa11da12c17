#pragma once

#include "recording/CReportList.h"
#include "recording/CTakeMarks.h"

class CRecordingSession;

// The list of one worksheet, a view of its sheet. It turns what the user does on it into the
// recording control: Enter toggles a take, a click chooses the prompt row, and a move to
// another row in the continuous mode ends the take and starts the next. It belongs to one
// session, whose state and recorder it shares with the other lists.
class CPromptListCtrl : public CReportList {
    Q_OBJECT

public:
    explicit CPromptListCtrl(CRecordingSession& session, QWidget* parent = nullptr);

    // Which rows have their take; the import gives it the list's take folder.
    CTakeMarks& Marks() { return *m_pMarks; }
    const CTakeMarks& Marks() const { return *m_pMarks; }

protected:
    bool event(QEvent* event) override;
    // The review keys (ReviewKeys.h) before the list's own.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Takes Enter (Return or keypad Enter, any modifiers, auto-repeated or not) before the
    // view's key handling and before the dialog's; true when the event was consumed.
    bool PreTranslateMessage(QEvent* event);
    void OnClick(int row);
    void OnItemchanged(int row, bool focused);
    void OnItemchanging(int row);
    void OnReturn();

    CRecordingSession& m_session;
    CTakeMarks* m_pMarks = nullptr;
};
