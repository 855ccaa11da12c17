#include "recording/CTakeMarkDelegate.h"

#include "recording/CTakeMarks.h"
#include "recording/CTakeVerdicts.h"

#include <QPainter>

namespace {

const QColor kRecordingBar(0xff, 0x00, 0x00);

// A done row's bar and ground: green, or as its take's verdict rates it once it has one.
struct DoneColours {
    QColor bar;
    QColor ground;
};
const DoneColours kOk{{0x2e, 0x9d, 0x3a}, {0xe2, 0xf3, 0xe2}};
const DoneColours kWarning{{0xe0, 0x9a, 0x00}, {0xfd, 0xf0, 0xd5}};
const DoneColours kFault{{0xb0, 0x1c, 0x1c}, {0xfb, 0xe0, 0xe0}};

const DoneColours& ColoursOf(const CTakeMarks& marks, int row) {
    const TakeVerdict* verdict = CTakeVerdicts::Shared().Find(marks.TakeFileOf(row));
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

} // namespace

CTakeMarkDelegate::CTakeMarkDelegate(const CTakeMarks& marks, QObject* parent)
    : CListItemDelegate(parent), m_marks(marks) {}

void CTakeMarkDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const CTakeMarks::Mark mark = m_marks.MarkOf(index.row());
    const DoneColours& done =
        mark == CTakeMarks::Mark::Done ? ColoursOf(m_marks, index.row()) : kOk;
    if (mark == CTakeMarks::Mark::Done && !(option.state & QStyle::State_Selected)) {
        painter->fillRect(option.rect, done.ground);
    }
    if (index.column() != 0) {
        CListItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem text(option);
    text.rect.setLeft(option.rect.left() + kBarWidth);
    CListItemDelegate::paint(painter, text, index);
    const QRect bar(option.rect.left(), option.rect.top(), kBarWidth, option.rect.height());
    if (mark == CTakeMarks::Mark::None) {
        if (option.state & QStyle::State_Selected) {
            const QPalette::ColorGroup group =
                option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
            painter->fillRect(bar, option.palette.brush(group, QPalette::Highlight));
        }
        return;
    }
    painter->fillRect(bar, mark == CTakeMarks::Mark::Done ? done.bar : kRecordingBar);
}
