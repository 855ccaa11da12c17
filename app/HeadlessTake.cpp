#include "app/HeadlessTake.h"

#include "audio/CSoundRecorder.h"
#include "wave/CWaveFile.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string_view>

namespace {

volatile std::sig_atomic_t g_bStopRequested = 0;

void RequestStop(int) {
    g_bStopRequested = 1;
}

struct TakeArguments {
    QString name;
    double seconds = 5.0;
};

bool ParseArguments(int argc, char** argv, TakeArguments* arguments) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--record" && i + 1 < argc) {
            arguments->name = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == "--seconds" && i + 1 < argc) {
            bool ok = false;
            arguments->seconds = QString::fromLocal8Bit(argv[++i]).toDouble(&ok);
            if (!ok || !std::isfinite(arguments->seconds) || arguments->seconds <= 0) {
                std::fprintf(stderr, "sonimer: --seconds needs a positive number\n");
                return false;
            }
        } else {
            std::fprintf(stderr, "sonimer: unexpected argument %s; see sonimer --help\n", argv[i]);
            return false;
        }
    }
    if (arguments->name.isEmpty()) {
        std::fprintf(stderr, "sonimer: --record needs the name of the take\n");
        return false;
    }
    return true;
}

struct TakeLevels {
    double seconds = 0;
    double peak = 0; // of full scale
    double rms = 0;
};

// Reads the finished take back: its length and its peak and RMS level.
bool MeasureTake(const QString& fileName, TakeLevels* levels) {
    CWaveFile file(fileName, nullptr);
    if (!file.IsOK() || file.GetFormat()->wBitsPerSample != 16) {
        return false;
    }
    double sumOfSquares = 0;
    std::uint64_t samples = 0;
    int peak = 0;
    while (std::unique_ptr<CBuffer> buffer{file.ReadBuffer()}) {
        const auto* data = reinterpret_cast<const std::int16_t*>(buffer->m_pData);
        for (DWORD i = 0; i < buffer->m_dwLength / 2; ++i) {
            const int sample = data[i];
            peak = std::max(peak, std::abs(sample));
            sumOfSquares += double(sample) * sample;
            ++samples;
        }
    }
    const WAVEFORMATEX& format = *file.GetFormat();
    levels->seconds = double(samples) / (double(format.nSamplesPerSec) * format.nChannels);
    levels->peak = peak / 32768.0;
    levels->rms = samples ? std::sqrt(sumOfSquares / double(samples)) / 32768.0 : 0;
    return true;
}

QString Decibels(double level) {
    if (level <= 0) {
        return QStringLiteral("-inf");
    }
    return QString::number(20 * std::log10(level), 'f', 1);
}

void InstallStopSignals() {
    struct sigaction action = {};
    action.sa_handler = &RequestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Runs the take until its time is up, a stop signal arrives or it ends by itself;
// true when it ended by itself.
bool RunTake(QCoreApplication& app, CSoundRecorder& recorder, double seconds) {
    bool endedByItself = false;
    QTimer::singleShot(std::chrono::milliseconds(qint64(seconds * 1000)), Qt::PreciseTimer, &app,
                       &QCoreApplication::quit);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        endedByItself = !recorder.IsRecording();
        if (endedByItself || g_bStopRequested) {
            app.quit();
        }
    });
    watch.start(50);
    app.exec();
    return endedByItself;
}

} // namespace

int RunHeadlessTake(int argc, char** argv) {
    TakeArguments arguments;
    if (!ParseArguments(argc, argv, &arguments)) {
        return 2;
    }
    QCoreApplication app(argc, argv);
    InstallStopSignals();
    CSoundRecorder recorder;
    if (!recorder.StartRecording(arguments.name)) {
        std::fprintf(stderr, "sonimer: %s\n",
                     recorder.StartFailureText().toLocal8Bit().constData());
        return 1;
    }
    const bool endedByItself = RunTake(app, recorder, arguments.seconds);
    recorder.StopRecording();

    const QString fileName = arguments.name + QStringLiteral(".wav");
    TakeLevels levels;
    if (!MeasureTake(fileName, &levels)) {
        std::fprintf(stderr, "sonimer: cannot read the take back from %s\n",
                     fileName.toLocal8Bit().constData());
        return 1;
    }
    std::printf("%s: %.2f s recorded, peak %s dBFS, RMS %s dBFS, %.2f s lost\n",
                fileName.toLocal8Bit().constData(), levels.seconds,
                Decibels(levels.peak).toLatin1().constData(),
                Decibels(levels.rms).toLatin1().constData(), recorder.LastTakeLostSeconds());
    if (recorder.LastTakeLostSound()) {
        return 1;
    }
    if (endedByItself) {
        std::fprintf(stderr, "sonimer: the take ended early: the sound input stopped\n");
        return 1;
    }
    return 0;
}
