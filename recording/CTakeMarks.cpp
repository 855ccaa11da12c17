#include "recording/CTakeMarks.h"

#include "recording/CTakeVerdicts.h"
#include "wave/TakeName.h"

#include "recording/CPromptListCtrl.h"
#include "recording/CReportList.h"
#include "recording/CReviewEvents.h"
#include "recording/CTakeFolderWatch.h"
#include "recording/CTakeMarkDelegate.h"
#include "recording/PromptSheet.h"
#include "recording/RecordingControl.h"

#include <QEvent>

#include <algorithm>

namespace {

// The row counts toward the progress.
bool HasTake(CTakeMarks::Mark mark) {
    return mark == CTakeMarks::Mark::Done || mark == CTakeMarks::Mark::Retaking;
}

} // namespace

CTakeMarks::CTakeMarks(CReportList& list) : QObject(&list), m_list(list) {
    QAbstractItemDelegate* drawn = list.itemDelegate();
    list.setItemDelegate(new CTakeMarkDelegate(*this, &list));
    delete drawn;
    connect(list.model(), &QAbstractItemModel::modelReset, this, &CTakeMarks::Reindex);
    // A verdict colours its row's mark once it is in.
    connect(&CTakeVerdicts::Shared(), &CTakeVerdicts::Judged, this,
            [this] { m_list.viewport()->update(); });
    connect(list.model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                if (topLeft.column() <= kTakeNameColumn &&
                    bottomRight.column() >= kTakeNameColumn) {
                    Reindex();
                }
            });
    // Connected after the recording control's own handlers, so the row is current by then.
    connect(&list, &CReportList::rowClicked, this, &CTakeMarks::Tell);
    connect(&list, &CReportList::itemChanged, this, &CTakeMarks::Tell);
    connect(this, &CTakeMarks::progressChanged, this, &CTakeMarks::Tell);
    list.installEventFilter(this);
    Reindex();
}

CTakeMarks::~CTakeMarks() = default;

void CTakeMarks::Tell() {
    emit CReviewEvents::Instance().changed();
}

// A list shown or hidden changes which list the progress is of.
bool CTakeMarks::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_list && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        Tell();
    }
    return false;
}

void CTakeMarks::SetTakeFolder(const QString& folder) {
    if (m_pWatch) {
        disconnect(m_pWatch.get(), nullptr, this, nullptr);
    }
    m_pWatch = folder.isEmpty() ? nullptr : CTakeFolderWatch::For(folder);
    if (m_pWatch) {
        connect(m_pWatch.get(), &CTakeFolderWatch::takesChanged, this, &CTakeMarks::OnTakesChanged);
    }
    MarkAll();
}

void CTakeMarks::SetHeaderRow(bool on) {
    if (on != m_bHeaderRow) {
        m_bHeaderRow = on;
        Reindex();
    }
}

int CTakeMarks::IndexOf(int row) const {
    const auto at = std::lower_bound(m_rows.begin(), m_rows.end(), row);
    return at != m_rows.end() && *at == row ? int(at - m_rows.begin()) : -1;
}

CTakeMarks::Mark CTakeMarks::MarkOf(int row) const {
    const int index = IndexOf(row);
    return index < 0 ? Mark::None : m_marks[std::size_t(index)];
}

QString CTakeMarks::TakeFileOf(int row) const {
    if (!m_pWatch || IndexOf(row) < 0) {
        return {};
    }
    return TakeName(m_pWatch->Folder(), m_list.GetItemText(row, kTakeNameColumn)).FilePath();
}

int CTakeMarks::NextToDo(int from, int step) const {
    if (m_rows.empty()) {
        return -1;
    }
    // The first named row past from in the direction of step, going round.
    const auto after = std::upper_bound(m_rows.begin(), m_rows.end(), from);
    const auto before = std::lower_bound(m_rows.begin(), m_rows.end(), from);
    const int count = int(m_rows.size());
    const int first = step > 0 ? int(after - m_rows.begin()) % count
                               : (int(before - m_rows.begin()) - 1 + count) % count;
    return NextUndone(first, step > 0 ? 1 : -1, from);
}

