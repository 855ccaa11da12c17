#pragma once

#include "recording/CRecordedTime.h"

#include <QObject>
#include <QString>

class CGrowingLayout;
class CPromptListCtrl;
class CRecordingSession;
class QLabel;
class QMenu;
class QWidget;

// What is left of the shown sheet, in the dialog's free area beside the prompt: the progress
// "37 / 300" (rows whose take is done / rows with a take name) with the time recorded in the
// sheet's take folder (the speaker's, while one is set) below it, and how many earlier takes of
// the current row are kept. Kept up to date as takes end, files change, rows are chosen and
// other sheets are shown; and a one-line hint of the keys ("Space: choose the row" until a row is
// chosen). It also puts the review commands into the window menu.
class CReviewPanel : public QObject {
    Q_OBJECT

public:
    // Places its labels on dialog, at fixed positions as the dialog's own controls are; shows
    // the sheets and the current row of session.
    CReviewPanel(QWidget* dialog, CRecordingSession& session);

    // The progress of list; empty for none.
    static QString ProgressText(CPromptListCtrl* list);
    // How many earlier takes of row of list are kept ("2 earlier takes kept"); empty for none.
    QString EarlierTakesLine(CPromptListCtrl* list, int row) const;
    // Appends the review commands, with their keys, to the window menu; they act on the
    // shown list and its current row.
    void AddCommands(QMenu& menu);

    // Has the layout move the labels with the window: the progress beside the prompt, the key
    // hint along the foot.
    void AddToLayout(CGrowingLayout& layout) const;

    QLabel* Progress() const { return m_pProgress; }
    QLabel* Recorded() const { return m_pRecorded; }
    QLabel* EarlierTakes() const { return m_pEarlier; }
    QLabel* KeyHint() const { return m_pKeyHint; }

private:
    void Refresh();
    // The time recorded in the shown list's take folder.
    void ShowRecorded();

    CRecordingSession& m_session;
    CRecordedTime m_recorded; // of the shown list's take folder
    QLabel* m_pProgress;
    QLabel* m_pRecorded;
    QLabel* m_pEarlier;
    QLabel* m_pKeyHint;
};
