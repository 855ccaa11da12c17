#pragma once

#include <QObject>
#include <QString>

class CPromptListCtrl;
class QLabel;
class QWidget;

// What is left of the shown sheet, in the dialog's free area beside the prompt: the progress
// "37 / 300" (rows whose take is done / rows with a take name). Kept up to date as takes end,
// files change and other sheets are shown.
class CReviewPanel : public QObject {
    Q_OBJECT

public:
    // Places its labels on dialog, at fixed positions as the dialog's own controls are.
    explicit CReviewPanel(QWidget* dialog);

    // The progress of list; empty for none.
    static QString ProgressText(CPromptListCtrl* list);
    // The prompt list on show, or null.
    static CPromptListCtrl* ShownList();

    QLabel* Progress() const { return m_pProgress; }

private:
    void Refresh();

    QLabel* m_pProgress;
};
