#pragma once

#include <QItemSelectionModel>
#include <QObject>
#include <map>

// Turns the selection and current-row changes of a table view into one report per affected
// row, in the order a report list gives them: rows that lose the selection first, then rows
// that only lose the focus, then rows that gain the selection, and the row that gains the
// focus last. Each report says whether its row holds the focus once the change is done, so a
// receiver can tell the row the user moved to from rows that were merely selected or
// deselected on the way. Changes made while a batch is open (one input event of the view, or
// a whole mouse gesture) are gathered and reported when the outermost batch closes; changes
// outside a batch are reported from the event loop.
class CItemChangeReporter : public QObject {
    Q_OBJECT

public:
    explicit CItemChangeReporter(QItemSelectionModel* selection);

    void BeginBatch();
    void EndBatch();
    // Reports what has been gathered so far, also inside a batch.
    void Flush();

signals:
    void itemChanging(int row);
    // focused: row is the current row of the view after the change.
    void itemChanged(int row, bool focused);

private:
    void OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void OnCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void Discard();
    void Touch(const QItemSelection& ranges, bool wasSelected);
    void FlushLater();
    std::vector<int> ReportOrder(int focusAfter) const;

    QItemSelectionModel* m_pSelection;
    std::map<int, bool> m_wasSelected; // rows touched since the last report, state before
    bool m_bFocusTouched = false;
    int m_nFocusBefore = -1;
    int m_nDepth = 0;
    bool m_bFlushQueued = false;
};
