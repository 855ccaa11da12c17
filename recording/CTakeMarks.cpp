#include "recording/CTakeMarks.h"

#include "recording/CTakeVerdicts.h"
#include "wave/TakeName.h"

#include "recording/CPromptListCtrl.h"
#include "recording/CReportList.h"
#include "recording/CReviewEvents.h"
#include "recording/CTakeFolderWatch.h"
#include "recording/CTakeMarkDelegate.h"
#include "recording/RecordingControl.h"

#include <QEvent>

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

CTakeMarks::Mark CTakeMarks::MarkOf(int row) const {
    return row >= 0 && row < int(m_marks.size()) ? m_marks[row] : Mark::None;
}

QString CTakeMarks::TakeFileOf(int row) const {
    if (!m_pWatch || row < 0 || row >= int(m_nextRow.size()) || m_nextRow[row] == kUnnamed) {
        return {};
    }
    return TakeName(m_pWatch->Folder(), m_list.GetItemText(row, kTakeNameColumn)).FilePath();
}

int CTakeMarks::NextToDo(int from, int step) const {
    const int rows = int(m_marks.size());
    if (rows == 0) {
        return -1;
    }
    int row = from < 0 ? (step > 0 ? rows - 1 : 0) : from;
    for (int visited = 0; visited < rows; ++visited) {
        row = (row + step + rows) % rows;
        if (row == from) {
            break;
        }
        if (m_marks[row] == Mark::None && m_nextRow[row] != kUnnamed) {
            return row;
        }
    }
    return -1;
}

// Reads the take names of every row once per fill, so a change in the folder costs only the
// rows of the names it touches.
void CTakeMarks::Reindex() {
    const int rows = m_list.model()->rowCount();
    m_firstRow.clear();
    m_nextRow.assign(size_t(rows), kUnnamed);
    m_nNamed = 0;
    std::vector<int> lastRow;
    QHash<QString, int> lastOf;
    for (int row = 0; row < rows; ++row) {
        const QString name = m_list.GetItemText(row, kTakeNameColumn);
        if (IsHeaderRow(row) || !IsTakeName(name)) {
            continue;
        }
        ++m_nNamed;
        m_nextRow[row] = -1;
        const auto last = lastOf.find(name);
        if (last == lastOf.end()) {
            m_firstRow.insert(name, row);
            lastOf.insert(name, row);
        } else {
            m_nextRow[*last] = row;
            *last = row;
        }
    }
    MarkAll();
}

void CTakeMarks::MarkAll() {
    m_marks.assign(m_nextRow.size(), Mark::None);
    m_nDone = 0;
    for (auto it = m_firstRow.constBegin(); it != m_firstRow.constEnd(); ++it) {
        const Mark mark = MarkOfName(it.key());
        for (int row = it.value(); row >= 0; row = m_nextRow[row]) {
            m_marks[row] = mark;
            m_nDone += mark == Mark::Done;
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
        return Mark::Recording;
    }
    return m_pWatch->IsDone(name) ? Mark::Done : Mark::None;
}

void CTakeMarks::OnTakesChanged(const QStringList& names) {
    const int done = m_nDone;
    for (const QString& name : names) {
        const auto first = m_firstRow.constFind(name);
        if (first == m_firstRow.constEnd()) {
            continue;
        }
        const Mark mark = MarkOfName(name);
        for (int row = *first; row >= 0; row = m_nextRow[row]) {
            SetMark(row, mark);
        }
    }
    if (m_nDone != done) {
        emit progressChanged();
    }
}

void CTakeMarks::SetMark(int row, Mark mark) {
    if (m_marks[row] == mark) {
        return;
    }
    m_nDone += (mark == Mark::Done) - (m_marks[row] == Mark::Done);
    m_marks[row] = mark;
    RepaintRow(row);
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
