// The waveform monitor: a full replay of a stored sweep (what every repaint of the panel
// costs), and the drawing of one captured buffer of 1000 samples (what the capture thread
// spends per buffer, about 44 times a second). Two signals: a 440 Hz tone at -6 dBFS, and
// full-scale noise, the worst case for the length of the trace's segments. The baseline is
// filling the panel alone, which every replay does first. The live level's peak search per
// buffer is measured beside the drawing. The last figure is the panel's paints per second
// while a capture thread draws a buffer every 1000 frames at 44100 frames per second.

#include "bench/BenchDialog.h"
#include "bench/BenchMain.h"
#include "tests/support/PaintCounter.h"
#include "ui/CLevelMeter.h"
#include "ui/CRecordDlg.h"
#include "ui/CWaveMonitor.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace {

enum Signal { kTone, kNoise };

std::vector<short> MakeSignal(Signal signal, size_t count) {
    std::vector<short> samples(count);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-32768, 32767);
    for (size_t i = 0; i < count; ++i) {
        samples[i] = signal == kTone
                         ? static_cast<short>(16384 * std::sin(2 * M_PI * 440 * i / 44100.0))
                         : static_cast<short>(noise(random));
    }
    return samples;
}

// Fills the store with a whole sweep but its last sample, as just before a wrap.
void StoreFullSweep(CRecordDlg& dialog, Signal signal) {
    const std::vector<short> samples = MakeSignal(signal, kMonitorCapacity - 1);
    dialog.RestartMonitor();
    dialog.DrawSamples(samples.data(), samples.size());
}

void BM_ReplayFullSweep(benchmark::State& state) {
    CRecordDlg dialog(BenchSettings(), BenchMessages());
    StoreFullSweep(dialog, static_cast<Signal>(state.range(0)));
    for (auto _ : state) {
        dialog.RedrawMonitor();
    }
    state.counters["samples"] = dialog.m_wndMonitor.Trace().Position();
}
BENCHMARK(BM_ReplayFullSweep)
    ->Arg(kTone)
    ->Arg(kNoise)
    ->ArgNames({"noise"})
    ->Unit(benchmark::kMillisecond);

void BM_PanelAlone(benchmark::State& state) {
    CRecordDlg dialog(BenchSettings(), BenchMessages());
    dialog.RestartMonitor();
    for (auto _ : state) {
        dialog.RedrawMonitor();
    }
}
BENCHMARK(BM_PanelAlone)->Unit(benchmark::kMillisecond);

void BM_DrawSamples1000(benchmark::State& state) {
    CRecordDlg dialog(BenchSettings(), BenchMessages());
    dialog.RestartMonitor();
    const std::vector<short> samples = MakeSignal(static_cast<Signal>(state.range(0)), 1000);
    for (auto _ : state) {
        dialog.DrawSamples(samples.data(), samples.size());
    }
}
BENCHMARK(BM_DrawSamples1000)
    ->Arg(kTone)
    ->Arg(kNoise)
    ->ArgNames({"noise"})
    ->Unit(benchmark::kMicrosecond);

// The live level's share of that: its peak search over the same buffer.
void BM_LevelMeterFeed1000(benchmark::State& state) {
    CLevelMeter meter;
    const std::vector<short> samples = MakeSignal(kNoise, 1000);
    for (auto _ : state) {
        meter.Feed(samples.data(), unsigned(samples.size()));
    }
}
BENCHMARK(BM_LevelMeterFeed1000)->Unit(benchmark::kMicrosecond);

// Runs the event loop for ms milliseconds.
void RunEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A capture's pace: one buffer of 1000 frames every 1000/44100 s, drawn from its own thread
// for two seconds while the event loop runs.
void BM_PaintsWhileCapturing(benchmark::State& state) {
    constexpr auto kBufferPeriod = std::chrono::microseconds(1000000 * 1000 / 44100);
    constexpr int kSeconds = 2;
    CRecordDlg dialog(BenchSettings(), BenchMessages());
    dialog.show();
    RunEventsFor(200);
    dialog.RestartMonitor();
    const std::vector<short> samples = MakeSignal(kTone, 1000);
    PaintCounter counter(*dialog.findChild<CWaveMonitor*>());
    for (auto _ : state) {
        counter.paints = 0;
        std::atomic<bool> capturing{true};
        std::thread capture([&] {
            auto next = std::chrono::steady_clock::now();
            while (capturing) {
                dialog.DrawSamples(samples.data(), unsigned(samples.size()));
                std::this_thread::sleep_until(next += kBufferPeriod);
            }
        });
        QElapsedTimer elapsed;
        elapsed.start();
        RunEventsFor(kSeconds * 1000);
        capturing = false;
        capture.join();
        state.counters["paints_per_s"] = counter.paints * 1000.0 / double(elapsed.elapsed());
    }
}
BENCHMARK(BM_PaintsWhileCapturing)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarksInApplication(argc, argv);
}
