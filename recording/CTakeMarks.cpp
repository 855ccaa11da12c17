#include "recording/CTakeMarks.h"

#include "recording/CTakeVerdicts.h"
#include "wave/TakeName.h"

#include "recording/CPromptListCtrl.h"
#include "recording/CReportList.h"
#include "recording/CReviewEvents.h"
#include "recording/CTakeFolderWatch.h"
#include "recording/CTakeFolderWatches.h"
#include "recording/CTakeMarkDelegate.h"
#include "recording/RecordingControl.h"

#include <QEvent>
#include <QFile>

#include <algorithm>

namespace {

// The row counts toward the progress.
bool HasTake(CTakeMarks::Mark mark) {
    return mark == CTakeMarks::Mark::Done || mark == CTakeMarks::Mark::Retaking;
}

} // namespace

CTakeMarks::CTakeMarks(CReportList& list, CTakeVerdicts& verdicts, CReviewEvents& events,
                       CTakeFolderWatches& watches)
    : QObject(&list), m_list(list), m_verdicts(verdicts), m_events(events), m_watches(watches) {
    QAbstractItemDelegate* drawn = list.itemDelegate();
    list.setItemDelegate(new CTakeMarkDelegate(*this, &list));
    delete drawn;
    connect(list.model(), &QAbstractItemModel::modelReset, this, &CTakeMarks::Reindex);
    // A verdict colours its row's mark once it is in.
    connect(&m_verdicts, &CTakeVerdicts::Judged, this, [this] { m_list.viewport()->update(); });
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
    emit m_events.changed();
}

const TakeVerdict* CTakeMarks::VerdictOf(int row) const {
    return m_verdicts.MarkVerdict(TakeFileOf(row));
}

// A list shown or hidden changes which list the progress is of.
bool CTakeMarks::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_list && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        Tell();
    }
    // False lets the list handle the event itself as well.
    return false;
}

void CTakeMarks::SetTakeFolder(const QString& folder) {
    if (m_pWatch) {
        disconnect(m_pWatch.get(), nullptr, this, nullptr);
    }
    m_pWatch = folder.isEmpty() ? nullptr : m_watches.For(folder);
    if (m_pWatch) {
        connect(m_pWatch.get(), &CTakeFolderWatch::takesChanged, this, &CTakeMarks::OnTakesChanged);
    }
    MarkAll();
}

void CTakeMarks::UseIndex(std::shared_ptr<const Sheet> sheet, TakeNameIndex index) {
    m_pPreparedFor = std::move(sheet);
    m_prepared = std::move(index);
}

void CTakeMarks::SetHeaderRow(bool on) {
    if (on != m_bHeaderRow) {
        m_bHeaderRow = on;
        RepaintRow(0);
        emit progressChanged();
    }
}

bool CTakeMarks::HeaderHasEntry() const {
    return m_bHeaderRow && !m_index.rows.empty() && m_index.rows.front() == 0;
}

int CTakeMarks::NamedRows() const {
    return int(m_index.rows.size()) - int(HeaderHasEntry());
}

int CTakeMarks::DoneRows() const {
    return m_nDone - int(HeaderHasEntry() && HasTake(m_marks.front()));
}

int CTakeMarks::IndexOf(int row) const {
    const std::vector<int>& rows = m_index.rows;
    const auto at = std::lower_bound(rows.begin(), rows.end(), row);
    return at != rows.end() && *at == row && !IsHeaderRow(row) ? int(at - rows.begin()) : -1;
}

CTakeMarks::Mark CTakeMarks::MarkOf(int row) const {
    const int index = IndexOf(row);
    return index < 0 ? Mark::None : m_marks[std::size_t(index)];
}

// The path is given for any named row, whether or not the file exists.
QString CTakeMarks::TakeFileOf(int row) const {
    if (!m_pWatch || IndexOf(row) < 0) {
        return {};
    }
    return TakeName(m_pWatch->Folder(), m_list.GetItemText(row, kTakeNameColumn)).FilePath();
}

