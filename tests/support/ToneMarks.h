#pragma once

#include "tests/support/TonePlayer.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

// Finds the tones that mark a take's rows in its samples (mono, 44100 Hz): which of the rows'
// frequencies it holds, and where one begins.

// One tone per row. A window of 20 ms (kToneWindow) tells them apart: 150 Hz is three of its
// 50 Hz bins, and the Hann window keeps a neighbour's leakage below a hundredth.
constexpr std::array<double, 6> kRowHz{600, 750, 900, 1050, 1200, 1350};
constexpr std::size_t kToneWindow = 882;

// The amplitude of the sine of hz in the window of samples that begins at from (Goertzel over
// a Hann window); that of a tone filling the window is kToneAmplitude.
inline double ToneAmplitude(const std::vector<std::int16_t>& samples, std::size_t from, double hz) {
    const double coefficient = 2 * std::cos(2 * M_PI * hz / 44100.0);
    double previous = 0;
    double beforePrevious = 0;
    double weights = 0;
    for (std::size_t i = 0; i < kToneWindow; ++i) {
        const double weight = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(kToneWindow));
        weights += weight;
        const double next = weight * samples[from + i] + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = next;
    }
    const double power = previous * previous + beforePrevious * beforePrevious -
                         coefficient * previous * beforePrevious;
    return 2 * std::sqrt(std::max(power, 0.0)) / weights;
}

// The first window, stepping by step samples, in which the tone of hz reaches fraction of
// kToneAmplitude; -1 when none does.
inline long FirstWindowHolding(const std::vector<std::int16_t>& samples, double hz, double fraction,
                               std::size_t step) {
    for (std::size_t from = 0; from + kToneWindow <= samples.size(); from += step) {
        if (ToneAmplitude(samples, from, hz) >= fraction * kToneAmplitude) {
            return long(from);
        }
    }
    return -1;
}

// The rows' frequencies heard in the take: those of which some window holds a quarter of a
// tone's amplitude, which a piece of a tone of some 7 ms at the take's edge already does.
inline std::vector<double> TonesHeard(const std::vector<std::int16_t>& samples) {
    std::vector<double> heard;
    for (const double hz : kRowHz) {
        if (FirstWindowHolding(samples, hz, 0.25, kToneWindow / 4) >= 0) {
            heard.push_back(hz);
        }
    }
    return heard;
}

// Seconds into the take at which the tone of hz begins, to a millisecond: the middle of the
// first window holding half its amplitude (a tone that begins mid-window fills half of the
// Hann window's weight). -1 when the take does not hold it.
inline double ToneOnset(const std::vector<std::int16_t>& samples, double hz) {
    const long first = FirstWindowHolding(samples, hz, 0.5, 44);
    return first < 0 ? -1 : (double(first) + kToneWindow / 2.0) / 44100.0;
}

// Seconds into the take at which the tone of hz ends, to a millisecond: the middle of the last
// window holding half its amplitude. -1 when the take does not hold it.
inline double ToneEnd(const std::vector<std::int16_t>& samples, double hz) {
    for (long from = long(samples.size()) - long(kToneWindow); from >= 0; from -= 44) {
        if (ToneAmplitude(samples, std::size_t(from), hz) >= 0.5 * kToneAmplitude) {
            return (double(from) + kToneWindow / 2.0) / 44100.0;
        }
    }
    return -1;
}
