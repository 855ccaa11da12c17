#include "app/HeadlessTake.h"

#include "app/CCommandLine.h"
#include "audio/CSoundRecorder.h"
#include "wave/CWaveFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <memory>

namespace {

constexpr QLatin1String kWaveSuffix(".wav");

volatile std::sig_atomic_t g_bStopRequested = 0;

void RequestStop(int) {
    g_bStopRequested = 1;
}

// The take's file: NAME.wav, or NAME itself when it already ends in ".wav".
QString TakeFileName(const QString& name) {
    return name.endsWith(kWaveSuffix) ? name : name + kWaveSuffix;
}

struct TakeLevels {
    double seconds = 0;
    double peak = 0; // of full scale
    double rms = 0;
};

// Reads the finished take back: its length and its peak and RMS level. On failure returns
// why, otherwise an empty text.
QString MeasureTake(const QString& fileName, TakeLevels* levels) {
    QFile probe(fileName);
    if (!probe.open(QIODevice::ReadOnly)) {
        return probe.errorString();
    }
    CWaveFile file(fileName, nullptr);
    if (!file.IsOK()) {
        return file.ReadFailureText();
    }
    if (file.GetFormat()->wBitsPerSample != 16) {
        return QStringLiteral("it is not a 16-bit WAV file");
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
    return {};
}

QString Decibels(double level) {
    if (level <= 0) {
        return QStringLiteral("-inf");
    }
    return QString::number(20 * std::log10(level), 'f', 1);
}

// Messages for the user name the take's file.
QByteArray g_takeFileName;

void PrintMessage(const QString& text) {
    std::fprintf(stderr, "sonimer: %s\n", text.toLocal8Bit().constData());
}

// Prefixes the take's path to a text that does not name the take's file by it.
void ShowTakeMessage(const QString& text) {
    if (text.contains(QFile::decodeName(g_takeFileName))) {
        PrintMessage(text);
    } else {
        PrintMessage(QStringLiteral("%1: %2").arg(QFile::decodeName(g_takeFileName), text));
    }
}

void InstallStopSignals() {
    struct sigaction action = {};
    action.sa_handler = &RequestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // The terminal that started the take closing ends it the same way.
    sigaction(SIGHUP, &action, nullptr);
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

// Prints what went wrong with the take: its write failure (which does not name the file) and
// its loss (which names the file already); an early end without a reason from the input
// gets one. True when nothing went wrong.
bool ReportFailures(const TakeOutcome& outcome, bool endedByItself) {
    if (!outcome.written) {
        ShowTakeMessage(outcome.WriteFailureText());
    }
    if (const QString loss = outcome.LossText(); !loss.isEmpty()) {
        PrintMessage(loss);
    }
    if (endedByItself && outcome.Messages().isEmpty()) {
        ShowTakeMessage(QStringLiteral("the take ended early: the sound input stopped"));
    }
    return outcome.written && !endedByItself && !outcome.LostSound();
}

// Prints the take's one-line summary and what went wrong with it; true when nothing did.
bool ReportTake(const QString& fileName, const TakeOutcome& outcome, bool endedByItself) {
    TakeLevels levels;
    const QString unreadable = MeasureTake(fileName, &levels);
    if (!unreadable.isEmpty()) {
        ShowTakeMessage(QStringLiteral("cannot read the take back: %1").arg(unreadable));
        return false;
    }
    std::printf("%s: %.2f s recorded, peak %s dBFS, RMS %s dBFS, %.3f s lost\n",
                g_takeFileName.constData(), levels.seconds,
                Decibels(levels.peak).toLatin1().constData(),
                Decibels(levels.rms).toLatin1().constData(), outcome.lostSeconds);
    return ReportFailures(outcome, endedByItself);
}

} // namespace

int RunHeadlessTake(int argc, char** argv, const CCommandLine& commandLine) {
    const QString fileName = TakeFileName(commandLine.TakeName());
    QCoreApplication app(argc, argv);
    InstallStopSignals();
    g_takeFileName = QFile::encodeName(fileName);
    CSoundRecorder recorder;
    // The recorder adds the extension.
    if (!recorder.StartRecording(fileName.chopped(kWaveSuffix.size()))) {
        ShowTakeMessage(recorder.StartFailureText());
        return 1;
    }
    const bool endedByItself = RunTake(app, recorder, commandLine.TakeSeconds());
    const TakeOutcome outcome = recorder.StopRecording();
    return ReportTake(fileName, outcome, endedByItself) ? 0 : 1;
}
