#pragma once

#include <QObject>

class CRecordDlg;

// For timing the start of the window from outside: while SONIMER_NOTE_FIRST_PAINT is set,
// the line "sonimer: first list painted" goes to the standard error once the first list of
// a workbook that opened has been painted (after its paint has reached the window), so that a
// benchmark that starts the program can read when the user first sees the list.
class CFirstPaintNote : public QObject {
    Q_OBJECT

public:
    explicit CFirstPaintNote(CRecordDlg& dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void WatchShownList();

    CRecordDlg& m_dialog;
    QObject* m_pWatched = nullptr;
};
