#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

// Where one finding lies in a take: the frames from first up to end (end not included).
struct FindingRange {
    enum class Kind { clipped, startsCutOff, endsCutOff, noInput };
    Kind kind = Kind::clipped;
    std::uint64_t first = 0;
    std::uint64_t end = 0;
    bool operator==(const FindingRange&) const = default;
};

// What a finished take holds and what is wrong with it: its measures, the faults found in
// its samples (CTakeAnalyzer) and the sound its capture lost, which only the recorder knows
// and sets itself. Levels are in dB of full scale, −∞ for digital silence.
struct TakeVerdict {
    enum class Rating { ok, warning, fault };

    double seconds = 0;
    double peakDb = -std::numeric_limits<double>::infinity();
    double rmsDb = -std::numeric_limits<double>::infinity();
    // The level of the take's quiet parts: between the words and around them.
    double noiseFloorDb = -std::numeric_limits<double>::infinity();
    // Runs of samples at full scale: each is one place where the sound was cut flat.
    std::uint64_t clippedRuns = 0;

    bool empty = false; // no samples at all
    // A run of exact zero samples of kDeadInputSeconds or more: the input delivered nothing,
    // not even its own noise (a muted or unplugged input, a stalled source).
    bool noInput = false;
    bool silenceOnly = false;  // nothing rises well above the take's own noise floor
    bool tooQuiet = false;     // the speech peaks too low to use
    bool startsCutOff = false; // speech within the first moments: it began before the take
    bool endsCutOff = false;   // speech within the last moments: it went on after the take
    bool noisy = false;        // a noise floor high enough to hear under the speech
    double lostSeconds = 0;    // sound the capture lost in this take
    // Where the findings lie, by their first frame: each stretch of clipping, the cut-off
    // start and end, each run of the input's digital silence; at most kMaxRanges of them.
    std::vector<FindingRange> ranges;
    // How long after its key the take's first sound was heard, which only the recorder knows;
    // later than kLateStartSeconds is a warning.
    double lateStartSeconds = 0;

    static constexpr double kDeadInputSeconds = 2;
    // Less than this is the latency of any input opening at the key.
    static constexpr double kLateStartSeconds = 0.05;
    // Clipping and silence keep kMaxRangesOfAKind places each; the last of them reaches over
    // the places after it, so that every clipped sample still lies in a range.
    static constexpr std::size_t kMaxRangesOfAKind = 30;
    static constexpr std::size_t kMaxRanges = 2 * kMaxRangesOfAKind + 2;

    // A fault makes the take unusable as it stands; a warning is worth a listen.
    Rating Grade() const;
    // "ok", or the findings named, faults first, separated by ", ": for example
    // "clipped 14×, starts cut off" or "too quiet: peak −31 dBFS".
    QString Text() const;
    // "began 0.18 s after the key" when the take began late, else empty.
    QString LateStartText() const;
};
