#include "check/CTakeAnalyzer.h"
#include "tests/support/SyntheticTakes.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using synthetic::Samples;

TakeVerdict::Rating RatingOf(const QString& text) {
    if (text == "ok") {
        return TakeVerdict::Rating::ok;
    }
    return text.startsWith("noisy") ? TakeVerdict::Rating::warning : TakeVerdict::Rating::fault;
}

// Every synthetic take gets its verdict, read from its file as from its samples.
TEST(TakeVerdictTest, EachSyntheticTakeGetsItsVerdict) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const synthetic::Take& take : synthetic::Takes()) {
        const QString path = dir.filePath(QString(take.name) + ".wav");
        ASSERT_TRUE(synthetic::WriteTake(path, take.samples));
        TakeVerdict fromFile;
        QString error;
        ASSERT_TRUE(CTakeAnalyzer::JudgeFile(path, &fromFile, &error)) << error.toStdString();
        const TakeVerdict fromSamples = CTakeAnalyzer::Judge(take.samples, synthetic::kRate);
        EXPECT_EQ(fromFile.Text().toStdString(), take.verdict) << take.name;
        EXPECT_EQ(fromSamples.Text().toStdString(), take.verdict) << take.name;
        EXPECT_EQ(fromFile.Grade(), RatingOf(take.verdict)) << take.name;
        EXPECT_DOUBLE_EQ(fromFile.seconds, double(take.samples.size()) / synthetic::kRate);
    }
}

TEST(TakeVerdictTest, MeasuresLevelsAndFloor) {
    const Samples sine = synthetic::Framed(synthetic::Sine(1, -6));
    const TakeVerdict verdict = CTakeAnalyzer::Judge(sine, synthetic::kRate);
    EXPECT_NEAR(verdict.peakDb, -6, 0.01);
    // A sine's power is half its peak's; one second of it in 1.6 seconds of take.
    EXPECT_NEAR(verdict.rmsDb, -6 - 3.01 - 10 * std::log10(1.6), 0.05);
    EXPECT_NEAR(verdict.noiseFloorDb, -60, 1);
    EXPECT_EQ(verdict.clippedRuns, 0u);

    const TakeVerdict clipped = CTakeAnalyzer::Judge(synthetic::Sine(1, 6), synthetic::kRate);
    EXPECT_NEAR(clipped.peakDb, 0, 0.001);
    EXPECT_EQ(clipped.clippedRuns, 882u);
    EXPECT_EQ(CTakeAnalyzer::Judge(synthetic::Silence(1), synthetic::kRate).peakDb,
              -std::numeric_limits<double>::infinity());
}

// Fed in small uneven blocks, two channels interleaved, the take gets the verdict it gets
// whole: clipped runs are counted per channel and windows span blocks.
TEST(TakeVerdictTest, BlocksAndChannelsDoNotChangeTheVerdict) {
    const Samples left = synthetic::Framed(synthetic::Sine(1, 6));
    const Samples right = synthetic::Noise(double(left.size()) / synthetic::kRate, -60, 7);
    Samples stereo;
    for (std::size_t i = 0; i < left.size(); ++i) {
        stereo.insert(stereo.end(), {left[i], right[i]});
    }
    CTakeAnalyzer analyzer(synthetic::kRate, 2, 16);
    for (std::size_t at = 0, block = 1; at < stereo.size(); at += block, block = block % 997 + 7) {
        analyzer.Add(std::span(stereo).subspan(at, std::min(block, stereo.size() - at)));
    }
    const TakeVerdict verdict = analyzer.Verdict();
    EXPECT_EQ(verdict.Text().toStdString(), "clipped 882\u00D7");
    EXPECT_DOUBLE_EQ(verdict.seconds, double(left.size()) / synthetic::kRate);
}

TEST(TakeVerdictTest, LostSoundIsAFaultNamedFirst) {
    TakeVerdict verdict =
        CTakeAnalyzer::Judge(synthetic::Framed(synthetic::Sine(1, 6)), synthetic::kRate);
    verdict.lostSeconds = 0.25;
    EXPECT_EQ(verdict.Text().toStdString(), "lost 0.25\u00A0s of sound, clipped 882\u00D7");
    EXPECT_EQ(verdict.Grade(), TakeVerdict::Rating::fault);
}

// A take that began later than its key says by how much, as a warning after its findings;
// the latency of an input opening at the key is not worth a word.
TEST(TakeVerdictTest, ALateStartIsAWarningNamedLast) {
    struct Case {
        const char* take;
        double lateStartSeconds;
        const char* text;
        TakeVerdict::Rating rating;
    };
    const Case cases[] = {
        {"sine-6", 0.05, "ok", TakeVerdict::Rating::ok},
        {"sine-6", 0.18, "began 0.18\u00A0s after the key", TakeVerdict::Rating::warning},
        {"noisy", 1.234, "noisy: floor \u221244\u00A0dBFS, began 1.23\u00A0s after the key",
         TakeVerdict::Rating::warning},
        {"sine0-clipped", 0.5, "clipped 882\u00D7, began 0.50\u00A0s after the key",
         TakeVerdict::Rating::fault},
    };
    for (const Case& c : cases) {
        TakeVerdict verdict = CTakeAnalyzer::Judge(synthetic::TakeNamed(c.take), synthetic::kRate);
        verdict.lateStartSeconds = c.lateStartSeconds;
        EXPECT_EQ(verdict.Text().toStdString(), c.text) << c.take << " " << c.lateStartSeconds;
        EXPECT_EQ(verdict.Grade(), c.rating) << c.take << " " << c.lateStartSeconds;
    }
}

} // namespace
