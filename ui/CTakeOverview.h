#pragma once

#include "check/TakeOverview.h"
#include "ui/HeardTime.h"

#include <QImage>
#include <QObject>
#include <QRgb>
#include <QTimer>

#include <cstdint>
#include <memory>

class QPainter;

// The places of the findings: a strip of kOverviewStripRows along the panel's top in the
// finding's colour, and the panel behind the waveform tinted below it.
constexpr int kOverviewStripRows = 6;
constexpr QRgb kOverviewClippedColour = qRgb(220, 0, 0);
constexpr QRgb kOverviewCutOffColour = qRgb(230, 120, 0);
constexpr QRgb kOverviewNoInputColour = qRgb(0, 90, 220);
constexpr QRgb kOverviewCursorColour = qRgb(0, 0, 0);

// What the monitor shows of a finished take while none records: the whole take's waveform,
// the lowest and highest sample of each pixel column on the level scale and over the level
// lines of the live trace, where its verdict's findings lie, and while it plays a cursor at
// the sample being heard.
// The waveform is drawn once for each take and size; the cursor moves over that image.
// User-interface thread.
class CTakeOverview : public QObject {
    Q_OBJECT

public:
    explicit CTakeOverview(QObject* parent = nullptr);

    // The take to show; null shows the empty panel (no take, or one that cannot be read).
    void Show(std::shared_ptr<const TakeOverview> overview);
    const TakeOverview* Shown() const { return m_pOverview.get(); }
    // The take starts to play now: the cursor stands at its first frame and then follows the
    // frame heard says is being heard, read at the pace of the monitor's paints, until
    // StopCursor. Without a take shown the cursor waits for one.
    void StartCursor(HeardTimeSource heard);
    void StopCursor();
    // The frame under the cursor, or -1 when there is none.
    std::int64_t CursorFrame() const;

    // Paints the panel, width by height, at the painter's origin.
    void Paint(QPainter& painter, int width, int height);

    // The column of a panel width pixels wide that shows frame of a take of frames.
    static int ColumnOf(std::uint64_t frame, std::uint64_t frames, int width);
    // The colour of a finding's place.
    static QRgb ColourOf(FindingRange::Kind kind);

signals:
    // The picture changed: a take came, or the cursor moved.
    void Changed();

private:
    void DrawTake(int width, int height);
    void DrawRanges(int width, int top, int bottom, QRgb (*shade)(QRgb));
    void DrawWaveform(int width, int height);
    void OnCursorTick();

    std::shared_ptr<const TakeOverview> m_pOverview;
    QImage m_image;          // the take drawn at the panel's size; null when it must be drawn anew
    HeardTimeSource m_heard; // set while the cursor runs
    std::chrono::microseconds m_heardTime{0}; // where the sound was heard at the last tick
    std::int64_t m_nDrawnCursor = -1;
    QTimer m_cursorTimer;
};
