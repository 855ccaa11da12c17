#pragma once

#include <QWidget>

// The waveform monitor panel (control 1023). It shows the monitor's backing image, which
// the drawing routines fill from any thread; when the window system asks for a repaint it
// replays the stored trace into the image first.
class CWaveMonitor : public QWidget {
    Q_OBJECT

public:
    explicit CWaveMonitor(QWidget* parent = nullptr);

    // Asks for a repaint from any thread; the image is already current, so the paint only
    // shows it. Requests are coalesced until the paint.
    void RequestRepaint();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};
