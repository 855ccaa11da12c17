#pragma once

#include "recording/CRecordingSession.h"
#include "ui/CRecordDlg.h"

#include <QLabel>
#include <QTest>

// For fixtures that show the main dialog: its recording state and open sheets.
class DialogSession {
protected:
    virtual ~DialogSession() = default;
    virtual CRecordDlg& Dialog() const = 0;

    CRecordingSession& Session() const { return Dialog().m_session; }
    int SheetCount() const { return int(Session().m_sheets.size()); }
    // The dialog's label id (the status, the prompt, the take line), and its text.
    QLabel* Label(int id) const { return static_cast<QLabel*>(Dialog().GetDlgItem(id)); }
    QString TextOf(int id) const { return Label(id)->text(); }
    CSheetTabCtrl& Tabs() const { return Dialog().m_tabSheets; }
    // Clicks the tab of sheet index with the mouse.
    void ClickTab(int index) const {
        QTest::mouseClick(&Tabs(), Qt::LeftButton, {}, Tabs().tabRect(index).center());
    }
};
