/*
 * Writes lines and filled rectangles straight into an image's pixel memory, clipping as it goes.
 * LineTo sends vertical lines through VerticalLine, which remembers the rows already drawn in one
 * column and fills just the new ones; other lines are stepped pixel by pixel. Any other drawing or
 * a change of pen forgets that span.
 */
#include "ui/CMonitorDC.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

// Keeps a raw pointer into the image, which must have 4 bytes per pixel, outlive this object and
// not be reallocated meanwhile.
CMonitorDC::CMonitorDC(QImage& image)
    : m_pixels(reinterpret_cast<QRgb*>(image.bits())), m_stride(image.bytesPerLine() / 4),
      m_width(image.width()), m_height(image.height()) {}

void CMonitorDC::SelectObject(QRgb pen) {
    m_pen = pen;
    // Rows drawn in the old pen must be painted again in the new one.
    m_nSpanColumn = -1;
}

void CMonitorDC::FillSolidRect(const MonitorRect& rect, QRgb colour) {
    m_nSpanColumn = -1;
    const int left = std::max(rect.left, 0);
    const int right = std::min(rect.right, m_width);
    const int top = std::max(rect.top, 0);
    const int bottom = std::min(rect.bottom, m_height);
    for (int y = top; y < bottom; ++y) {
        QRgb* line = m_pixels + std::ptrdiff_t{y} * m_stride;
        // The inner max makes the range empty when clipping leaves right below left.
        std::fill(line + left, line + std::max(left, right), colour);
    }
}

void CMonitorDC::LineTo(int x, int y) {
    if (x == m_current.x()) {
        VerticalLine(x, m_current.y(), y);
        m_current = QPoint(x, y);
        return;
    }
    m_nSpanColumn = -1;
    // Bresenham's line, stopping one pixel short of the end point.
    int x0 = m_current.x();
    int y0 = m_current.y();
    const int dx = std::abs(x - x0);
    const int dy = -std::abs(y - y0);
    const int stepX = x0 < x ? 1 : -1;
    const int stepY = y0 < y ? 1 : -1;
    int error = dx + dy;
    while (x0 != x || y0 != y) {
        SetPixel(x0, y0);
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += stepX;
        }
        if (twice <= dx) {
            error += dx;
            y0 += stepY;
        }
    }
    m_current = QPoint(x, y);
}

void CMonitorDC::VerticalLine(int x, int from, int to) {
    if (from == to) {
        return;
    }
    // The end row is left out in either direction: 2 to 5 draws rows 2 to 4, and 5 to 2 draws rows
    // 5 to 3.
    const int top = from < to ? from : to + 1;
    const int bottom = from < to ? to - 1 : from;
    // A line that merely touches the span joins it; one beyond a gap must not, or the undrawn rows
    // between would count as drawn.
    const bool joinsSpan =
        x == m_nSpanColumn && top <= m_nSpanBottom + 1 && bottom >= m_nSpanTop - 1;
    if (!joinsSpan) {
        FillColumn(x, top, bottom);
        m_nSpanColumn = x;
        m_nSpanTop = top;
        m_nSpanBottom = bottom;
        return;
    }
    // With rows 10 to 20 drawn, a line over 15 to 25 makes this first range empty and the second
    // 21 to 25.
    FillColumn(x, top, m_nSpanTop - 1);
    FillColumn(x, m_nSpanBottom + 1, bottom);
    m_nSpanTop = std::min(m_nSpanTop, top);
    m_nSpanBottom = std::max(m_nSpanBottom, bottom);
}

void CMonitorDC::FillColumn(int x, int top, int bottom) {
    if (x < 0 || x >= m_width) {
        return;
    }
    const int last = std::min(bottom, m_height - 1);
    QRgb* pixel = m_pixels + std::ptrdiff_t{std::max(top, 0)} * m_stride + x;
    for (int y = std::max(top, 0); y <= last; ++y, pixel += m_stride) {
        *pixel = m_pen;
    }
}

void CMonitorDC::SetPixel(int x, int y) {
    if (x >= 0 && y >= 0 && x < m_width && y < m_height) {
        m_pixels[std::ptrdiff_t{y} * m_stride + x] = m_pen;
    }
}
