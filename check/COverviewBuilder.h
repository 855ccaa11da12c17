#pragma once

#include "check/TakeOverview.h"

#include <cstddef>
#include <cstdint>
#include <span>

// Makes the overview of a take of a known length as its samples come, block by block, in one
// pass. Samples are interleaved frames scaled to 32 bits; blocks need not end on a frame.
// Frames past the length given (a file that grew while it was read) fall into the last bin.
class COverviewBuilder {
public:
    COverviewBuilder(std::uint64_t frames, unsigned samplesPerSec, unsigned channels);

    void Add(std::span<const std::int32_t> samples);
    // The overview of the samples added, with these findings.
    TakeOverview Overview(std::vector<FindingRange> ranges) &&;

private:
    void StartBin(std::size_t bin);

    TakeOverview m_overview;
    unsigned m_nChannels;
    std::uint64_t m_nSample = 0; // samples added so far
    std::size_t m_nBin = 0;      // the bin being filled
    std::uint64_t m_nBinEnd = 0; // the first sample past it
};
