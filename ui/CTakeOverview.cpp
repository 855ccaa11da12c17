#include "ui/CTakeOverview.h"

#include "ui/CMonitorTrace.h"
#include "ui/MonitorGrid.h"

#include <QPainter>

#include <algorithm>
#include <utility>

namespace {

// The cursor moves at the pace of the monitor's paints.
constexpr std::chrono::milliseconds kCursorInterval{34};

// The panel under a finding's strip: its colour mixed half and half with the panel's grey.
QRgb TintOf(QRgb colour) {
    const auto mix = [](int a, int b) { return (a + b) / 2; };
    return qRgb(mix(qRed(colour), qRed(kMonitorPanelColour)),
                mix(qGreen(colour), qGreen(kMonitorPanelColour)),
                mix(qBlue(colour), qBlue(kMonitorPanelColour)));
}

} // namespace

CTakeOverview::CTakeOverview(QObject* parent) : QObject(parent) {
    m_cursorTimer.setInterval(kCursorInterval);
    connect(&m_cursorTimer, &QTimer::timeout, this, &CTakeOverview::OnCursorTick);
}

void CTakeOverview::Show(std::shared_ptr<const TakeOverview> overview) {
    m_pOverview = std::move(overview);
    m_image = QImage();
    emit Changed();
}

void CTakeOverview::StartCursor(HeardTimeSource heard) {
    m_heard = std::move(heard);
    m_heardTime = std::chrono::microseconds(0);
    m_nDrawnCursor = -1;
    m_cursorTimer.start();
    emit Changed();
}

void CTakeOverview::StopCursor() {
    if (m_heard) {
        m_heard = nullptr;
        m_cursorTimer.stop();
        emit Changed();
    }
}

std::int64_t CTakeOverview::CursorFrame() const {
    if (!m_heard || !m_pOverview || m_pOverview->frames == 0) {
        return -1;
    }
    const auto heard = std::uint64_t(m_heardTime.count()) * m_pOverview->samplesPerSec / 1'000'000;
    return std::int64_t(std::min(heard, m_pOverview->frames - 1));
}

// A moment the output has not said where it is leaves the cursor where it was.
void CTakeOverview::OnCursorTick() {
    if (const std::optional<std::chrono::microseconds> heard = m_heard()) {
        m_heardTime = std::max(*heard, std::chrono::microseconds(0));
    }
    const std::int64_t frame = CursorFrame();
    if (frame != m_nDrawnCursor) {
        emit Changed();
    }
}

int CTakeOverview::ColumnOf(std::uint64_t frame, std::uint64_t frames, int width) {
    if (frames == 0 || width <= 0) {
        return 0;
    }
    return int(std::min<std::uint64_t>(frame, frames - 1) * std::uint64_t(width) / frames);
}

QRgb CTakeOverview::ColourOf(FindingRange::Kind kind) {
    switch (kind) {
    case FindingRange::Kind::clipped:
        return kOverviewClippedColour;
    case FindingRange::Kind::startsCutOff:
    case FindingRange::Kind::endsCutOff:
        return kOverviewCutOffColour;
    case FindingRange::Kind::noInput:
        return kOverviewNoInputColour;
    }
    return kOverviewClippedColour;
}

void CTakeOverview::Paint(QPainter& painter, int width, int height) {
    if (m_image.size() != QSize(width, height)) {
        DrawTake(width, height);
    }
    painter.drawImage(0, 0, m_image);
    m_nDrawnCursor = CursorFrame();
    if (m_nDrawnCursor >= 0) {
        const int x = ColumnOf(std::uint64_t(m_nDrawnCursor), m_pOverview->frames, width);
        painter.fillRect(x, 0, 1, height, QColor(kOverviewCursorColour));
    }
}

// The level lines lie over the places' tint and under their strips and the waveform, as the
// live trace is drawn over the same lines.
void CTakeOverview::DrawTake(int width, int height) {
    m_image = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    m_image.fill(kMonitorPanelColour);
    if (m_pOverview && m_pOverview->Bins() != 0) {
        DrawRanges(width, 0, height, TintOf);
    }
    CMonitorDC dc(m_image);
    DrawLevelLines(dc, {0, 0, width, height});
    if (m_pOverview && m_pOverview->Bins() != 0) {
        DrawRanges(width, 0, kOverviewStripRows, [](QRgb colour) { return colour; });
        DrawWaveform(width, height);
    }
}

// Each place covers its columns, one at least however short it is, from row top to bottom
// in the colour shade gives for its finding's.
void CTakeOverview::DrawRanges(int width, int top, int bottom, QRgb (*shade)(QRgb)) {
    QPainter painter(&m_image);
    const std::uint64_t frames = m_pOverview->frames;
    for (const FindingRange& range : m_pOverview->ranges) {
        const int left = ColumnOf(range.first, frames, width);
        const int right =
            std::max(ColumnOf(range.end == 0 ? 0 : range.end - 1, frames, width), left);
        painter.fillRect(left, top, right - left + 1, bottom - top,
                         QColor(shade(ColourOf(range.kind))));
    }
}

// A column spans the bins that begin in its frames, the bin its first frame lies in when it
// is narrower than a bin.
void CTakeOverview::DrawWaveform(int width, int height) {
    const TakeOverview& take = *m_pOverview;
    const int centre = height / 2;
    const auto rowOf = [&](int sample) {
        return std::clamp(int(centre - sample * kMonitorFullScaleHeight / 32768.0), 0, height - 1);
    };
    QRgb* pixels = reinterpret_cast<QRgb*>(m_image.bits());
    const qsizetype stride = m_image.bytesPerLine() / qsizetype(sizeof(QRgb));
    const std::size_t bins = take.Bins();
    for (int x = 0; x < width; ++x) {
        const std::size_t first = std::size_t(std::uint64_t(x) * bins / std::uint64_t(width));
        const std::size_t end =
            std::max(first + 1, std::size_t(std::uint64_t(x + 1) * bins / std::uint64_t(width)));
        int low = 32767;
        int high = -32768;
        for (std::size_t bin = first; bin < std::min(end, bins); ++bin) {
            low = std::min<int>(low, take.lows[bin]);
            high = std::max<int>(high, take.highs[bin]);
        }
        if (low > high) {
            continue; // no sample in these bins
        }
        for (int y = rowOf(high); y <= rowOf(low); ++y) {
            pixels[y * stride + x] = kMonitorTracePen;
        }
    }
}
