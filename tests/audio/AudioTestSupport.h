#pragma once

#include "tests/support/CompleteTake.h"
#include "tests/support/FileBytes.h"
#include "tests/support/PrivateServer.h"
#include "tests/support/WaitFor.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

// A take file as a peer reader needs it: the header's sizes agree with the file.
inline void ExpectCompleteTake(const QByteArray& bytes) {
    ExpectCompleteTakeBytes(bytes, 0, QString());
}

// The samples of a take file; none for an empty take (or one shorter than its header), which
// the caller's checks then report.
inline std::vector<std::int16_t> Samples(const QByteArray& take) {
    std::vector<std::int16_t> samples(size_t(std::max<qsizetype>(take.size() - 46, 0)) / 2);
    if (!samples.empty()) {
        std::memcpy(samples.data(), take.constData() + 46, samples.size() * 2);
    }
    return samples;
}

inline double SineHz() {
    return qEnvironmentVariable("SONIMER_TEST_SINE_HZ", "440").toDouble();
}

// Rising zero crossings per second, and the largest step from one sample to the next
// relative to the largest step a sine of that frequency and peak can make.
struct SineFigures {
    double hz;
    double worstStep;
};

// Digital silence before the first sound is left out of the steps and the frequency: a record
// stream that has just opened can begin with it (PipeWire starts with a period of zeros, for any
// client), and it is no seam within the sound.
inline SineFigures Analyse(const std::vector<std::int16_t>& samples) {
    int peak = 1;
    int crossings = 0;
    int worstStep = 0;
    size_t first = 0;
    while (first < samples.size() && samples[first] == 0) {
        ++first;
    }
    for (size_t i = first + 1; i < samples.size(); ++i) {
        peak = std::max(peak, std::abs(int(samples[i])));
        crossings += samples[i - 1] < 0 && samples[i] >= 0;
        worstStep = std::max(worstStep, std::abs(samples[i] - samples[i - 1]));
    }
    const double hz = crossings * 44100.0 / double(std::max<size_t>(samples.size() - first, 1));
    const double sineStep = peak * 2 * M_PI * SineHz() / 44100.0;
    return {hz, worstStep / sineStep};
}

// A second private server of the test's own, to be killed and restarted.
class OwnSoundServer {
public:
    explicit OwnSoundServer(const QString& dir) : m_dir(dir) {}
    ~OwnSoundServer() { Stop(); }

    // Starts it and points this process's sound clients at it.
    bool Start() {
        QProcess script;
        script.start("bash", {Script(), "start", m_dir, "440"});
        if (!script.waitForFinished(30000) || script.exitCode() != 0) {
            return false;
        }
        for (const QByteArray& line : script.readAllStandardOutput().split('\n')) {
            const int equals = line.indexOf('=');
            if (line.startsWith("export ") && equals > 0) {
                qputenv(line.mid(7, equals - 7).constData(), line.mid(equals + 1));
            }
        }
        return true;
    }
    void Stop() { QProcess::execute("bash", {Script(), "stop", m_dir}); }

private:
    static QString Script() { return QStringLiteral(SONIMER_SOURCE_DIR "/tools/pulse-server.sh"); }
    QString m_dir;
};

// Keeps and restores the sound server environment around a test that changes it.
class SoundServerEnvironment {
public:
    SoundServerEnvironment()
        : m_server(qgetenv("PULSE_SERVER")), m_config(qgetenv("PULSE_CLIENTCONFIG")),
          m_dir(qgetenv("SONIMER_TEST_PULSE_DIR")) {}
    ~SoundServerEnvironment() {
        qputenv("PULSE_SERVER", m_server);
        qputenv("PULSE_CLIENTCONFIG", m_config);
        qputenv("SONIMER_TEST_PULSE_DIR", m_dir);
    }

private:
    QByteArray m_server;
    QByteArray m_config;
    QByteArray m_dir;
};
