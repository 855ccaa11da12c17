// The pause detector on sample arrays: where a take listened to ends, and the sound that
// never ends one.
#include "audio/CPauseDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr unsigned kRate = 44100;

// A signal built piece by piece: tones (half of full scale), silence, steady noise under it.
class Signal {
public:
    Signal& Tone(double seconds, double hz = 500) {
        for (std::size_t i = 0, n = Frames(seconds); i < n; ++i) {
            m_samples.push_back(std::int16_t(16000 * std::sin(2 * M_PI * hz * double(i) / kRate)));
        }
        return *this;
    }
    Signal& Quiet(double seconds) {
        m_samples.resize(m_samples.size() + Frames(seconds), 0);
        return *this;
    }
    // Adds white noise of the given level in dB of full scale (RMS) to all of it.
    Signal& Noise(double db) {
        std::mt19937 random(7);
        std::normal_distribution<double> normal(0, 32768 * std::pow(10, db / 20));
        for (std::int16_t& sample : m_samples) {
            sample = std::int16_t(std::clamp(sample + normal(random), -32768.0, 32767.0));
        }
        return *this;
    }
    std::size_t Size() const { return m_samples.size(); }
    const std::vector<std::int16_t>& Samples() const { return m_samples; }

    static std::size_t Frames(double seconds) { return std::size_t(std::lround(seconds * kRate)); }

private:
    std::vector<std::int16_t> m_samples;
};

// Listens to signal in pieces of step frames, its first frame at position first.
std::optional<std::uint64_t> Listen(const Signal& signal, PauseSettings settings,
                                    std::size_t step = 1013, std::uint64_t first = 0) {
    CPauseDetector detector(kRate, 1, settings);
    for (std::size_t at = 0; at < signal.Size(); at += step) {
        const std::size_t frames = std::min(step, signal.Size() - at);
        if (auto end = detector.Listen(signal.Samples().data() + at, frames, first + at)) {
            return end;
        }
    }
    return std::nullopt;
}

struct PauseCase {
    std::string name;
    Signal signal;
    PauseSettings settings;
    // Where the take ends, in seconds from its start; negative when it never does.
    double end;
};

class PauseCases : public ::testing::TestWithParam<PauseCase> {};

// The end lies at the speech's end plus the tail within a millisecond (a tone's last peak
// before its end), however the sound is cut into pieces.
TEST_P(PauseCases, EndsAtTheTailAfterSpeechOrNever) {
    const PauseCase& c = GetParam();
    for (const std::size_t step : {std::size_t(1), std::size_t(441), std::size_t(4410)}) {
        const std::optional<std::uint64_t> end = Listen(c.signal, c.settings, step, 123456);
        if (c.end < 0) {
            EXPECT_FALSE(end) << "ended at " << (double(*end) - 123456) / kRate << " s";
            continue;
        }
        ASSERT_TRUE(end) << "step " << step;
        EXPECT_NEAR((double(*end) - 123456) / kRate, c.end, 0.001) << "step " << step;
    }
}

PauseSettings Pause(double pause, double tail = 0.3) {
    return PauseSettings{pause, tail};
}

INSTANTIATE_TEST_SUITE_P(
    Signals, PauseCases,
    ::testing::Values(
        PauseCase{"SpeechThenPause", Signal().Quiet(0.5).Tone(1.0).Quiet(1.0), Pause(0.8), 1.8},
        PauseCase{"ShortPauseInsideASentence",
                  Signal().Quiet(0.3).Tone(0.7).Quiet(0.6).Tone(0.5).Quiet(1.0), Pause(0.8), 2.4},
        PauseCase{"LongestSetting", Signal().Quiet(0.2).Tone(0.5).Quiet(2.0).Tone(0.5).Quiet(3.5),
                  Pause(3.0, 0.5), 3.7},
        PauseCase{"TailNeverLongerThanThePause", Signal().Quiet(0.2).Tone(0.5).Quiet(0.5),
                  Pause(0.3, 1.0), 1.0},
        PauseCase{"UnderSteadyNoise", Signal().Quiet(0.5).Tone(1.0).Quiet(1.2).Noise(-55),
                  Pause(0.8), 1.8},
        PauseCase{"SpeechFromTheFirstMoment", Signal().Tone(0.6).Quiet(0.2).Tone(0.6).Quiet(1.0),
                  Pause(0.8), 1.7},
        PauseCase{"ClickInThePauseIsNoSpeech",
                  Signal().Quiet(0.3).Tone(0.5).Quiet(0.4).Tone(0.05).Quiet(1.0), Pause(0.8), 1.1},
        PauseCase{"ShortSoundAfterAClosureEndsTheWord",
                  Signal().Quiet(0.2).Tone(0.5).Quiet(0.1).Tone(0.06).Quiet(1.0), Pause(0.8), 1.16},
        PauseCase{"NobodySpeaks", Signal().Quiet(4.0), Pause(0.8), -1},
        PauseCase{"OnlyNoise", Signal().Quiet(4.0).Noise(-55), Pause(0.8), -1},
        PauseCase{"OnlyBreathsAndClicks",
                  Signal().Quiet(0.5).Tone(0.08).Quiet(1.0).Tone(0.03).Quiet(1.0).Noise(-60),
                  Pause(0.8), -1},
        PauseCase{"SpeechWithoutAPauseYet", Signal().Quiet(0.5).Tone(2.0).Quiet(0.5), Pause(0.8),
                  -1}),
    [](const auto& info) { return info.param.name; });

// The first sound of a take that starts in speech cannot be the floor: the floor follows the
// input down at its first quiet moment, so the speech after it is heard.
TEST(PauseDetector, FloorFollowsTheInputDownAndSlowlyUp) {
    CPauseDetector detector(kRate, 1, PauseSettings{});
    const Signal loud = Signal().Tone(0.3);
    detector.Listen(loud.Samples().data(), loud.Size(), 0);
    EXPECT_FALSE(detector.HeardSpeech());
    EXPECT_GT(detector.NoiseFloor(), -20);
    const Signal noise = Signal().Quiet(0.5).Noise(-50);
    detector.Listen(noise.Samples().data(), noise.Size(), loud.Size());
    EXPECT_NEAR(detector.NoiseFloor(), -50, 3);
}

TEST(PauseDetector, SettingsAreBoundedToTheirRange) {
    EXPECT_DOUBLE_EQ(Pause(0.1).Bounded().pauseSeconds, PauseSettings::kShortestPause);
    EXPECT_DOUBLE_EQ(Pause(9).Bounded().pauseSeconds, PauseSettings::kLongestPause);
    EXPECT_DOUBLE_EQ(Pause(0.5, 0.9).Bounded().tailSeconds, 0.5);
}

// A stereo take is judged by its frames: the end is a frame position.
TEST(PauseDetector, FramesOfSeveralChannels) {
    const Signal mono = Signal().Quiet(0.2).Tone(0.5).Quiet(1.0);
    std::vector<std::int16_t> stereo;
    for (const std::int16_t sample : mono.Samples()) {
        stereo.insert(stereo.end(), {sample, std::int16_t(sample / 2)});
    }
    CPauseDetector detector(kRate, 2, PauseSettings{});
    const std::optional<std::uint64_t> end = detector.Listen(stereo.data(), mono.Size(), 0);
    ASSERT_TRUE(end);
    EXPECT_NEAR(double(*end) / kRate, 1.0, 0.001);
}

} // namespace
