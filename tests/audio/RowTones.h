#pragma once

#include "tests/audio/AudioTestSupport.h"
#include "tests/support/ToneRows.h"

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
