#pragma once

#include "recording/CListItemDelegate.h"

class CTakeMarks;

// Draws a list cell as CListItemDelegate does, with the row's take mark: a bar at the start
// of the row (green when its take is done, red while it records) and, for a done row, a light
// green ground behind its cells. The first column's text moves right by the bar's width on
// every row, so the texts stay aligned. A header row is drawn bold on a light grey ground.
class CTakeMarkDelegate : public CListItemDelegate {
    Q_OBJECT

public:
    static constexpr int kBarWidth = 5;

    CTakeMarkDelegate(const CTakeMarks& marks, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    void PaintHeaderCell(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const;

    const CTakeMarks& m_marks;
};