int CTakeMarks::NextToDo(int from, int step) const {
    const std::vector<int>& rows = m_index.rows;
    if (rows.empty()) {
        return -1;
    }
    // The first named row past from in the direction of step, going round.
    const auto after = std::upper_bound(rows.begin(), rows.end(), from);
    const auto before = std::lower_bound(rows.begin(), rows.end(), from);
    const int count = int(rows.size());
    const int first = step > 0 ? int(after - rows.begin()) % count
                               : (int(before - rows.begin()) - 1 + count) % count;
    return NextUndone(first, step > 0 ? 1 : -1, from);
}

int CTakeMarks::NextUndone(int index, int step, int from) const {
    const int count = int(m_index.rows.size());
    for (int visited = 0; visited < count; ++visited, index = (index + step + count) % count) {
        const int row = m_index.rows[std::size_t(index)];
        if (row == from) {
            break;
        }
        if (m_marks[std::size_t(index)] == Mark::None && !IsHeaderRow(row)) {
            return row;
        }
    }
    return -1;
}

// Reads the take names of the rows that hold one once per fill, so a change in the folder
// costs only the rows of the names it touches; the rows without a value are never looked at.
// A sheet whose index was made elsewhere is not read at all.
void CTakeMarks::Reindex() {
    const std::shared_ptr<const Sheet> sheet = m_list.Cells().SharedSheet();
    m_index = sheet == m_pPreparedFor ? std::move(m_prepared)
                                      : IndexTakeNames(sheet, m_list.Cells().Numbers());
    m_pPreparedFor.reset();
    m_prepared = TakeNameIndex();
    MarkAll();
}

// Only the names the folder holds a take of, and the running take's, have a mark, so this
// costs the folder's takes, not the list's rows.
void CTakeMarks::MarkAll() {
    m_marks.assign(m_index.rows.size(), Mark::None);
    m_nDone = 0;
    if (m_pWatch) {
        for (const QByteArray& file : m_pWatch->Present()) {
            MarkName(QFile::decodeName(file));
        }
        MarkName(m_pWatch->Running());
    }
    m_list.viewport()->update();
    emit progressChanged();
}

void CTakeMarks::MarkName(const QString& name) {
    const int first = m_index.FirstOf(name);
    if (first < 0) {
        return;
    }
    const Mark mark = MarkOfName(name);
    for (int index = first; index >= 0; index = m_index.next[std::size_t(index)]) {
        Mark& marked = m_marks[std::size_t(index)];
        m_nDone += int(HasTake(mark)) - int(HasTake(marked));
        marked = mark;
    }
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
        const int first = m_index.FirstOf(name);
        if (first < 0) {
            continue;
        }
        const Mark mark = MarkOfName(name);
        for (int index = first; index >= 0; index = m_index.next[std::size_t(index)]) {
            SetMark(index, mark);
        }
        m_verdicts.Recheck(TakeName(m_pWatch->Folder(), name).FilePath());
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
    RepaintRow(m_index.rows[std::size_t(index)]);
}

void CTakeMarks::RepaintRow(int row) {
    QWidget* viewport = m_list.viewport();
    viewport->update(0, m_list.rowViewportPosition(row), viewport->width(), m_list.rowHeight(row));
}

namespace {

// The row of name in the lists of list's take folder is marked as recording; none is for an
// empty name.
void SetRunningTake(CPromptListCtrl& list, const QString& name) {
    // A list without a take folder has no watch, so its takes mark nothing.
    if (const std::shared_ptr<CTakeFolderWatch>& watch = list.Marks().Watch()) {
        watch->SetRunningTake(name);
    }
}

} // namespace

void NoteTakeStarted(CPromptListCtrl& list, const QString& name) {
    list.Marks().Tell();
    SetRunningTake(list, name);
}

void NoteTakeEnded(CPromptListCtrl& list) {
    SetRunningTake(list, QString());
    list.Marks().Tell();
}
