#include "recording/CReportList.h"

#include "recording/CItemChangeReporter.h"
#include "recording/CListItemDelegate.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// Height of a row: the font's line plus the room the grid line and the item margins take.
constexpr int kRowPadding = 4;

// Every event is one batch: the view may change the selection and the current row in several
// steps while it handles the event, and the reports follow once it is done. Events that arrive
// while the view is being set up, before there is a reporter, have nothing to report.
class BatchScope {
public:
    explicit BatchScope(CItemChangeReporter* reporter) : m_pReporter(reporter) {
        if (m_pReporter) {
            m_pReporter->BeginBatch();
        }
    }
    ~BatchScope() {
        if (m_pReporter) {
            m_pReporter->EndBatch();
        }
    }
    BatchScope(const BatchScope&) = delete;
    BatchScope& operator=(const BatchScope&) = delete;

private:
    CItemChangeReporter* m_pReporter;
};

} // namespace

CReportList::CReportList(QWidget* parent) : QTableView(parent) {
    setModel(&m_cells);
    m_pReporter = new CItemChangeReporter(selectionModel());
    connect(m_pReporter, &CItemChangeReporter::itemChanging, this, &CReportList::itemChanging);
    connect(m_pReporter, &CItemChangeReporter::itemChanged, this, &CReportList::itemChanged);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setItemDelegate(new CListItemDelegate(this));
    // Nothing is typed into a list: letters reach its key handling as they are pressed, not
    // through an input method.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // A fill resets the columns to their default width.
    connect(&m_cells, &QAbstractItemModel::modelReset, this, &CReportList::ApplyPromptColumnWidth);
}

void CReportList::ApplyListStyle(const QFont& font) {
    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    horizontalHeader()->hide();
    setFont(font);
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    m_nRowHeight = QFontMetrics(font).height() + kRowPadding;
    StyleRowHeader();
}

void CReportList::StyleRowHeader() {
    QHeaderView* header = verticalHeader();
    header->hide();
    header->setMinimumSectionSize(0);
    header->setSectionResizeMode(QHeaderView::Fixed);
    if (m_nRowHeight > 0) {
        header->setDefaultSectionSize(m_nRowHeight);
    }
}

void CReportList::setVisible(bool visible) {
    if (visible) {
        FollowRows(true);
    }
    QTableView::setVisible(visible);
    if (!visible) {
        FollowRows(false);
    }
}

// The view's row header keeps a few bytes for every row of its model: megabytes for a sheet of
// a million rows, and a workbook can hold dozens of them. So the header of a list hidden on its
// own, as the lists of the sheets not on show are, follows an empty model: hiding the list
// gives it a new, empty header, which frees the old one's rows, and showing it again lets the
// header follow its cells.
void CReportList::FollowRows(bool follow) {
    const bool followed = verticalHeader()->model() != &m_noRows;
    if (follow == followed) {
        return;
    }
    if (follow) {
        verticalHeader()->setModel(model());
        verticalHeader()->setSelectionModel(selectionModel());
        updateGeometries();
        if (currentIndex().isValid()) {
            scrollTo(currentIndex());
        }
        return;
    }
    auto* header = new QHeaderView(Qt::Vertical, this);
    header->setModel(&m_noRows);
    setVerticalHeader(header);
    StyleRowHeader();
}

void CReportList::SetPromptColumnGain(int pixels) {
    m_nPromptColumnGain = pixels;
    ApplyPromptColumnWidth();
}

void CReportList::ApplyPromptColumnWidth() {
    if (m_cells.columnCount() > 0) {
        setColumnWidth(0, kColumnWidth + m_nPromptColumnGain);
    }
}

bool CReportList::event(QEvent* event) {
    BatchScope batch(m_pReporter);
    return QTableView::event(event);
}

bool CReportList::viewportEvent(QEvent* event) {
    BatchScope batch(m_pReporter);
    return QTableView::viewportEvent(event);
}

void CReportList::keyPressEvent(QKeyEvent* event) {
    // A list has no key that selects every row; the view's would report each of them.
    if (event->matches(QKeySequence::SelectAll)) {
        event->ignore();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit returnPressed();
    }
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        ClickFocusedRow();
        return;
    }
    QTableView::keyPressEvent(event);
}

// Space is a click on the row that holds the focus, or on the first row when none does: it
// selects that row alone and reports the click after the change of selection.
void CReportList::ClickFocusedRow() {
    QModelIndex focus = currentIndex();
    if (!focus.isValid()) {
        focus = model()->index(0, 0);
    }
    if (!focus.isValid()) {
        return;
    }
    selectionModel()->setCurrentIndex(focus, QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
    m_pReporter->Flush();
    emit rowClicked(focus.row());
}

// Home and End go to the first and the last row, as in a list, not to the first and the last
// column of the current row.
QModelIndex CReportList::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    if (action == MoveHome || action == MoveEnd) {
        modifiers |= Qt::ControlModifier;
    }
    return QTableView::moveCursor(action, modifiers);
}

// The view would make the first row current when it gains the focus without a current row;
// a list gives no row the focus until the user moves to one.
void CReportList::focusInEvent(QFocusEvent* event) {
    const bool hadCurrent = currentIndex().isValid();
    QTableView::focusInEvent(event);
    if (!hadCurrent) {
        selectionModel()->clearCurrentIndex();
    }
}

int CReportList::RowAt(const QMouseEvent* event) const {
    return indexAt(event->position().toPoint()).row();
}

// A left press opens a batch that lasts until the button is released: a drag moves the
// current row along every row it crosses, and only where it ends is the row the user chose.
// A press whose release never arrived (the grab taken away) is closed by the next release.
void CReportList::NotePress(const QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    if (!m_bLeftPressed) {
        m_pReporter->BeginBatch();
        m_bLeftPressed = true;
    }
    m_nPressedRow = RowAt(event);
}

void CReportList::mousePressEvent(QMouseEvent* event) {
    NotePress(event);
    QTableView::mousePressEvent(event);
}

void CReportList::mouseDoubleClickEvent(QMouseEvent* event) {
    NotePress(event);
    QTableView::mouseDoubleClickEvent(event);
}

// A click is a left press and release on the same row, or both on no row; a press dragged to
// another row selects rows but is no click.
void CReportList::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !m_bLeftPressed) {
        return;
    }
    m_bLeftPressed = false;
    m_pReporter->EndBatch();
    const int row = RowAt(event);
    m_pReporter->Flush();
    if (row == m_nPressedRow) {
        emit rowClicked(row);
    }
}
