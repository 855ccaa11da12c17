#pragma once

#include "check/TakeVerdict.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A whole take at a glance: its frames cut into at most kBins equal stretches, each with the
// lowest and highest sample of any channel in it (the top 16 bits), and where the take's
// findings lie. Enough for a waveform of any width a screen has, a few kilobytes whatever the
// take's length.
struct TakeOverview {
    static constexpr std::size_t kBins = 4096;

    std::uint64_t frames = 0;
    unsigned samplesPerSec = 0;
    std::vector<std::int16_t> lows;
    std::vector<std::int16_t> highs;
    std::vector<FindingRange> ranges;

    std::size_t Bins() const { return lows.size(); }
    // The first frame of bin (Bins() for the end of the take).
    std::uint64_t FirstFrameOf(std::size_t bin) const { return bin * frames / Bins(); }
};
