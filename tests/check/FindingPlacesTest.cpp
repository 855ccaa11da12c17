#include "check/CTakeAnalyzer.h"
#include "check/CVerdictCache.h"
#include "tests/support/SyntheticTakes.h"
#include "tests/support/VerdictCacheFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>

namespace {

using synthetic::Join;
using synthetic::Noise;
using synthetic::Samples;
using synthetic::Silence;
using synthetic::Sine;
using Kind = FindingRange::Kind;

constexpr std::uint64_t kRate = synthetic::kRate;
constexpr std::uint64_t kEdge = kRate / 20; // the 50 ms judged at each end

std::uint64_t Frames(double seconds) {
    return std::uint64_t(seconds * double(kRate));
}

std::vector<FindingRange> RangesOf(const TakeVerdict& verdict, Kind kind) {
    std::vector<FindingRange> ranges;
    for (const FindingRange& range : verdict.ranges) {
        if (range.kind == kind) {
            ranges.push_back(range);
        }
    }
    return ranges;
}

// The edges and the dead input lie exactly where their samples are; the clipping from the
// first clipped sample of a burst to its last, which the sine reaches within half a period.
TEST(FindingPlacesTest, EachFindingLiesWhereItsSamplesAre) {
    struct Case {
        const char* name;
        Samples take;
        Kind kind;
        std::uint64_t first;
        std::uint64_t end;
        std::uint64_t within; // frames either way: a sine's first sample is a zero
    };
    const Case cases[] = {
        {"clipped burst", Join({Noise(1, -60), Sine(0.5, 6), Noise(1, -60)}), Kind::clipped,
         Frames(1), Frames(1.5), 50},
        {"starts cut off", Join({Sine(0.5, -6), Noise(1, -60)}), Kind::startsCutOff, 0, kEdge, 0},
        {"ends cut off", Join({Noise(1, -60), Sine(0.5, -6)}), Kind::endsCutOff,
         Frames(1.5) - kEdge, Frames(1.5), 0},
        {"dead input inside",
         Join({Noise(1, -60), Sine(0.3, -6), Silence(2.5), Sine(0.3, -6), Noise(1, -60)}),
         Kind::noInput, Frames(1.3), Frames(3.8), 1},
        {"dead input at the end",
         Join({Noise(1, -60), Sine(0.3, -6), Noise(0.3, -60), Silence(2.5)}), Kind::noInput,
         Frames(1.6), Frames(4.1), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TakeVerdict verdict = CTakeAnalyzer::Judge(c.take, kRate);
        const std::vector<FindingRange> ranges = RangesOf(verdict, c.kind);
        ASSERT_EQ(ranges.size(), 1u) << verdict.Text().toStdString();
        EXPECT_NEAR(double(ranges[0].first), double(c.first), double(c.within));
        EXPECT_NEAR(double(ranges[0].end), double(c.end), double(c.within));
        EXPECT_LE(ranges[0].end, c.take.size());
        EXPECT_EQ(verdict.ranges.size(), 1u) << "no other finding has a place";
    }
}

// Stretches of clipping far apart keep a place each up to the limit; the last place reaches
// over all the clipping after it, so none lies outside a place.
TEST(FindingPlacesTest, ClippingBeyondTheLimitLiesInTheLastPlace) {
    Samples take = Noise(0.5, -60);
    const std::size_t bursts = TakeVerdict::kMaxRangesOfAKind + 10;
    for (std::size_t i = 0; i < bursts; ++i) {
        take = Join({take, Sine(0.02, 6), Noise(0.1, -60, unsigned(i + 4))});
    }
    const TakeVerdict verdict = CTakeAnalyzer::Judge(take, kRate);
    const std::vector<FindingRange> ranges = RangesOf(verdict, Kind::clipped);
    ASSERT_EQ(ranges.size(), TakeVerdict::kMaxRangesOfAKind);
    const std::uint64_t period = Frames(0.12);
    for (std::size_t i = 0; i + 1 < ranges.size(); ++i) {
        EXPECT_NEAR(double(ranges[i].first), double(Frames(0.5) + i * period), 50) << i;
    }
    EXPECT_NEAR(double(ranges.back().end),
                double(Frames(0.5) + (bursts - 1) * period + Frames(0.02)), 50);
    const TakeVerdict lone =
        CTakeAnalyzer::Judge(Join({Noise(0.5, -60), Sine(0.02, 6), Noise(0.1, -60)}), kRate);
    EXPECT_EQ(verdict.clippedRuns, bursts * lone.clippedRuns) << "every run is still counted";
}

// The overview's bins hold the lowest and highest sample of their frames and the findings'
// places; a take shorter than the bins has a bin per frame.
TEST(FindingPlacesTest, TheOverviewHoldsEachBinsExtremesAndTheFindings) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        Samples take;
        std::size_t bins;
    };
    const Case cases[] = {
        {Join({Noise(1, -60), Sine(1, 6), Silence(1)}), TakeOverview::kBins},
        {Sine(0.001, -6), 44},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath("take.wav");
        ASSERT_TRUE(synthetic::WriteTake(path, c.take));
        TakeVerdict verdict;
        TakeOverview overview;
        QString error;
        ASSERT_TRUE(CTakeAnalyzer::JudgeFile(path, &verdict, &error, &overview));
        ASSERT_EQ(overview.Bins(), c.bins);
        EXPECT_EQ(overview.frames, c.take.size());
        EXPECT_EQ(overview.samplesPerSec, kRate);
        EXPECT_EQ(overview.ranges, verdict.ranges);
        for (std::size_t bin = 0; bin < overview.Bins(); ++bin) {
            const auto first = c.take.begin() + std::ptrdiff_t(overview.FirstFrameOf(bin));
            const auto end = c.take.begin() + std::ptrdiff_t(overview.FirstFrameOf(bin + 1));
            const auto [low, high] = std::minmax_element(first, end);
            ASSERT_EQ(overview.lows[bin], *low) << bin;
            ASSERT_EQ(overview.highs[bin], *high) << bin;
        }
    }
}

