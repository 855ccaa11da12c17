#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

// Text spoken by espeak-ng (a test package) as 16-bit mono samples at 44100 Hz, made in folder;
// empty when espeak-ng or sox cannot make it.
inline std::vector<std::int16_t> SpokenText(const QString& text, const QString& folder) {
    const QString wav = folder + "/spoken.wav";
    QProcess speak;
    speak.start("espeak-ng", {"-w", wav, text});
    if (!speak.waitForFinished(30000) || speak.exitStatus() != QProcess::NormalExit ||
        speak.exitCode() != 0) {
        return {};
    }
    QProcess convert;
    convert.start("sox",
                  {wav, "-r", "44100", "-c", "1", "-b", "16", "-e", "signed", "-t", "raw", "-"});
    if (!convert.waitForFinished(30000) || convert.exitStatus() != QProcess::NormalExit ||
        convert.exitCode() != 0) {
        return {};
    }
    const QByteArray raw = convert.readAllStandardOutput();
    std::vector<std::int16_t> samples(std::size_t(raw.size()) / 2);
    std::memcpy(samples.data(), raw.constData(), samples.size() * 2);
    return samples;
}

// The sentence of parts, each spoken without the quiet espeak-ng puts around it (samples
// under -60 dBFS) and pause seconds of silence between them, so the pauses are exactly that.
inline std::vector<std::int16_t> SpokenParts(const QStringList& parts, double pause,
                                             const QString& folder) {
    const auto heard = [](std::int16_t sample) { return std::abs(int(sample)) >= 33; };
    std::vector<std::int16_t> sentence;
    for (const QString& part : parts) {
        if (!sentence.empty()) {
            sentence.resize(sentence.size() + std::size_t(pause * 44100), 0);
        }
        const std::vector<std::int16_t> spoken = SpokenText(part, folder);
        const auto first = std::find_if(spoken.begin(), spoken.end(), heard);
        if (first == spoken.end()) {
            return {};
        }
        const auto last = std::find_if(spoken.rbegin(), spoken.rend(), heard).base();
        sentence.insert(sentence.end(), first, last);
    }
    return sentence;
}
