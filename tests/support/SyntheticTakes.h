#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string_view>
#include <vector>

// Takes made of tones, noise and silence, mono 16-bit at 44100 samples per second as the
// recorder writes them, and each with the verdict it must get.
namespace synthetic {

constexpr int kRate = 44100;
using Samples = std::vector<std::int16_t>;

inline double FullScaleOf(double db) {
    return 32768.0 * std::pow(10.0, db / 20);
}

// A 441 Hz sine (100 samples a period) whose peak is at peakDb; above 0 dBFS its tops are
// cut flat at full scale, one clipped run per half period.
inline Samples Sine(double seconds, double peakDb) {
    Samples samples(std::size_t(seconds * kRate));
    const double amplitude = FullScaleOf(peakDb);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double value = amplitude * std::sin(2 * std::numbers::pi * double(i) / 100);
        samples[i] = std::int16_t(std::clamp(std::lround(value), -32768l, 32767l));
    }
    return samples;
}

// White noise of the given RMS level, the same on every run.
inline Samples Noise(double seconds, double rmsDb, unsigned seed = 1) {
    Samples samples(std::size_t(seconds * kRate));
    std::mt19937 random(seed);
    std::normal_distribution<double> normal(0, FullScaleOf(rmsDb));
    for (auto& sample : samples) {
        sample = std::int16_t(std::clamp(std::lround(normal(random)), -32768l, 32767l));
    }
    return samples;
}

inline Samples Silence(double seconds) {
    return Samples(std::size_t(seconds * kRate), 0);
}

inline Samples Join(std::initializer_list<Samples> parts) {
    Samples take;
    for (const Samples& part : parts) {
        take.insert(take.end(), part.begin(), part.end());
    }
    return take;
}

// A spoken prompt as a take should hold it: room noise at −60 dBFS, then a tone, then
// room noise again.
inline Samples Framed(const Samples& sound) {
    return Join({Noise(0.3, -60, 2), sound, Noise(0.3, -60, 3)});
}

// A mono 16-bit 44100 Hz WAV file as the recorder writes it (46-byte header).
inline QByteArray WaveBytes(const Samples& samples) {
    QByteArray bytes(46, '\0');
    const auto put16 = [&](int at, quint16 value) { qToLittleEndian(value, bytes.data() + at); };
    const auto put32 = [&](int at, quint32 value) { qToLittleEndian(value, bytes.data() + at); };
    const auto dataBytes = quint32(samples.size() * 2);
    bytes.replace(0, 4, "RIFF");
    put32(4, 38 + dataBytes);
    bytes.replace(8, 8, "WAVEfmt ");
    put32(16, 18);
    put16(20, 1);
    put16(22, 1);
    put32(24, kRate);
    put32(28, kRate * 2);
    put16(32, 2);
    put16(34, 16);
    bytes.replace(38, 4, "data");
    put32(42, dataBytes);
    for (const std::int16_t sample : samples) {
        char le[2];
        qToLittleEndian(sample, le);
        bytes.append(le, 2);
    }
    return bytes;
}

inline bool WriteTake(const QString& path, const Samples& samples) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(WaveBytes(samples)) > 0;
}

struct Take {
    const char* name;
    Samples samples;
    const char* verdict;
};

// One take per finding, and good ones.
inline std::vector<Take> Takes() {
    return {
        {"sine-6", Framed(Sine(1, -6)), "ok"},
        {"sine-30", Framed(Sine(1, -30)), "too quiet: peak \u221230\u00A0dBFS"},
        // 441 periods, each cut flat at the top and at the bottom.
        {"sine0-clipped", Framed(Sine(1, 6)), "clipped 882\u00D7"},
        {"burst-at-start", Join({Sine(0.5, -6), Noise(1, -60)}), "starts cut off"},
        {"burst-at-end", Join({Noise(1, -60), Sine(0.5, -6)}), "ends cut off"},
        {"bursts-at-both", Join({Sine(0.4, -12), Noise(0.3, -60), Sine(0.4, -12)}),
         "starts cut off, ends cut off"},
        // All sound, no quiet moment: not silent, and cut off at both ends.
        {"tone-throughout", Sine(1.5, -6), "starts cut off, ends cut off"},
        // Shorter than one 10 ms window.
        {"click", Sine(0.005, -6), "starts cut off, ends cut off"},
        {"silence", Silence(1.5), "silence only"},
        {"noise-only", Noise(1.5, -40), "silence only"},
        {"noisy", Join({Noise(0.3, -44), Sine(1, -6), Noise(0.3, -44, 4)}),
         "noisy: floor \u221244\u00A0dBFS"},
        {"empty", Samples(), "empty"},
        // Digital silence: 2 s of exact zeros is an input that delivered nothing, a shorter
        // gap or the lowest noise of an input is not.
        {"zeros-1.9s", Join({Framed(Sine(1, -6)), Silence(1.9), Noise(0.3, -60, 5)}), "ok"},
        {"zeros-2s", Join({Framed(Sine(1, -6)), Silence(2), Noise(0.3, -60, 5)}),
         "no sound from the input"},
        {"zeros-only", Silence(3), "no sound from the input"},
        {"noise-1-lsb", Noise(3, -90.3), "silence only"},
    };
}

inline Samples TakeNamed(std::string_view name) {
    for (Take& take : Takes()) {
        if (take.name == name) {
            return std::move(take.samples);
        }
    }
    return {};
}

} // namespace synthetic
