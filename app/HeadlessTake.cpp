#include "app/HeadlessTake.h"

#include "app/CCommandLine.h"
#include "app/CStopSignals.h"
#include "audio/CSoundRecorder.h"
#include "check/DecibelText.h"
#include "platform/UserMessage.h"
#include "wave/CWaveFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

constexpr QLatin1String kWaveSuffix(".wav");

// The take's file without its ".wav", which the recorder adds: NAME itself, or NAME less
// its ".wav" when it already ends in one.
QString TakeStem(const QString& name) {
    return name.endsWith(kWaveSuffix) ? name.chopped(kWaveSuffix.size()) : name;
}

struct TakeLevels {
    double seconds = 0;
    double peakDb = 0;
    double rmsDb = 0;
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
    levels->peakDb = 20 * std::log10(peak / 32768.0);
    levels->rmsDb =
        20 * std::log10(samples ? std::sqrt(sumOfSquares / double(samples)) / 32768.0 : 0.0);
    return {};
}

// Prefixes the take's file name to a text that does not name the file by it.
void ShowTakeMessage(const QString& fileName, const QString& text) {
    if (text.contains(fileName)) {
        ShowUserMessage(text);
    } else {
        ShowUserMessage(QStringLiteral("%1: %2").arg(fileName, text));
    }
}

// Runs the take until its time is up, the program is told to stop or the take ends by
// itself; true when it ended by itself.
bool RunTake(QCoreApplication& app, CSoundRecorder& recorder, double seconds) {
    bool endedByItself = false;
    QTimer::singleShot(std::chrono::milliseconds(qint64(seconds * 1000)), Qt::PreciseTimer, &app,
                       &QCoreApplication::quit);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        endedByItself = !recorder.IsRecording();
        if (endedByItself) {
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
bool ReportFailures(const QString& fileName, const TakeOutcome& outcome, bool endedByItself) {
    if (!outcome.written) {
        ShowTakeMessage(fileName, outcome.WriteFailureText());
    }
    if (const QString loss = outcome.LossText(); !loss.isEmpty()) {
        ShowUserMessage(loss);
    }
    if (endedByItself && outcome.Messages().isEmpty()) {
        ShowTakeMessage(fileName, QStringLiteral("the take ended early: the sound input stopped"));
    }
    return outcome.written && !endedByItself && !outcome.LostSound();
}

// Prints the take's one-line summary and what went wrong with it; true when nothing did.
bool ReportTake(const QString& fileName, const TakeOutcome& outcome, bool endedByItself) {
    TakeLevels levels;
    const QString unreadable = MeasureTake(fileName, &levels);
    if (!unreadable.isEmpty()) {
        ShowTakeMessage(fileName, QStringLiteral("cannot read the take back: %1").arg(unreadable));
        return false;
    }
    std::printf("%s: %.2f s recorded, peak %s dBFS, RMS %s dBFS, %.3f s lost\n",
                QFile::encodeName(fileName).constData(), levels.seconds,
                DecibelText(levels.peakDb).toLatin1().constData(),
                DecibelText(levels.rmsDb).toLatin1().constData(), outcome.lostSeconds);
    return ReportFailures(fileName, outcome, endedByItself);
}

} // namespace

int RunHeadlessTake(int argc, char** argv, const CCommandLine& commandLine) {
    const QString stem = TakeStem(commandLine.TakeName());
    const QString fileName = stem + kWaveSuffix;
    QCoreApplication app(argc, argv);
    const CStopSignals stopSignals([&app] { app.quit(); });
    CSoundRecorder recorder;
    if (!recorder.StartRecording(stem)) {
        ShowTakeMessage(fileName, recorder.StartFailureText());
        return 1;
    }
    const bool endedByItself = RunTake(app, recorder, commandLine.TakeSeconds());
    const TakeOutcome outcome = recorder.StopRecording();
    return ReportTake(fileName, outcome, endedByItself) ? 0 : 1;
}
