#include "recording/CTakeMarkDelegate.h"

#include "recording/CTakeMarks.h"

#include <QPainter>

namespace {

const QColor kDoneBar(0x2e, 0x9d, 0x3a);
const QColor kDoneGround(0xe2, 0xf3, 0xe2);
const QColor kRecordingBar(0xff, 0x00, 0x00);

} // namespace

CTakeMarkDelegate::CTakeMarkDelegate(const CTakeMarks& marks, QObject* parent)
    : CListItemDelegate(parent), m_marks(marks) {}

void CTakeMarkDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const CTakeMarks::Mark mark = m_marks.MarkOf(index.row());
    if (mark == CTakeMarks::Mark::Done && !(option.state & QStyle::State_Selected)) {
        painter->fillRect(option.rect, kDoneGround);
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
    painter->fillRect(bar, mark == CTakeMarks::Mark::Done ? kDoneBar : kRecordingBar);
}
