#pragma once

#include <QStyledItemDelegate>

// Draws a list cell as one line of text, elided at the right, on the selection colour when its
// row is selected. The general item delegate lays every text out for rich rendering, which
// makes paging through a large sheet slow; a list cell is never more than a line of text.
class CListItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
