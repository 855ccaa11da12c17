#pragma once

#include <QImage>
#include <QPoint>
#include <QRgb>

// A rectangle as left, top, right, bottom; right and bottom lie just outside it.
struct MonitorRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Draws one-pixel lines into an image the way a window's device context does: a line runs
// from the current position to the given point, leaving out its last pixel, and that point
// becomes the current position. Everything outside the image is clipped away.
class CMonitorDC {
public:
    explicit CMonitorDC(QImage& image);

    void SelectObject(QRgb pen);
    void FillSolidRect(const MonitorRect& rect, QRgb colour);
    void MoveTo(int x, int y) { m_current = QPoint(x, y); }
    void LineTo(int x, int y);

private:
    void VerticalLine(int x, int from, int to);
    void FillColumn(int x, int top, int bottom);
    void SetPixel(int x, int y);

    QRgb* m_pixels;
    int m_stride;
    int m_width;
    int m_height;
    QRgb m_pen = 0xff000000;
    QPoint m_current;
    // The rows top to bottom of column m_nSpanColumn that vertical lines have drawn in the
    // current pen since the last other drawing. A trace draws many short vertical lines
    // over one another in each column; each pixel of such a span is written once.
    int m_nSpanColumn = -1;
    int m_nSpanTop = 0;
    int m_nSpanBottom = -1;
};
