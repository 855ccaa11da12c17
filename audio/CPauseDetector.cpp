/*
 * Finds where a take should end by cutting its samples into short blocks and weighing the level of
 * each against a noise floor that follows the quiet ones. Listen gathers samples, across calls if
 * need be, and passes each full block to JudgeBlock, which moves the floor or extends a burst.
 * Listen then measures the time since the last speech. This state is kept without a lock, so calls
 * must not overlap.
 */
#include "audio/CPauseDetector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The level of digital silence: a mean square of zero has no logarithm.
constexpr double kSilenceDb = -120;

std::uint64_t FramesOf(double seconds, unsigned framesPerSecond) {
    return std::uint64_t(std::llround(seconds * framesPerSecond));
}

} // namespace

// At 48000 frames per second a block is 240 frames, 480 samples in stereo. The minimum of one
// channel and one frame keeps m_block from being empty.
CPauseDetector::CPauseDetector(unsigned framesPerSecond, unsigned channels, PauseSettings settings)
    : m_nChannels(std::max(channels, 1u)),
      m_nBlockFrames(
          unsigned(std::max<std::uint64_t>(FramesOf(kBlockSeconds, framesPerSecond), 1))),
      m_nPauseFrames(FramesOf(settings.Bounded().pauseSeconds, framesPerSecond)),
      m_nTailFrames(FramesOf(settings.Bounded().tailSeconds, framesPerSecond)),
      m_nBridgeFrames(FramesOf(kBridgeSeconds, framesPerSecond)),
      m_nSpeechFrames(FramesOf(kShortestSpeech, framesPerSecond)),
      m_floorRisePerBlock(kFloorRisePerSecond * kBlockSeconds),
      m_block(std::size_t(m_nBlockFrames) * m_nChannels) {}

std::optional<std::uint64_t> CPauseDetector::Listen(const std::int16_t* samples, std::size_t frames,
                                                    std::uint64_t first) {
    if (m_bDone) {
        return std::nullopt;
    }
    // Only the take's first position is read from first; after that the blocks themselves advance
    // m_nNext.
    if (m_nBlockFill == 0 && m_nNext == 0) {
        m_nNext = first;
    }
    const std::size_t count = frames * m_nChannels;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int16_t sample = samples[i];
        m_block[m_nBlockFill++] = sample;
        m_sumSquares += double(sample) * sample;
        if (m_nBlockFill < m_block.size()) {
            continue;
        }
        const std::uint64_t blockStart = m_nNext;
        m_nNext += m_nBlockFrames;
        JudgeBlock(blockStart);
        m_nBlockFill = 0;
        m_sumSquares = 0;
        // A burst still too short to tell holds the pause back until it is told.
        const bool undecided = m_bInBurst && m_nBurstLoud < m_nSpeechFrames;
        // With speech ending at 10000, a pause of 96000 and a tail of 24000, the block ending at
        // 106080 returns 34000, a frame already passed.
        if (m_bSpoken && !undecided && m_nNext - m_nSpeechEnd >= m_nPauseFrames) {
            m_bDone = true;
            return m_nSpeechEnd + m_nTailFrames;
        }
    }
    return std::nullopt;
}

double CPauseDetector::Threshold() const {
    return std::max(m_floorDb + kSpeechMargin, kQuietest);
}

void CPauseDetector::JudgeBlock(std::uint64_t blockStart) {
    const double meanSquare = m_sumSquares / double(m_block.size()) / (32768.0 * 32768.0);
    const double level = meanSquare > 0 ? 10 * std::log10(meanSquare) : kSilenceDb;
    // The first block sets the floor from its own level, so it stays below the threshold and
    // cannot count as speech.
    if (!m_bFloorKnown) {
        m_floorDb = std::max(level, kSilenceDb);
        m_bFloorKnown = true;
    }
    if (level >= Threshold()) {
        if (!m_bInBurst) {
            m_bInBurst = true;
            m_nBurstLoud = 0;
        }
        m_nBurstEnd = LastLoudFrame(blockStart);
        // The whole block counts as loud: at 48000 frames per second, 20 blocks of 240 make the
        // 4800 frames of speech, even with bridged gaps between them.
        m_nBurstLoud += m_nBlockFrames;
        if (m_nBurstLoud >= m_nSpeechFrames) {
            m_bSpoken = true;
            m_nSpeechEnd = m_nBurstEnd;
        }
        return;
    }
    // Quiet: the floor follows the input down at once and up slowly.
    m_floorDb = level < m_floorDb ? level : std::min(level, m_floorDb + m_floorRisePerBlock);
    if (m_bInBurst && blockStart + m_nBlockFrames - m_nBurstEnd > m_nBridgeFrames) {
        m_bInBurst = false;
    }
}

std::uint64_t CPauseDetector::LastLoudFrame(std::uint64_t blockStart) const {
    const double amplitude = 32768.0 * std::pow(10.0, Threshold() / 20);
    for (std::size_t i = m_block.size(); i-- > 0;) {
        if (std::abs(int(m_block[i])) >= amplitude) {
            return blockStart + i / m_nChannels + 1;
        }
    }
    // A block whose mean level reaches the threshold has a sample that does too, so only rounding
    // can lead here.
    return blockStart + m_nBlockFrames;
}
