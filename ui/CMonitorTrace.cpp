/*
 * Keeps one sweep of samples as heights and draws them into an image, either as they arrive or all
 * again from the store. The public methods take m_lock and the private ones rely on its being
 * held, since one thread must not lock a std::mutex twice. AllocateStore has to succeed before
 * more than the plain panel is drawn, and Resize gives the image its size.
 */
#include "ui/CMonitorTrace.h"

#include "ui/MonitorGrid.h"

#include <QPainter>

#include <new>

namespace {

double SampleHeight(short sample) {
    // A sample of 32767 gives 127.0 and 0 gives 0; -32768 falls a hair below -127.
    return sample * kMonitorFullScaleHeight / 32767.0;
}

} // namespace

bool CMonitorTrace::AllocateStore() {
    const std::lock_guard lock(m_lock);
    if (!m_pSamples) {
        m_pSamples.reset(new (std::nothrow) double[kMonitorCapacity]);
    }
    m_nPos = 0;
    return m_pSamples != nullptr;
}

void CMonitorTrace::Resize(int width, int height) {
    const std::lock_guard lock(m_lock);
    m_image = QImage(width, height, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and without a store RedrawLocked returns before
    // painting any.
    m_image.fill(kMonitorPanelColour);
    m_rc = {0, 0, width, height};
    RedrawLocked();
}

void CMonitorTrace::Redraw() {
    const std::lock_guard lock(m_lock);
    RedrawLocked();
}

void CMonitorTrace::Restart() {
    const std::lock_guard lock(m_lock);
    m_nPos = 0;
    RedrawLocked();
}

void CMonitorTrace::Paint(QPainter& painter, bool imageCurrent) {
    const std::lock_guard lock(m_lock);
    if (!imageCurrent) {
        RedrawLocked();
    }
    painter.drawImage(0, 0, m_image);
}

int CMonitorTrace::Position() const {
    const std::lock_guard lock(m_lock);
    return m_nPos;
}

double CMonitorTrace::StoredHeight(int index) const {
    const std::lock_guard lock(m_lock);
    return m_pSamples[index];
}

QImage CMonitorTrace::Image() const {
    const std::lock_guard lock(m_lock);
    return m_image.copy();
}

void CMonitorTrace::RedrawLocked() {
    if (!m_pSamples || m_image.isNull()) {
        return;
    }
    m_rc = {0, 0, m_image.width(), m_image.height()};
    CMonitorDC dc(m_image);
    DrawGrid(dc);
    if (m_nPos > 0) {
        ReplayTrace(dc);
    }
}

void CMonitorTrace::DrawGrid(CMonitorDC& dc) const {
    dc.FillSolidRect(m_rc, kMonitorPanelColour);
    DrawLevelLines(dc, m_rc);
}

void CMonitorTrace::ReplayTrace(CMonitorDC& dc) const {
    dc.SelectObject(kMonitorTracePen);
    dc.MoveTo(0, CentreLine());
    for (int i = 0; i < m_nPos; ++i) {
        // Samples 0 to 499 fall in column 0 and sample 500 in column 1; with the centre at row
        // 100, a height of 27.5 goes to row 72.
        dc.LineTo(i / kMonitorSamplesPerColumn, static_cast<int>(CentreLine() - m_pSamples[i]));
    }
}

QRect CMonitorTrace::Draw(const short* samples, unsigned count) {
    const std::lock_guard lock(m_lock);
    if (!m_pSamples) {
        return {};
    }
    const int firstColumn = m_nPos / kMonitorSamplesPerColumn;
    bool swept = false;
    CMonitorDC dc(m_image);
    dc.SelectObject(kMonitorTracePen);
    dc.MoveTo(m_nPos / kMonitorSamplesPerColumn, CentreLine());
    for (unsigned i = 0; i < count; ++i) {
        const double height = SampleHeight(samples[i]);
        m_pSamples[m_nPos] = height;
        dc.LineTo(m_nPos / kMonitorSamplesPerColumn, static_cast<int>(CentreLine() - height));
        // m_nPos is 0 before the redraw, so only the grid is painted and the new sweep starts on a
        // clean panel.
        if (++m_nPos == kMonitorCapacity) {
            m_nPos = 0;
            RedrawLocked();
            dc.MoveTo(0, CentreLine());
            swept = true;
        }
    }
    if (swept) {
        return m_image.rect();
    }
    // From position 1000, 500 samples end at 1500: columns 2 to 3, a rectangle two wide.
    const int lastColumn = m_nPos / kMonitorSamplesPerColumn;
    return QRect(firstColumn, 0, lastColumn - firstColumn + 1, m_image.height());
}
