// The take line's clock: what one redraw of the line costs (a take's file, folder, workbook and
// input, wrapped to the line), and the user-interface thread's CPU time over ten seconds of a
// shown line while it is idle and while it shows a running take's time, which its one coarse
// timer redraws every tenth of a second. The idle figure is the baseline of the same run.

#include "bench/BenchDialog.h"
#include "bench/BenchMain.h"
#include "tests/support/PaintCounter.h"
#include "ui/CRecordDlg.h"
#include "ui/CTakeLine.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFont>
#include <QTimer>

#include <ctime>

namespace {

constexpr int kSeconds = 10;

double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000 + double(now.tv_nsec) / 1e6;
}

// A line as the window shows it: its size and font, a file in a deep folder, the input.
void Fill(CTakeLine& line) {
    QFont font("Arial");
    font.setPixelSize(17);
    line.setFont(font);
    line.resize(177, 150);
    line.ShowWorkbook("day1.xls");
    line.ShowInput("Input: Built-in Audio Analog Stereo");
    line.show();
}

void BM_TakeLineRedraw(benchmark::State& state) {
    CTakeLine line;
    Fill(line);
    QElapsedTimer since;
    since.start();
    for (auto _ : state) {
        line.ShowRunningTake("utt_0001.wav", "/home/speaker/recordings/sessions/day1", since);
    }
}
BENCHMARK(BM_TakeLineRedraw)->Unit(benchmark::kMicrosecond);

// The user-interface thread's CPU time over kSeconds with the line idle (range 0) or showing a
// running take's time (range 1), its paints counted.
void MeasureTenSeconds(benchmark::State& state, CTakeLine& line) {
    PaintCounter paints(line);
    const bool running = state.range(0) == 1;
    for (auto _ : state) {
        QElapsedTimer since;
        since.start();
        if (running) {
            line.ShowRunningTake("utt_0001.wav", "/home/speaker/recordings/day1", since);
        } else {
            line.ShowTakeFile("utt_0001.wav", "/home/speaker/recordings/day1");
        }
        paints.paints = 0;
        const double before = ThreadCpuMs();
        QEventLoop loop;
        QTimer::singleShot(kSeconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        state.counters["cpu_ms"] = ThreadCpuMs() - before;
        state.counters["cpu_percent"] = (ThreadCpuMs() - before) / (kSeconds * 10.0);
        state.counters["paints"] = paints.paints;
    }
}
// One run of kSeconds idle and one with the clock running.
void IdleAndRunning(benchmark::internal::Benchmark* runs) {
    runs->Arg(0)->Arg(1)->ArgNames({"running"})->Iterations(1)->Unit(benchmark::kSecond);
}

void BM_TakeLineTenSeconds(benchmark::State& state) {
    CTakeLine line;
    Fill(line);
    MeasureTenSeconds(state, line);
}
BENCHMARK(BM_TakeLineTenSeconds)->Apply(IdleAndRunning);

// The same for the take line of a shown main window, which repaints the window under it.
void BM_WindowTakeLineTenSeconds(benchmark::State& state) {
    CRecordDlg dialog(BenchSettings(), BenchMessages());
    dialog.show();
    QCoreApplication::processEvents();
    dialog.TakeLine().ShowWorkbook("day1.xls");
    MeasureTenSeconds(state, dialog.TakeLine());
}
BENCHMARK(BM_WindowTakeLineTenSeconds)->Apply(IdleAndRunning);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarksInApplication(argc, argv);
}