int CTakeMarks::NextUndone(int index, int step, int from) const {
    const int count = int(m_rows.size());
    for (int visited = 0; visited < count; ++visited, index = (index + step + count) % count) {
        const int row = m_rows[std::size_t(index)];
        if (row == from) {
            break;
        }
        if (m_marks[std::size_t(index)] == Mark::None) {
            return row;
        }
    }
    return -1;
}

// Reads the take names of the rows that hold one once per fill, so a change in the folder
// costs only the rows of the names it touches; the rows without a value are never looked at.
void CTakeMarks::Reindex() {
    const CSheetModel& cells = m_list.Cells();
    m_rows.clear();
    m_next.clear();
    m_first.clear();
    QHash<QString, int> lastOf;
    for (const int row : RowsWithValues(*cells.SharedSheet(), 0)) {
        if (IsHeaderRow(row) || !cells.HasText(row, kTakeNameColumn)) {
            continue;
        }
        const QString name = cells.CellText(row, kTakeNameColumn);
        if (!IsTakeName(name)) {
            continue;
        }
        const int index = int(m_rows.size());
        m_rows.push_back(row);
        m_next.push_back(-1);
        const auto last = lastOf.find(name);
        if (last == lastOf.end()) {
            m_first.insert(name, index);
            lastOf.insert(name, index);
        } else {
            m_next[std::size_t(*last)] = index;
            *last = index;
        }
    }
    m_rows.shrink_to_fit();
    m_next.shrink_to_fit();
    m_nNamed = int(m_rows.size());
    MarkAll();
}

void CTakeMarks::MarkAll() {
    m_marks.assign(m_rows.size(), Mark::None);
    m_nDone = 0;
    for (auto it = m_first.constBegin(); it != m_first.constEnd(); ++it) {
        const Mark mark = MarkOfName(it.key());
        for (int index = it.value(); index >= 0; index = m_next[std::size_t(index)]) {
            m_marks[std::size_t(index)] = mark;
            m_nDone += HasTake(mark);
        }
    }
    m_list.viewport()->update();
    emit progressChanged();
}

CTakeMarks::Mark CTakeMarks::MarkOfName(const QString& name) const {
    if (!m_pWatch) {
        return Mark::None;
    }
    if (m_pWatch->IsRunning(name)) {
        return m_pWatch->IsRetaking(name) ? Mark::Retaking : Mark::Recording;
    }
    return m_pWatch->IsDone(name) ? Mark::Done : Mark::None;
}

void CTakeMarks::OnTakesChanged(const QStringList& names) {
    const int done = m_nDone;
    for (const QString& name : names) {
        const auto first = m_first.constFind(name);
        if (first == m_first.constEnd()) {
            continue;
        }
        const Mark mark = MarkOfName(name);
        for (int index = *first; index >= 0; index = m_next[std::size_t(index)]) {
            SetMark(index, mark);
        }
    }
    if (m_nDone != done) {
        emit progressChanged();
    }
}

// index: the entry of the row among the named rows.
void CTakeMarks::SetMark(int index, Mark mark) {
    Mark& marked = m_marks[std::size_t(index)];
    if (marked == mark) {
        return;
    }
    m_nDone += int(HasTake(mark)) - int(HasTake(marked));
    marked = mark;
    RepaintRow(m_rows[std::size_t(index)]);
}

void CTakeMarks::RepaintRow(int row) {
    QWidget* viewport = m_list.viewport();
    viewport->update(0, m_list.rowViewportPosition(row), viewport->width(), m_list.rowHeight(row));
}

namespace {

// The row of name in the lists of list's take folder is marked as recording; none is for an
// empty name.
void SetRunningTake(CPromptListCtrl& list, const QString& name) {
    if (const std::shared_ptr<CTakeFolderWatch>& watch = list.Marks().Watch()) {
        watch->SetRunningTake(name);
    }
}

} // namespace

void NoteTakeStarted(CPromptListCtrl& list, const QString& name) {
    emit CReviewEvents::Instance().changed();
    SetRunningTake(list, name);
}

void NoteTakeEnded(CPromptListCtrl& list) {
    SetRunningTake(list, QString());
    emit CReviewEvents::Instance().changed();
}
