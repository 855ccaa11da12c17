#pragma once

#include "tests/support/ToneInput.h"
#include "tests/support/ToneMarks.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

// A continuous run as a person reads the rows: a key per row every kKeyInterval seconds, and
// the row's tone (kRowHz[row], kToneSeconds long) kToneDelay seconds after its key, so each
// take should hold its own row's tone from kToneDelay on and no other.
constexpr int kToneRows = 5;
constexpr double kKeyInterval = 2.0;
constexpr double kToneDelay = 0.5;
constexpr double kToneSeconds = 1.0;

// Runs the thread's events until the timer has reached seconds.
inline void RunEventsUntil(const QElapsedTimer& timer, double seconds) {
    const qint64 left = qint64(seconds * 1000) - timer.elapsed();
    if (left > 0) {
        QEventLoop loop;
        QTimer::singleShot(std::chrono::milliseconds(left), Qt::PreciseTimer, &loop,
                           &QEventLoop::quit);
        loop.exec();
    }
}

// Calls key(row) at every row's moment, with the row's tone played into input kToneDelay
// after it, and end() kKeyInterval after the last row's key.
template <class Key, class End> void ReadRows(ToneInput& input, Key key, End end) {
    QElapsedTimer timer;
    timer.start();
    for (int row = 0; row < kToneRows; ++row) {
        RunEventsUntil(timer, row * kKeyInterval);
        input.Play(kRowHz[std::size_t(row)], kToneSeconds, kToneDelay);
        key(row);
    }
    RunEventsUntil(timer, kToneRows * kKeyInterval);
    end();
}
