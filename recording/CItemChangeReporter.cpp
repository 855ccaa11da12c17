/*
 * Remembers the selection state rows had before they were touched and the row that held the focus,
 * then compares both with the selection model's present state when it reports. A change undone
 * before the report therefore yields none. Both slots feed this store. Closing the outermost batch
 * flushes it at once, while changes outside a batch share one queued call of Flush.
 */
#include "recording/CItemChangeReporter.h"

#include <QAbstractItemModel>
#include <algorithm>

CItemChangeReporter::CItemChangeReporter(QItemSelectionModel* selection)
    : QObject(selection), m_pSelection(selection) {
    connect(selection, &QItemSelectionModel::selectionChanged, this,
            &CItemChangeReporter::OnSelectionChanged);
    connect(selection, &QItemSelectionModel::currentChanged, this,
            &CItemChangeReporter::OnCurrentChanged);
    // A reset (a new fill) changes no row the user chose: whatever was gathered is dropped.
    connect(selection->model(), &QAbstractItemModel::modelReset, this,
            &CItemChangeReporter::Discard);
}

void CItemChangeReporter::BeginBatch() {
    ++m_nDepth;
}

void CItemChangeReporter::EndBatch() {
    if (--m_nDepth == 0) {
        Flush();
    }
}

void CItemChangeReporter::OnSelectionChanged(const QItemSelection& selected,
                                             const QItemSelection& deselected) {
    Touch(selected, false);
    Touch(deselected, true);
    FlushLater();
}

void CItemChangeReporter::OnCurrentChanged(const QModelIndex& current,
                                           const QModelIndex& previous) {
    if (current.row() == previous.row()) {
        return;
    }
    // The first move since the last report counts: 2 to 3 to 5 keeps 2, and 2 to 3 to 2 ends as no
    // move.
    if (!m_bFocusTouched) {
        m_bFocusTouched = true;
        m_nFocusBefore = previous.row();
    }
    FlushLater();
}

void CItemChangeReporter::Touch(const QItemSelection& ranges, bool wasSelected) {
    for (const QItemSelectionRange& range : ranges) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            // try_emplace keeps the oldest state: a row deselected and then reselected stays true
            // here, matches the selection and is not reported.
            m_wasSelected.try_emplace(row, wasSelected);
        }
    }
}

void CItemChangeReporter::FlushLater() {
    if (m_nDepth > 0 || m_bFlushQueued) {
        return;
    }
    m_bFlushQueued = true;
    QMetaObject::invokeMethod(this, &CItemChangeReporter::Flush, Qt::QueuedConnection);
}

void CItemChangeReporter::Discard() {
    m_wasSelected.clear();
    m_bFocusTouched = false;
    m_nFocusBefore = -1;
}

std::vector<int> CItemChangeReporter::ReportOrder(int focusAfter) const {
    const bool focusMoved = m_bFocusTouched && m_nFocusBefore != focusAfter;
    std::vector<int> lost;
    std::vector<int> gained;
    // The map is sorted, so both lists ascend, as the binary searches below need.
    for (const auto& [row, wasSelected] : m_wasSelected) {
        const bool isSelected = m_pSelection->isRowSelected(row);
        if (row != focusAfter && isSelected != wasSelected) {
            (isSelected ? gained : lost).push_back(row);
        }
    }
    std::vector<int> order = lost;
    const bool focusBeforeListed = std::binary_search(lost.begin(), lost.end(), m_nFocusBefore) ||
                                   std::binary_search(gained.begin(), gained.end(), m_nFocusBefore);
    // When the focus goes from 2 to 5 with no selection change, 2 is added here and 5 at the end.
    if (focusMoved && m_nFocusBefore >= 0 && !focusBeforeListed) {
        order.push_back(m_nFocusBefore);
    }
    order.insert(order.end(), gained.begin(), gained.end());
    const auto after = m_wasSelected.find(focusAfter);
    const bool selectionOfFocusChanged =
        after != m_wasSelected.end() && after->second != m_pSelection->isRowSelected(focusAfter);
    if (focusAfter >= 0 && (focusMoved || selectionOfFocusChanged)) {
        order.push_back(focusAfter);
    }
    return order;
}

void CItemChangeReporter::Flush() {
    m_bFlushQueued = false;
    const int focus = m_pSelection->currentIndex().row();
    const std::vector<int> order = ReportOrder(focus);
    // Cleared before the signals go out, so changes a receiver makes are gathered for the next
    // report instead of being wiped.
    Discard();
    for (int row : order) {
        emit itemChanging(row);
        emit itemChanged(row, row == focus);
    }
}
