#include "check/CTakeAnalyzer.h"

#include "check/COverviewBuilder.h"
#include "wave/CPcmWaveReader.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

// 10 ms windows: short enough to place a syllable's onset within the 50 ms edges, long
// enough to hold several periods of a voice, so one window's RMS is a steady level.
constexpr double kWindowSeconds = 0.010;
// The noise floor is the level that a tenth of the windows stay below: a prompt's take
// holds pauses before, after and between its words, and the quietest tenth of a recording
// is the usual estimate of its noise in speech-activity detection.
constexpr double kNoisePercentile = 0.10;
// Speech stands at least 20 dB above the floor: room noise wavers by a few dB from window
// to window, a breath rises some 10 dB, while a voiced syllable in a booth rises 30–50 dB.
constexpr double kSpeechAboveFloorDb = 20;
// A floor below −70 dBFS (a gated input, digital silence, 16-bit dither at −96) is taken
// as −70, so that a faint click on a dead-quiet floor does not count as speech: speech has
// to reach −50 dBFS at least.
constexpr double kLowestFloorDb = -70;
// A take whose quietest tenth is above −40 dBFS has no quiet moment: it is all sound
// (speech without a pause, a hum, a tone), not room noise, so sound at −20 dBFS or more
// counts as speech, and such a take is not called silent or noisy.
constexpr double kHighestFloorDb = -40;
// Speech whose peak stays below −24 dBFS uses less than a sixteenth of the range: raising
// it to the −6 to −3 dBFS peaks that speech corpora are normalised to raises its noise by
// 18 dB or more with it.
constexpr double kTooQuietPeakDb = -24;
// A floor above −50 dBFS is heard under the speech once a take is normalised; speech
// corpora and narration ask for −60 dBFS or lower, so this is a warning, not a fault.
constexpr double kNoisyFloorDb = -50;
// Three samples in a row at full scale are the flat top of a clipped wave, as clip finders
// count by default; a single full-scale sample can be an honest peak.
constexpr unsigned kClipRunSamples = 3;
// Window levels are counted in 0.1 dB steps from −200 dBFS (everything quieter, digital
// silence too, in the lowest step) to 0 dBFS.
constexpr double kLevelStepDb = 0.1;
constexpr double kQuietestLevelDb = -200;
constexpr std::size_t kLevelSteps = std::size_t(-kQuietestLevelDb / kLevelStepDb) + 1;
// The mean squares are of the samples' top 24 bits, whose full scale is 2^23.
constexpr double kFullScaleSquare = double(1ull << 46);
// Samples are summed in blocks of at most this many, within one window.
constexpr std::size_t kBlockSamples = 4096;
constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();

double MeanSquareDb(double squares, double samples) {
    return squares > 0 ? 10 * std::log10(squares / (kFullScaleSquare * samples)) : kMinusInfinity;
}

} // namespace

CTakeAnalyzer::CTakeAnalyzer(unsigned samplesPerSec, unsigned channels, unsigned validBits)
    : m_nSamplesPerSec(samplesPerSec), m_nChannels(std::max(channels, 1u)),
      m_nFullScale(std::int32_t(0x7FFFFFFFu - ((1u << (32 - std::clamp(validBits, 1u, 32u))) - 1))),
      m_lastFullScale(m_nChannels, std::numeric_limits<std::uint64_t>::max()),
      m_runLength(m_nChannels, 0),
      m_nWindowSamples(std::max<std::size_t>(1, std::lround(samplesPerSec * kWindowSeconds)) *
                       m_nChannels),
      m_levelCounts(kLevelSteps, 0), m_dLoudestWindowDb(kMinusInfinity) {}

void CTakeAnalyzer::Add(std::span<const std::int32_t> samples) {
    while (!samples.empty()) {
        const std::size_t count =
            std::min({samples.size(), m_nWindowSamples - m_nInWindow, kBlockSamples});
        AddToWindow(samples.data(), count);
        samples = samples.subspan(count);
    }
}

