#pragma once

#include "audio/CSoundRecorder.h"
#include "recording/CReportList.h"
#include "recording/CTakeMarks.h"

class CRecordingSession;

// The list of one worksheet, which is also the sound recorder of its takes. It turns what the
// user does on it into the recording control: Enter toggles a take, a click chooses the
// prompt row, and a move to another row in the continuous mode ends the take and starts the
// next. It belongs to one session, whose state it shares with the other lists.
class CPromptListCtrl : public CReportList, public CSoundRecorder {
    Q_OBJECT

public:
    explicit CPromptListCtrl(CRecordingSession& session, QWidget* parent = nullptr);
    // A take this list still holds ends with its file completed, and what went wrong with
    // any take of it is still told.
    ~CPromptListCtrl() override;

    // A take of this list stopped by itself (write failure, sound server gone, size limit).
    void OnTakeEnded() override;
    // Tells the user what went wrong with the take, and has it judged for the take line.
    void OnTakeComplete(const TakeOutcome& outcome) override;
    // The take played back has no more sound (any thread).
    void OnPlaybackEnd() override;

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
