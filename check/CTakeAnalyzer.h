#pragma once

#include "check/TakeOverview.h"
#include "check/TakeVerdict.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Measures a take as its samples come, block by block, in one pass and in fixed memory
// whatever its length, and gives its verdict. Samples are interleaved frames; blocks need
// not end on a frame.
//
// The take is cut into 10 ms windows and each window's RMS level noted. The noise floor is
// a low percentile of those levels; sound counts as speech when a window stands well above
// that floor; a take whose first or last 50 ms hold such a window started or ended during
// the speech. Runs of samples at full scale count as clipping; a long run of exact zeros is
// an input that delivered nothing.
class CTakeAnalyzer {
public:
    // validBits: the bits that carry a sample in the source (16 for the recorder's takes);
    // a sample at either end of that range is at full scale.
    CTakeAnalyzer(unsigned samplesPerSec, unsigned channels, unsigned validBits);

    // Samples scaled to 32 bits: the source's sample times 2^(32 − validBits).
    void Add(std::span<const std::int32_t> samples);
    // 16-bit samples, as the recorder captures them.
    void Add(std::span<const std::int16_t> samples);
    // The verdict on the samples added so far (lostSeconds left at 0).
    TakeVerdict Verdict() const;

    // The verdict on a whole take of 16-bit samples.
    static TakeVerdict Judge(std::span<const std::int16_t> samples, unsigned samplesPerSec,
                             unsigned channels = 1);
    // The verdict on a PCM WAV file of any sample size, and its overview when overview is
    // given; false, with the reason in error, when the file cannot be opened or read or is
    // not PCM.
    static bool JudgeFile(const QString& path, TakeVerdict* verdict, QString* error,
                          TakeOverview* overview = nullptr);

    static constexpr std::size_t kEdgeWindows = 5; // 50 ms of 10 ms windows

private:
    void AddToWindow(const std::int32_t* samples, std::size_t count);
    void NoteRuns(const std::int32_t* samples, std::size_t count);
    void NoteFullScale(std::uint64_t index);
    void NoteZeros(const std::int32_t* samples, std::size_t count, bool allZero);
    // A run of zeros of count samples that ended before sample end.
    void NoteZeroRun(std::uint64_t end, std::uint64_t count);
    // Adds the frames first to end to the places of kind in ranges, joining them to the last
    // place when they lie within one window of it or no more places are kept.
    void NoteRange(std::vector<FindingRange>& ranges, FindingRange::Kind kind, std::uint64_t first,
                   std::uint64_t end) const;
    std::vector<FindingRange> RangesOf(const TakeVerdict& verdict) const;
    void CloseWindow();
    // The floor of the complete windows; there must be one at least.
    double NoiseFloorDb() const;
    static double MaxOf(const std::array<double, kEdgeWindows>& levels, std::uint64_t count);

    unsigned m_nSamplesPerSec;
    unsigned m_nChannels;
    std::int32_t m_nFullScale; // the highest positive sample of the source
    std::uint64_t m_nSamples = 0;
    double m_dSquares = 0; // of the samples' top 24 bits
    std::int64_t m_nPeak = 0;
    std::uint64_t m_nClippedRuns = 0;
    // Per channel: the index of its last sample at full scale and the length of its run.
    std::vector<std::uint64_t> m_lastFullScale;
    std::vector<unsigned> m_runLength;
    // Exact zero samples: the run still going at the last sample, and the longest run that
    // crossed a block's end (see NoteZeros).
    std::uint64_t m_nZeroRun = 0;
    std::uint64_t m_nLongestZeroRun = 0;
    // Where the clipping and the runs of zeros long enough to be a dead input lie.
    std::vector<FindingRange> m_clipped;
    std::vector<FindingRange> m_deadInput;

    std::size_t m_nWindowSamples;
    std::size_t m_nInWindow = 0;
    double m_dWindowSquares = 0;
    std::uint64_t m_nWindows = 0;
    std::vector<std::uint64_t> m_levelCounts; // windows per level step
    double m_dLoudestWindowDb;
    std::array<double, kEdgeWindows> m_firstWindowsDb{};
    std::array<double, kEdgeWindows> m_lastWindowsDb{}; // a ring, by window number
};
