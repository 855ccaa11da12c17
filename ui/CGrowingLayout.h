#pragma once

#include <QList>
#include <QRect>
#include <QSize>

class QWidget;

// How a control of the main dialog follows a window larger than the designed one.
enum class Anchor {
    Sheets,       // grows right by its share of the gained width, down by the upper band's
    Monitor,      // moves right by the sheets' share, grows by the rest and down as the sheets
    MonitorScale, // keeps beside the monitor's right edge, at its height from the centre line
    TopRight,     // keeps its distances to the right edge and to the top
    Prompt,       // moves below the upper band, grows right with the window, down by the rest
    RightColumn,  // keeps its distance to the right edge and its height from the prompt's top
    RightFoot,    // as RightColumn, and grows down with the prompt: its bottom keeps to the foot
    Foot,         // keeps its distance to the bottom and grows right with the window
};

// What a client larger than the designed one gains, and how the gain is shared.
struct Growth {
    int width = 0;
    int height = 0;
    int sheetsWidth = 0;   // of width, to the sheet tabs; the rest widens the monitor
    int upperHeight = 0;   // of height, to the sheet tabs and the monitor; the rest to the prompt
    int monitorCentre = 0; // how far down the monitor's centre line moves
};

// Places the dialog's controls for its client size. At the designed size every control has
// its designed rectangle; nothing is ever smaller. The gained width goes to the sheet tabs
// and the monitor, side by side above the prompt, in proportion to their designed widths; the
// prompt below them widens by all of it. The gained height is shared between the upper band
// (sheet tabs and monitor) and the prompt below it in proportion to their designed heights.
// The controls right of the prompt move right with the window's edge and down with the prompt's
// top, so nothing that lay apart at the designed size comes to overlap.
class CGrowingLayout {
public:
    // designed: the client size of the designed layout; sheets, monitor, prompt: the designed
    // rectangles of the three controls that grow, whose sizes set the shares.
    CGrowingLayout(QSize designed, QRect sheets, QRect monitor, QRect prompt);

    // Takes the widget's present geometry as its designed rectangle.
    void Add(QWidget* widget, Anchor anchor);
    // Places every added widget for a client of that size.
    void Apply(QSize client) const;

    Growth GrowthFor(QSize client) const;
    static QRect Place(const QRect& designed, Anchor anchor, const Growth& growth);

private:
    struct Item {
        QWidget* widget;
        QRect designed;
        Anchor anchor;
    };

    QSize m_designed;
    int m_nSheetsWidth;
    int m_nMonitorWidth;
    int m_nMonitorHeight;
    int m_nUpperHeight;
    int m_nPromptHeight;
    QList<Item> m_items;
};
