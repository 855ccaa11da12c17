#pragma once

#include <QItemSelectionModel>
#include <QObject>
#include <map>

// Turns the selection and current-row changes of a table view into one report per affected
// row, in the order a report list gives them: rows that lose the selection first, then rows
// that only lose the focus, then rows that gain the selection, and the row that gains the
// focus last. Changes made while a batch is open (one input event of the view) are gathered
// and reported when the batch closes; changes outside a batch are reported from the event loop.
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
    void itemChanged(int row);

private:
    void OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void OnCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void Discard();
    void Touch(const QItemSelection& ranges, bool wasSelected);
    void FlushLater();
    std::vector<int> ReportOrder() const;

    QItemSelectionModel* m_pSelection;
    std::map<int, bool> m_wasSelected; // rows touched since the last report, state before
    bool m_bFocusTouched = false;
    int m_nFocusBefore = -1;
    int m_nDepth = 0;
    bool m_bFlushQueued = false;
};