void CTakeAnalyzer::Add(std::span<const std::int16_t> samples) {
    std::array<std::int32_t, kBlockSamples> wide;
    while (!samples.empty()) {
        const std::size_t count = std::min(samples.size(), wide.size());
        for (std::size_t i = 0; i < count; ++i) {
            wide[i] = std::int32_t(std::uint32_t(std::uint16_t(samples[i])) << 16);
        }
        Add(std::span<const std::int32_t>(wide.data(), count));
        samples = samples.subspan(count);
    }
}

// count samples that all fall into the current window. The sums run in eight lanes and
// without a branch, so that they vectorise; the squares of 24-bit values are exact enough in
// single precision over one window. Only a block that reaches full scale is walked again
// for its runs.
void CTakeAnalyzer::AddToWindow(const std::int32_t* samples, std::size_t count) {
    constexpr std::size_t kLanes = 8;
    std::array<float, kLanes> squares{};
    std::int32_t highest = std::numeric_limits<std::int32_t>::min();
    std::int32_t lowest = std::numeric_limits<std::int32_t>::max();
    std::size_t i = 0;
    const auto add = [&](std::size_t lane, std::int32_t sample) {
        const float top = float(sample >> 8);
        squares[lane] += top * top;
        highest = std::max(highest, sample);
        lowest = std::min(lowest, sample);
    };
    for (; i + kLanes <= count; i += kLanes) {
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            add(lane, samples[i + lane]);
        }
    }
    for (; i < count; ++i) {
        add(0, samples[i]);
    }
    if (highest >= m_nFullScale || lowest == std::numeric_limits<std::int32_t>::min())
        [[unlikely]] {
        NoteRuns(samples, count);
    }
    NoteZeros(samples, count, highest == 0 && lowest == 0);
    double sum = 0;
    for (const float lane : squares) {
        sum += lane;
    }
    m_nPeak = std::max({m_nPeak, std::int64_t(highest), -std::int64_t(lowest)});
    m_nSamples += count;
    m_dSquares += sum;
    m_dWindowSquares += sum;
    m_nInWindow += count;
    if (m_nInWindow == m_nWindowSamples) {
        CloseWindow();
    }
}

void CTakeAnalyzer::NoteRuns(const std::int32_t* samples, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (samples[i] >= m_nFullScale || samples[i] == std::numeric_limits<std::int32_t>::min()) {
            NoteFullScale(m_nSamples + i);
        }
    }
}

void CTakeAnalyzer::NoteFullScale(std::uint64_t index) {
    const std::size_t channel = index % m_nChannels;
    const bool continues = m_lastFullScale[channel] + m_nChannels == index;
    m_runLength[channel] = continues ? m_runLength[channel] + 1 : 1;
    m_lastFullScale[channel] = index;
    if (m_runLength[channel] == kClipRunSamples) {
        ++m_nClippedRuns;
    }
    if (m_runLength[channel] >= kClipRunSamples) {
        const std::uint64_t frame = index / m_nChannels;
        NoteRange(m_clipped, FindingRange::Kind::clipped, frame + 1 - kClipRunSamples, frame + 1);
    }
}

void CTakeAnalyzer::NoteRange(std::vector<FindingRange>& ranges, FindingRange::Kind kind,
                              std::uint64_t first, std::uint64_t end) const {
    const std::uint64_t windowFrames = m_nWindowSamples / m_nChannels;
    if (!ranges.empty() && (first <= ranges.back().end + windowFrames ||
                            ranges.size() == TakeVerdict::kMaxRangesOfAKind)) {
        ranges.back().end = std::max(ranges.back().end, end);
        return;
    }
    ranges.push_back({kind, first, end});
}

