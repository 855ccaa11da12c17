#pragma once

#include "audio/PauseSettings.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Listens to a take's 16-bit sound, block by block in the order it was recorded, and finds
// the first pause after speech. Speech is sound a margin above the input's own noise floor,
// which it learns from the take's first moments and follows while the take runs (down at
// once, up slowly, never during speech); a burst shorter than kShortestSpeech (a breath, a
// click) is not speech, and a take in which nobody speaks never has a pause. Positions are
// frames on the caller's timeline: the first frame given is where the take begins.
class CPauseDetector {
public:
    CPauseDetector(unsigned framesPerSecond, unsigned channels, PauseSettings settings);

    // Listens to frames (count of them, interleaved channels) that begin at frame position
    // first, which follows on from the last call. Returns the position of the take's end once
    // the pause is heard: the end of the speech plus the tail. After that it hears nothing
    // more.
    std::optional<std::uint64_t> Listen(const std::int16_t* samples, std::size_t frames,
                                        std::uint64_t first);
    // Whether the take has held speech so far.
    bool HeardSpeech() const { return m_bSpoken; }
    // The noise floor it holds now, in dB of full scale.
    double NoiseFloor() const { return m_floorDb; }

    // Speech lies this far above the noise floor, and above kQuietest however still the input.
    static constexpr double kSpeechMargin = 12;
    static constexpr double kQuietest = -70;
    static constexpr double kShortestSpeech = 0.1;
    // The block whose level it judges, and the gap within a burst that does not split it.
    static constexpr double kBlockSeconds = 0.005;
    static constexpr double kBridgeSeconds = 0.15;
    // How fast the floor may rise over blocks that are not speech.
    static constexpr double kFloorRisePerSecond = 3;

private:
    void JudgeBlock(std::uint64_t blockStart);
    double Threshold() const;
    // The frame after the block's last one whose magnitude reaches the threshold.
    std::uint64_t LastLoudFrame(std::uint64_t blockStart) const;

    const unsigned m_nChannels;
    const unsigned m_nBlockFrames;
    const std::uint64_t m_nPauseFrames;
    const std::uint64_t m_nTailFrames;
    const std::uint64_t m_nBridgeFrames;
    const std::uint64_t m_nSpeechFrames;
    const double m_floorRisePerBlock;

    // The block being gathered: its frames' samples and their sum of squares.
    std::vector<std::int16_t> m_block;
    std::size_t m_nBlockFill = 0; // samples, not frames
    double m_sumSquares = 0;
    std::uint64_t m_nNext = 0; // position of the next frame to come

    bool m_bFloorKnown = false;
    double m_floorDb = kQuietest;
    // The burst under way: the frame after its last loud one, and how many frames of it were
    // loud.
    bool m_bInBurst = false;
    std::uint64_t m_nBurstEnd = 0;
    std::uint64_t m_nBurstLoud = 0;
    bool m_bSpoken = false;
    std::uint64_t m_nSpeechEnd = 0; // the end of the last speech heard
    bool m_bDone = false;
};
