#pragma once

#include "recording/CRecordingSession.h"
#include "ui/CRecordDlg.h"

// For fixtures that show the main dialog: its recording state and open sheets.
class DialogSession {
protected:
    virtual ~DialogSession() = default;
    virtual CRecordDlg& Dialog() const = 0;

    CRecordingSession& Session() const { return Dialog().m_session; }
    int SheetCount() const { return int(Session().m_sheets.size()); }
};
