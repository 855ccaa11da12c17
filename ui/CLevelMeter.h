#pragma once

#include <QLabel>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdint>

class CSoundServer;

// The live input level beside the monitor: the peak of the sound captured in the last
// fraction of a second in dBFS, held for a moment so a short peak can be read, and red once
// the input reaches full scale (the take clips). Feed runs on the capture thread and only
// keeps the largest sample; the label changes on the user-interface thread, a few times a
// second. It goes blank when no sound has come for a while.
class CLevelMeter : public QLabel {
    Q_OBJECT

public:
    explicit CLevelMeter(QWidget* parent = nullptr);

    // Any thread: samples just captured.
    void Feed(const short* samples, unsigned count);
    // Not null: the meter also shows the sound input that server keeps open while nothing
    // records, so the gain can be set before a take; server must outlive that. Null: not.
    void ShowIdleInput(CSoundServer* server);
    // The level shown for a peak sample (0 to 32768): "-6.0 dBFS", "-inf dBFS" for silence.
    static QString LevelText(int peak);

    static constexpr std::chrono::milliseconds kUpdate{100};
    static constexpr std::chrono::milliseconds kHold{1000};

private:
    void Update();

    std::atomic<int> m_nPeak{-1}; // the largest sample since the last update; -1 for none
    QTimer m_timer;
    int m_nShown = -1; // the peak on show, -1 for none
    CSoundServer* m_pIdleServer = nullptr;
    std::uint64_t m_nIdlePosition = 0; // how far the kept-open input has been read
    std::chrono::steady_clock::time_point m_shownSince;
    std::chrono::steady_clock::time_point m_lastSound;
};
