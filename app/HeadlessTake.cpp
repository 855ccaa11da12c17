#include "app/HeadlessTake.h"

#include "app/CCommandLine.h"
#include "app/CHeadlessRecorder.h"
#include "app/CStopSignals.h"
#include "app/InputList.h"
#include "check/CTakeAnalyzer.h"
#include "check/DecibelText.h"
#include "check/SpeakerFolder.h"
#include "platform/CSoundServer.h"
#include "platform/CStandardErrorMessages.h"
#include "wave/CWaveFile.h"
#include "wave/TakeName.h"
#include "workbook/TakeFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>

namespace {

// Reads the finished take back and measures it: its length and its peak and RMS level. On
// failure returns why, otherwise an empty text.
QString MeasureTake(const QString& fileName, TakeVerdict* verdict) {
    // Opened first for the system's reason when it cannot be opened at all, a folder in its
    // place among them, which the WAV reader would take for a file that is not WAV.
    QFile probe(fileName);
    if (!probe.open(QIODevice::ReadOnly)) {
        return probe.errorString();
    }
    CWaveFile file(fileName, nullptr);
    if (!file.IsOK()) {
        return file.ReadFailureText();
    }
    const WAVEFORMATEX& format = *file.GetFormat();
    if (format.wBitsPerSample != 16) {
        return QStringLiteral("it is not a 16-bit WAV file");
    }
    CTakeAnalyzer analyzer(format.nSamplesPerSec, format.nChannels, 16);
    while (std::unique_ptr<CBuffer> buffer{file.ReadBuffer()}) {
        analyzer.Add(std::span<const std::int16_t>(
            reinterpret_cast<const std::int16_t*>(buffer->m_pData), buffer->m_dwLength / 2));
    }
    *verdict = analyzer.Verdict();
    return {};
}

// Prefixes the take's file name to a text that does not name the file by it.
void ShowTakeMessage(const QString& fileName, const QString& text) {
    if (text.contains(fileName)) {
        CStandardErrorMessages().Show(text);
    } else {
        CStandardErrorMessages().Show(QStringLiteral("%1: %2").arg(fileName, text));
    }
}

// Runs the take until its time is up, the program is told to stop or the take ends by
// itself (the recorder then ends the loop); true when it ended by itself.
bool RunTake(QCoreApplication& app, CHeadlessRecorder& recorder, double seconds) {
    QTimer::singleShot(std::chrono::milliseconds(qint64(seconds * 1000)), Qt::PreciseTimer, &app,
                       &QCoreApplication::quit);
    app.exec();
    return recorder.EndedByItself();
}

// Prints what went wrong with the take: its write failure (which does not name the file),
// the size limit and its loss (which name the file already); an early end without a reason
// gets one. True when nothing went wrong.
bool ReportFailures(const QString& fileName, const TakeOutcome& outcome, bool endedByItself) {
    if (!outcome.written) {
        ShowTakeMessage(fileName, outcome.WriteFailureText());
    }
    for (const QString& text : {outcome.SizeLimitText(), outcome.LossText()}) {
        if (!text.isEmpty()) {
            CStandardErrorMessages().Show(text);
        }
    }
    // Nothing said about the take yet: written whole, nothing lost, short of the size limit.
    const bool clean = outcome.Messages().isEmpty();
    if (endedByItself && clean) {
        ShowTakeMessage(fileName, QStringLiteral("the take ended early: the sound input stopped"));
    }
    return clean && !endedByItself;
}

// Prints the take's one-line summary and what went wrong with it; true when nothing did.
bool ReportTake(const QString& fileName, const TakeOutcome& outcome, bool endedByItself) {
    TakeVerdict verdict;
    const QString unreadable = MeasureTake(fileName, &verdict);
    if (!unreadable.isEmpty()) {
        ShowTakeMessage(fileName, QStringLiteral("cannot read the take back: %1").arg(unreadable));
        return false;
    }
    std::printf("%s: %.2f s recorded, peak %s dBFS, RMS %s dBFS, %.3f s lost\n",
                QFile::encodeName(fileName).constData(), verdict.seconds,
                DecibelText(verdict.peakDb).toLatin1().constData(),
                DecibelText(verdict.rmsDb).toLatin1().constData(), outcome.lostSeconds);
    verdict.lateStartSeconds = outcome.lateStartSeconds;
    if (const QString late = verdict.LateStartText(); !late.isEmpty()) {
        ShowTakeMessage(fileName, late);
    }
    return ReportFailures(fileName, outcome, endedByItself);
}

// NAME itself, or NAME less its ".wav" when it already ends in one (the recorder adds it); with
// a speaker, that name in the speaker's folder inside NAME's folder.
QString TakeStem(const CCommandLine& commandLine) {
    const QString stem = TakeName::StemOf(commandLine.TakeName());
    if (commandLine.Speaker().isEmpty()) {
        return stem;
    }
    const TakeName given = TakeName::OfFile(stem);
    return TakeName(SpeakerFolderOf(given.Folder(), commandLine.Speaker()), given.Stem()).Path();
}

} // namespace

int RunHeadlessTake(int argc, char** argv, const CCommandLine& commandLine) {
    const QString stem = TakeStem(commandLine);
    const QString fileName = TakeName::FileOf(stem);
    std::string input; // the default
    if (!commandLine.Input().isEmpty()) {
        if (const int status = FindInputSource(commandLine.Input(), &input)) {
            return status;
        }
    }
    QCoreApplication app(argc, argv);
    const CStopSignals stopSignals([&app] { app.quit(); });
    CSoundServer sound;
    CHeadlessRecorder recorder(app, sound);
    recorder.SetInput(input);
    if (commandLine.UntilPause()) {
        recorder.ListenForPauses(commandLine.Pause());
    }
    if (!commandLine.Speaker().isEmpty()) {
        MakeFolderIfMissing(TakeName::OfFile(stem).Folder()); // one level, as a take folder is
    }
    if (!recorder.StartRecording(stem)) {
        ShowTakeMessage(fileName, recorder.StartFailureText());
        return 1;
    }
    const bool endedByItself = RunTake(app, recorder, commandLine.TakeSeconds());
    const TakeOutcome outcome = recorder.StopRecording();
    if (!outcome.fileFailure.isEmpty()) {
        ShowTakeMessage(fileName, outcome.fileFailure); // the take has no file to tell of
        return 1;
    }
    if (commandLine.UntilPause() && !recorder.EndedAtPause() && !endedByItself) {
        ShowTakeMessage(fileName, QStringLiteral("no pause after speech was heard"));
    }
    return ReportTake(fileName, outcome, endedByItself) ? 0 : 1;
}