// A folder with one take clipped in its middle, judged once so that its cache holds it.
class VerdictCachePlacesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(synthetic::WriteTake(m_dir.filePath("take.wav"),
                                         Join({Noise(1, -60), Sine(0.5, 6), Noise(1, -60)})));
        CVerdictCache cache(m_dir.path());
        ASSERT_EQ(Judge(cache, &m_judged), CVerdictCache::Lookup::Judged);
        ASSERT_EQ(m_judged.ranges.size(), 1u);
        ASSERT_TRUE(cache.Save());
    }
    static CVerdictCache::Lookup Judge(CVerdictCache& cache, TakeVerdict* verdict) {
        QString error;
        return cache.Verdict("take.wav", verdict, &error);
    }
    // The places a new cache of the folder gives once its file was changed by edit.
    std::vector<FindingRange> KeptAfter(const std::function<void(QList<QByteArray>&)>& edit) {
        ForgeVerdictCache(m_dir.path(), edit);
        CVerdictCache cache(m_dir.path());
        TakeVerdict verdict;
        EXPECT_EQ(Judge(cache, &verdict), CVerdictCache::Lookup::Judged);
        return verdict.ranges;
    }

    QTemporaryDir m_dir;
    TakeVerdict m_judged;
};

// The places come back as they were kept, and a place that does not parse is no place: the
// whole file is judged again.
TEST_F(VerdictCachePlacesTest, KeptPlacesAreTakenOnlyWhenTheyParse) {
    constexpr int kRanges = 12;
    EXPECT_EQ(KeptAfter([](QList<QByteArray>&) {}), m_judged.ranges);
    EXPECT_EQ(KeptAfter([](QList<QByteArray>& fields) { fields[kRanges] = "3:10-20,1:0-5"; }),
              (std::vector<FindingRange>{{Kind::noInput, 10, 20}, {Kind::startsCutOff, 0, 5}}))
        << "a well-formed place is the cache's word";
    QByteArray tooMany = "0:1-2";
    for (std::size_t i = 0; i < TakeVerdict::kMaxRanges; ++i) {
        tooMany += ",0:1-2";
    }
    for (const QByteArray& spoiled :
         {QByteArray("4:1-2"), QByteArray("0:5-1"), QByteArray("0:1"), QByteArray("x"),
          QByteArray(""), QByteArray("0:-1-2"), QByteArray("0:1-99999999999999999999"), tooMany}) {
        SCOPED_TRACE(spoiled.left(40).toStdString());
        EXPECT_EQ(KeptAfter([&](QList<QByteArray>& fields) { fields[kRanges] = spoiled; }),
                  m_judged.ranges);
    }
}

// A cache of the version before, whose lines have no places, is rebuilt, not read.
TEST_F(VerdictCachePlacesTest, ACacheOfTheVersionBeforeIsRebuilt) {
    const QString file = VerdictCacheOf(m_dir.path());
    QList<QByteArray> lines = ReadFileBytes(file).split('\n');
    QByteArray text = "sonimer take verdicts 2\n";
    QList<QByteArray> fields = lines[1].split('\t');
    fields.removeLast();
    fields[kCacheSecondsField] = "99";
    text += fields.join('\t') + '\n';
    WriteFile(file, text + "sha256 " +
                        QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex() + '\n');
    CVerdictCache cache(m_dir.path());
    TakeVerdict verdict;
    ASSERT_EQ(Judge(cache, &verdict), CVerdictCache::Lookup::Judged);
    EXPECT_EQ(verdict.seconds, 2.5);
    EXPECT_EQ(verdict.ranges, m_judged.ranges);
    ASSERT_TRUE(cache.Save());
    EXPECT_TRUE(ReadFileBytes(file).startsWith("sonimer take verdicts 3\n"));
}

} // namespace
