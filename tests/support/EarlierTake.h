#pragma once

#include "tests/support/SyntheticTakes.h"

#include <QByteArray>

// A take recorded earlier: a complete WAV file whose sound is made of seed's bytes, so that
// no two earlier takes are alike. soundBytes is even: whole 16-bit samples.
inline QByteArray EarlierTake(char seed, int soundBytes = 400) {
    const auto byte = std::uint16_t(quint8(seed));
    return synthetic::WaveBytes(
        synthetic::Samples(std::size_t(soundBytes / 2), std::int16_t(byte << 8 | byte)));
}
