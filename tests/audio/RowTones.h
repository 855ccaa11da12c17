#pragma once

#include "tests/audio/AudioTestSupport.h"
#include "tests/support/ToneRows.h"

#include <cstdio>
#include <ostream>

// How far a tone's onset in a take may lie from kToneDelay: the latency of the client playing
// it, which writes a tone up to its buffer (10 or 20 ms) ahead of the sink. Measured on a take
// that keeps its key's moment: 8 to 18 ms late through the stream playing throughout, 1 to
// 14 ms early by streams of their own into an idle sink. A take that misses its key's moment
// by a tenth of a second fails.
constexpr double kToneTolerance = 0.03;

// Checks the takes of a run of ReadRows: each complete, holding its own row's tone from
// kToneDelay on and no other row's.
inline void ExpectRowTones(const std::vector<QString>& takes) {
    for (std::size_t row = 0; row < takes.size(); ++row) {
        const QByteArray take = AwaitCompleteTake(takes[row]);
        ASSERT_GE(take.size(), 46) << takes[row].toStdString();
        const std::vector<std::int16_t> samples = Samples(take);
        EXPECT_EQ(TonesHeard(samples), std::vector<double>{kRowHz[row]})
            << "row " << row << ", " << double(samples.size()) / 44100 << " s long";
        EXPECT_NEAR(ToneOnset(samples, kRowHz[row]), kToneDelay, kToneTolerance) << "row " << row;
    }
}

// How late after its moment the sink may begin to play a tone before the run is read again:
// the player's own jitter is 0 to 31 ms (PipeWire's the most), a sink that held the tone back
// for its next render seconds; a tenth of a second tells the two apart.
constexpr double kLateToneStart = 0.1;

// How many times a run is read again when the sink played a tone late.
constexpr int kToneAttempts = 3;

// Reads a run with read(input, attempt) on a new input of kind, again on another new one when
// the sink began to play a tone later than kLateToneStart after its moment, as an idle null
// sink does that has just rendered seconds ahead: it holds back a new client's sound until its
// next render, so the tone is not where the run put it, through no fault of what records it.
// Returns the attempt whose tones were all played at their moments, or -1 (a failure) when
// none was.
template <class Read> int ReadWithTonesOnTime(ToneInput::Kind kind, Read read) {
    for (int attempt = 0; attempt < kToneAttempts; ++attempt) {
        ToneInput input(kind);
        if (!input.IsReady()) {
            ADD_FAILURE() << "no tone input " << input.Source().toStdString();
            return -1;
        }
        read(input, attempt);
        const double late = input.LatestToneStart();
        if (late <= kLateToneStart) {
            return attempt;
        }
        std::printf("The sink began to play a tone %.3f s after its moment; the run is read "
                    "again on a new input.\n",
                    late);
    }
    ADD_FAILURE() << "the sink played a tone late in each of " << kToneAttempts << " runs";
    return -1;
}
