// The time from choosing a row to its take's waveform on the monitor, for a 60 s take (mono,
// 16-bit, 44100 samples per second, as the recorder writes it): the click's handling, the
// worker that reads and judges the file and makes its overview, the hand-over to the
// user-interface thread and the monitor's paint of it. Two rows with takes are chosen in
// turn, so each choice reads a file anew. The figure is printed, not checked (goal: under
// 100 ms). A warm run: the takes are in the page cache, as a take just recorded or played is.

#include "bench/BenchDialog.h"
#include "bench/BenchMain.h"
#include "recording/CPromptListCtrl.h"
#include "recording/CTakeVerdicts.h"
#include "recording/RecordingControl.h"
#include "tests/support/OpenAndWait.h"
#include "tests/support/PaintCounter.h"
#include "tests/support/SyntheticTakes.h"
#include "ui/CRecordDlg.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

void BM_ChosenRowToWaveform(benchmark::State& state) {
    QTemporaryDir folder;
    const QString workbook = folder.filePath("sixty.csv");
    QFile csv(workbook);
    if (!csv.open(QIODevice::WriteOnly) || csv.write("one,first\ntwo,second\n") <= 0) {
        state.SkipWithError("cannot write the workbook");
        return;
    }
    csv.close();
    QDir().mkpath(folder.filePath("sixty"));
    const synthetic::Samples take = synthetic::Join(
        {synthetic::Noise(20, -60), synthetic::Sine(20, 3), synthetic::Noise(20, -50, 5)});
    for (const char* name : {"first", "second"}) {
        if (!synthetic::WriteTake(folder.filePath(QStringLiteral("sixty/%1.wav").arg(name)),
                                  take)) {
            state.SkipWithError("cannot write the takes");
            return;
        }
    }
    const std::unique_ptr<CRecordDlg> dialog = ShownDialog();
    if (!OpenAndWait(*dialog, workbook)) {
        state.SkipWithError("cannot open the workbook");
        return;
    }
    CPromptListCtrl& list = *dialog->m_session.m_sheets.back().list;
    auto& monitor = static_cast<CWaveMonitor&>(*dialog->GetDlgItem(CRecordDlg::IDC_MONITOR));
    PaintCounter paints(monitor);
    // The paints counted when the overview came (after the window's own handler, which asks
    // for the paint that shows it).
    int paintsThen = -1;
    QObject::connect(&dialog->m_session.m_verdicts, &CTakeVerdicts::OverviewReady, &monitor,
                     [&] { paintsThen = paints.paints; });
    int row = 0;
    for (auto _ : state) {
        QElapsedTimer waited;
        waited.start();
        paintsThen = -1;
        ClickRow(dialog->m_session, list, row);
        while ((paintsThen < 0 || paints.paints == paintsThen || !monitor.Overview().Shown()) &&
               waited.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        state.SetIterationTime(double(waited.nsecsElapsed()) / 1e9);
        row = 1 - row;
    }
}
BENCHMARK(BM_ChosenRowToWaveform)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarksInApplication(argc, argv);
}