void CTakeAnalyzer::NoteZeroRun(std::uint64_t end, std::uint64_t count) {
    m_nLongestZeroRun = std::max(m_nLongestZeroRun, count);
    if (double(count) >= TakeVerdict::kDeadInputSeconds * m_nSamplesPerSec * m_nChannels) {
        NoteRange(m_deadInput, FindingRange::Kind::noInput, (end - count) / m_nChannels,
                  end / m_nChannels);
    }
}

// Only the zeros at the ends of a block that holds other samples are walked: a block is at
// most one window long, far shorter than a dead input's silence, so a run that long spans
// whole blocks, and what the block holds between its ends cannot be part of it.
void CTakeAnalyzer::NoteZeros(const std::int32_t* samples, std::size_t count, bool allZero) {
    if (allZero) {
        m_nZeroRun += count;
        m_nLongestZeroRun = std::max(m_nLongestZeroRun, m_nZeroRun);
        return;
    }
    const std::int32_t* end = samples + count;
    const std::int32_t* first = std::find_if(samples, end, [](std::int32_t s) { return s != 0; });
    const auto leading = std::uint64_t(first - samples);
    NoteZeroRun(m_nSamples + leading, m_nZeroRun + leading);
    const auto last =
        std::find_if(std::make_reverse_iterator(end), std::make_reverse_iterator(first),
                     [](std::int32_t s) { return s != 0; });
    m_nZeroRun = std::uint64_t(last - std::make_reverse_iterator(end));
}

void CTakeAnalyzer::CloseWindow() {
    const double level = MeanSquareDb(m_dWindowSquares, double(m_nWindowSamples));
    const double steps = std::floor((level - kQuietestLevelDb) / kLevelStepDb);
    ++m_levelCounts[std::size_t(std::clamp(steps, 0.0, double(kLevelSteps - 1)))];
    m_dLoudestWindowDb = std::max(m_dLoudestWindowDb, level);
    if (m_nWindows < kEdgeWindows) {
        m_firstWindowsDb[m_nWindows] = level;
    }
    m_lastWindowsDb[m_nWindows % kEdgeWindows] = level;
    ++m_nWindows;
    m_nInWindow = 0;
    m_dWindowSquares = 0;
}

double CTakeAnalyzer::NoiseFloorDb() const {
    const auto rank = std::uint64_t(kNoisePercentile * double(m_nWindows - 1));
    std::uint64_t below = 0;
    std::size_t step = 0;
    while (below + m_levelCounts[step] <= rank) {
        below += m_levelCounts[step++];
    }
    return step == 0 ? kMinusInfinity : kQuietestLevelDb + (double(step) + 0.5) * kLevelStepDb;
}

double CTakeAnalyzer::MaxOf(const std::array<double, kEdgeWindows>& levels, std::uint64_t count) {
    const auto end = levels.begin() + std::ptrdiff_t(std::min<std::uint64_t>(count, kEdgeWindows));
    return end == levels.begin() ? kMinusInfinity : *std::max_element(levels.begin(), end);
}

TakeVerdict CTakeAnalyzer::Verdict() const {
    TakeVerdict verdict;
    verdict.seconds = double(m_nSamples / m_nChannels) / m_nSamplesPerSec;
    verdict.peakDb = m_nPeak > 0 ? 20 * std::log10(double(m_nPeak) / 2147483648.0) : kMinusInfinity;
    verdict.rmsDb = MeanSquareDb(m_dSquares, double(m_nSamples));
    verdict.clippedRuns = m_nClippedRuns;
    verdict.empty = m_nSamples == 0;
    verdict.noInput = double(m_nLongestZeroRun) >=
                      TakeVerdict::kDeadInputSeconds * m_nSamplesPerSec * m_nChannels;
    // The take's last, shorter window: part of its end, of its start while the take is
    // shorter than 50 ms, and all there is of a take shorter than one window.
    const double lastPart =
        m_nInWindow > 0 ? MeanSquareDb(m_dWindowSquares, double(m_nInWindow)) : kMinusInfinity;
    verdict.noiseFloorDb = m_nWindows > 0 ? NoiseFloorDb() : lastPart;
    const double speechDb =
        std::clamp(verdict.noiseFloorDb, kLowestFloorDb, kHighestFloorDb) + kSpeechAboveFloorDb;
    verdict.silenceOnly = !verdict.empty && !(std::max(m_dLoudestWindowDb, lastPart) >= speechDb);
    if (verdict.empty || verdict.silenceOnly) {
        verdict.ranges = RangesOf(verdict);
        return verdict;
    }
    verdict.tooQuiet = verdict.peakDb < kTooQuietPeakDb;
    const double startDb = MaxOf(m_firstWindowsDb, m_nWindows);
    verdict.startsCutOff =
        (m_nWindows < kEdgeWindows ? std::max(startDb, lastPart) : startDb) >= speechDb;
    verdict.endsCutOff = std::max(MaxOf(m_lastWindowsDb, m_nWindows), lastPart) >= speechDb;
    verdict.noisy = verdict.noiseFloorDb > kNoisyFloorDb && verdict.noiseFloorDb <= kHighestFloorDb;
    verdict.ranges = RangesOf(verdict);
    return verdict;
}

