/*
 * Reduces a take's interleaved samples to one low and one high per bin, all channels together. Add
 * cuts each block at the bin's end and keeps its place between calls, so blocks may be of any
 * size. Overview moves the result out, so it comes last.
 */
#include "check/COverviewBuilder.h"

#include <algorithm>
#include <limits>

COverviewBuilder::COverviewBuilder(std::uint64_t frames, unsigned samplesPerSec, unsigned channels)
    : m_nChannels(std::max(channels, 1u)) {
    m_overview.frames = frames;
    m_overview.samplesPerSec = samplesPerSec;
    const auto bins = std::size_t(std::min<std::uint64_t>(frames, TakeOverview::kBins));
    // A bin starts empty: its low above its high, until a sample comes.
    m_overview.lows.assign(bins, std::numeric_limits<std::int16_t>::max());
    m_overview.highs.assign(bins, std::numeric_limits<std::int16_t>::min());
    if (bins > 0) {
        StartBin(0);
    }
}

void COverviewBuilder::StartBin(std::size_t bin) {
    m_nBin = bin;
    // Counted in samples, not frames: with two channels and the next bin starting at frame 100,
    // this one ends at sample 200. The last bin has no end, so Add never steps past it.
    m_nBinEnd = bin + 1 == m_overview.Bins() ? std::numeric_limits<std::uint64_t>::max()
                                             : m_overview.FirstFrameOf(bin + 1) * m_nChannels;
}

void COverviewBuilder::Add(std::span<const std::int32_t> samples) {
    if (m_overview.Bins() == 0) {
        return;
    }
    while (!samples.empty()) {
        while (m_nSample >= m_nBinEnd) {
            StartBin(m_nBin + 1);
        }
        const auto count =
            std::size_t(std::min<std::uint64_t>(samples.size(), m_nBinEnd - m_nSample));
        const auto [lowest, highest] =
            std::minmax_element(samples.begin(), samples.begin() + std::ptrdiff_t(count));
        std::int16_t& low = m_overview.lows[m_nBin];
        std::int16_t& high = m_overview.highs[m_nBin];
        // The top 16 bits are kept: 65536 becomes 1, and -1 stays -1 as the shift rounds down.
        low = std::min(low, std::int16_t(*lowest >> 16));
        high = std::max(high, std::int16_t(*highest >> 16));
        m_nSample += count;
        samples = samples.subspan(count);
    }
}

TakeOverview COverviewBuilder::Overview(std::vector<FindingRange> ranges) && {
    m_overview.ranges = std::move(ranges);
    return std::move(m_overview);
}
