/*
 * Stretches a designed layout to a larger client area. Add records each widget's designed
 * rectangle, and Apply works out one Growth for the client size and has Place derive every new
 * rectangle from the designed one. Nothing accumulates between calls, so repeated resizing does
 * not drift.
 */
#include "ui/CGrowingLayout.h"

#include <QWidget>

#include <algorithm>

CGrowingLayout::CGrowingLayout(QSize designed, QRect sheets, QRect monitor, QRect prompt)
    : m_designed(designed), m_nSheetsWidth(sheets.width()), m_nMonitorWidth(monitor.width()),
      m_nMonitorHeight(monitor.height()), m_nUpperHeight(sheets.height()),
      m_nPromptHeight(prompt.height()) {}

void CGrowingLayout::Add(QWidget* widget, Anchor anchor) {
    // The geometry is read now, so add a widget before Apply has moved it.
    m_items.append({widget, widget->geometry(), anchor});
}

void CGrowingLayout::Apply(QSize client) const {
    const Growth growth = GrowthFor(client);
    for (const Item& item : m_items) {
        item.widget->setGeometry(Place(item.designed, item.anchor, growth));
    }
}

Growth CGrowingLayout::GrowthFor(QSize client) const {
    Growth growth;
    growth.width = std::max(0, client.width() - m_designed.width());
    growth.height = std::max(0, client.height() - m_designed.height());
    // Division rounds down and the monitor takes the remainder: with designed widths 100 and 300,
    // a gain of 10 gives the sheets 2 and the monitor 8. The two widths must not add up to 0.
    growth.sheetsWidth = growth.width * m_nSheetsWidth / (m_nSheetsWidth + m_nMonitorWidth);
    growth.upperHeight = growth.height * m_nUpperHeight / (m_nUpperHeight + m_nPromptHeight);
    // The monitor draws its level lines about the middle row of its height.
    growth.monitorCentre = (m_nMonitorHeight + growth.upperHeight) / 2 - m_nMonitorHeight / 2;
    return growth;
}

QRect CGrowingLayout::Place(const QRect& designed, Anchor anchor, const Growth& growth) {
    switch (anchor) {
    case Anchor::Sheets:
        return designed.adjusted(0, 0, growth.sheetsWidth, growth.upperHeight);
    case Anchor::Monitor:
        // The left edge moves as far as the right edge of the sheets, which keeps the gap between
        // them.
        return designed.adjusted(growth.sheetsWidth, 0, growth.width, growth.upperHeight);
    case Anchor::MonitorScale:
        return designed.translated(growth.width, growth.monitorCentre);
    case Anchor::TopRight:
        return designed.translated(growth.width, 0);
    case Anchor::Prompt:
        return designed.adjusted(0, growth.upperHeight, growth.width, growth.height);
    case Anchor::RightColumn:
        return designed.translated(growth.width, growth.upperHeight);
    case Anchor::RightFoot:
        // The top moves by upperHeight and the bottom by the full height gained.
        return designed.translated(growth.width, growth.upperHeight)
            .adjusted(0, 0, 0, growth.height - growth.upperHeight);
    case Anchor::Foot:
        return designed.translated(0, growth.height).adjusted(0, 0, growth.width, 0);
    }
    return designed;
}
