/*
 * Paints a cell in layers: a done row's ground first, then the cell through the base delegate, and
 * in column 0 the mark's bar last. The row's state is asked of the marks at each paint and not
 * kept here, so a repaint is enough to show a change. Header rows branch off before a mark is
 * looked up. The marks are held by reference and must outlive the painting.
 */
#include "recording/CTakeMarkDelegate.h"

#include "check/TakeVerdict.h"
#include "recording/CTakeMarks.h"

#include <QPainter>

namespace {

const QColor kRecordingBar(0xff, 0x00, 0x00);
const QColor kHeaderGround(0xe4, 0xe4, 0xe4);

// A done row's bar and ground: green, or as its take's verdict rates it once it has one.
struct DoneColours {
    QColor bar;
    QColor ground;
};
const DoneColours kOk{{0x2e, 0x9d, 0x3a}, {0xe2, 0xf3, 0xe2}};
const DoneColours kWarning{{0xe0, 0x9a, 0x00}, {0xfd, 0xf0, 0xd5}};
const DoneColours kFault{{0xb0, 0x1c, 0x1c}, {0xfb, 0xe0, 0xe0}};

// Without a verdict yet the row is green; asking for it may start a lookup on a worker, whose
// result repaints the list.
const DoneColours& ColoursOf(const CTakeMarks& marks, int row) {
    const TakeVerdict* verdict = marks.VerdictOf(row);
    if (!verdict) {
        return kOk;
    }
    switch (verdict->Grade()) {
    case TakeVerdict::Rating::fault:
        return kFault;
    case TakeVerdict::Rating::warning:
        return kWarning;
    case TakeVerdict::Rating::ok:
        break;
    }
    return kOk;
}

QBrush SelectionBrush(const QStyleOptionViewItem& option) {
    const QPalette::ColorGroup group =
        option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    return option.palette.brush(group, QPalette::Highlight);
}

// The first column's text starts after the bar, on every row.
QStyleOptionViewItem TextOption(const QStyleOptionViewItem& option, const QModelIndex& index) {
    QStyleOptionViewItem text(option);
    if (index.column() == 0) {
        text.rect.setLeft(option.rect.left() + CTakeMarkDelegate::kBarWidth);
    }
    return text;
}

} // namespace

CTakeMarkDelegate::CTakeMarkDelegate(const CTakeMarks& marks, QObject* parent)
    : CListItemDelegate(parent), m_marks(marks) {}

void CTakeMarkDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    if (m_marks.IsHeaderRow(index.row())) {
        PaintHeaderCell(painter, option, index);
        return;
    }
    const CTakeMarks::Mark mark = m_marks.MarkOf(index.row());
    // For other marks kOk only fills the reference; its colours are used for Done alone.
    const DoneColours& done =
        mark == CTakeMarks::Mark::Done ? ColoursOf(m_marks, index.row()) : kOk;
    // A selected done row gets no ground of its own, but keeps its bar.
    if (mark == CTakeMarks::Mark::Done && !(option.state & QStyle::State_Selected)) {
        painter->fillRect(option.rect, done.ground);
    }
    CListItemDelegate::paint(painter, TextOption(option, index), index);
    if (index.column() != 0) {
        return;
    }
    const QRect bar(option.rect.left(), option.rect.top(), kBarWidth, option.rect.height());
    // The text's rectangle starts kBarWidth further right, so an unmarked selected row needs this
    // strip filled to look selected from its left edge.
    if (mark == CTakeMarks::Mark::None) {
        if (option.state & QStyle::State_Selected) {
            painter->fillRect(bar, SelectionBrush(option));
        }
        return;
    }
    // Recording and Retaking both end up here as red.
    painter->fillRect(bar, mark == CTakeMarks::Mark::Done ? done.bar : kRecordingBar);
}

// A header row has no mark: its cells are bold on a light grey ground.
void CTakeMarkDelegate::PaintHeaderCell(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    const bool selected = option.state & QStyle::State_Selected;
    // Fills the whole cell, the bar's strip included.
    painter->fillRect(option.rect, selected ? SelectionBrush(option) : QBrush(kHeaderGround));
    QStyleOptionViewItem header = TextOption(option, index);
    header.font.setBold(true);
    // The option's metrics don't follow its font, so they are made again for the bold one.
    header.fontMetrics = QFontMetrics(header.font);
    CListItemDelegate::paint(painter, header, index);
}