// The places of the verdict's findings: the edges are the first and last 50 ms that were
// judged, the clipping and the dead input where they were found (the run of zeros that goes
// on at the take's end too).
std::vector<FindingRange> CTakeAnalyzer::RangesOf(const TakeVerdict& verdict) const {
    std::vector<FindingRange> ranges = m_clipped;
    if (verdict.noInput) {
        std::vector<FindingRange> dead = m_deadInput;
        if (double(m_nZeroRun) >= TakeVerdict::kDeadInputSeconds * m_nSamplesPerSec * m_nChannels) {
            NoteRange(dead, FindingRange::Kind::noInput, (m_nSamples - m_nZeroRun) / m_nChannels,
                      m_nSamples / m_nChannels);
        }
        ranges.insert(ranges.end(), dead.begin(), dead.end());
    }
    const std::uint64_t frames = m_nSamples / m_nChannels;
    const std::uint64_t edge =
        std::min<std::uint64_t>(frames, kEdgeWindows * m_nWindowSamples / m_nChannels);
    if (verdict.startsCutOff) {
        ranges.push_back({FindingRange::Kind::startsCutOff, 0, edge});
    }
    if (verdict.endsCutOff) {
        ranges.push_back({FindingRange::Kind::endsCutOff, frames - edge, frames});
    }
    std::stable_sort(
        ranges.begin(), ranges.end(),
        [](const FindingRange& a, const FindingRange& b) { return a.first < b.first; });
    return ranges;
}

TakeVerdict CTakeAnalyzer::Judge(std::span<const std::int16_t> samples, unsigned samplesPerSec,
                                 unsigned channels) {
    CTakeAnalyzer analyzer(samplesPerSec, channels, 16);
    analyzer.Add(samples);
    return analyzer.Verdict();
}

bool CTakeAnalyzer::JudgeFile(const QString& path, TakeVerdict* verdict, QString* error,
                              TakeOverview* overview) {
    CPcmWaveReader reader(path);
    if (!reader.IsOK()) {
        *error = reader.Error();
        return false;
    }
    CTakeAnalyzer analyzer(reader.SamplesPerSec(), reader.Channels(), reader.ValidBits());
    COverviewBuilder bins(overview ? reader.FramesLeft() : 0, reader.SamplesPerSec(),
                          reader.Channels());
    std::vector<std::int32_t> block(std::max<std::size_t>(1 << 16, 16 * reader.Channels()));
    while (const std::size_t count = reader.Read(block.data(), block.size())) {
        const std::span<const std::int32_t> samples(block.data(), count);
        analyzer.Add(samples);
        bins.Add(samples);
    }
    if (!reader.IsOK()) {
        *error = reader.Error();
        return false;
    }
    *verdict = analyzer.Verdict();
    if (overview) {
        *overview = std::move(bins).Overview(verdict->ranges);
    }
    return true;
}
