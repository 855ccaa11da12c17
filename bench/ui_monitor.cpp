// The waveform monitor: a full replay of a stored sweep (what every repaint of the panel
// costs), and the drawing of one captured buffer of 1000 samples (what the capture thread
// spends per buffer, about 44 times a second). Two signals: a 440 Hz tone at -6 dBFS, and
// full-scale noise, the worst case for the length of the trace's segments. The baseline is
// filling the panel alone, which every replay does first. The live level's peak search per
// buffer is measured beside the drawing. The last figure is the panel's paints per second
// while a capture thread draws a buffer every 1000 frames at 44100 frames per second.
// BM_WindowWhileATakeRuns: the whole program while a take runs in the shown window (its
// monitor and level drawn from the take, the take line's clock running), against parecord at
// the same fragment size recording the same source for the same time, counted from three
// seconds in: CPU per recorded minute and context switches (wakeups) per second of each, and
// the ratio. Per source of tools/pulse-server.sh, which must be in PULSE_SERVER;
// SONIMER_BENCH_SECONDS sets the length (default 60).

#include "audio/CSoundRecorder.h"
#include "bench/BenchDialog.h"
#include "bench/BenchMain.h"
#include "bench/ProcessCounters.h"
#include "tests/support/PaintCounter.h"
#include "ui/CLevelMeter.h"
#include "ui/CRecordDlg.h"
#include "ui/CTakeLine.h"
#include "ui/CWaveMonitor.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <random>
#include <sys/wait.h>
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

void BM_WindowWhileATakeRuns(benchmark::State& state) {
    if (std::getenv("PULSE_SERVER") == nullptr) {
        state.SkipWithError("PULSE_SERVER is not set: start tools/pulse-server.sh first");
        return;
    }
    const char* source = kSources[state.range(0)];
    state.SetLabel(source);
    setenv("PULSE_SOURCE", source, 1);
    const double seconds = BenchSeconds();
    constexpr double kStartUp = 3.0;
    QTemporaryDir dir;
    CRecordDlg dialog(BenchSettings(), BenchMessages());
    dialog.show();
    RunEventsFor(200);
    for (auto _ : state) {
        CSoundRecorder recorder;
        recorder.SetMonitor(&dialog);
        if (!recorder.StartRecording(dir.filePath("take"))) {
            state.SkipWithError(recorder.StartFailureText().toStdString().c_str());
            break;
        }
        QElapsedTimer since;
        since.start();
        dialog.TakeLine().ShowRunningTake("take.wav", dir.path(), since);
        const pid_t peer = SpawnParecord(source, dir.filePath("peer.raw"));
        RunEventsFor(int(kStartUp * 1000));
        const pid_t self = getpid();
        const PairCounts counts(self, peer);
        const double counted = seconds - kStartUp;
        RunEventsFor(int(counted * 1000));
        const auto [ourCpu, peerCpu, ourSwitches, peerSwitches] = counts.SinceStart();
        kill(peer, SIGINT);
        waitpid(peer, nullptr, 0);
        recorder.StopRecording();
        dialog.TakeLine().ShowTakeFile("take.wav", dir.path());
        const double minutes = counted / 60.0;
        state.counters["window_cpu_ms_per_min"] = 1000 * ourCpu / minutes;
        state.counters["parecord_cpu_ms_per_min"] = 1000 * peerCpu / minutes;
        state.counters["ratio_to_parecord"] = peerCpu > 0 ? ourCpu / peerCpu : 0;
        state.counters["window_wakeups_per_s"] = ourSwitches / counted;
        state.counters["parecord_wakeups_per_s"] = peerSwitches / counted;
        state.counters["wakeup_ratio"] = peerSwitches > 0 ? ourSwitches / peerSwitches : 0;
    }
    unsetenv("PULSE_SOURCE");
}
BENCHMARK(BM_WindowWhileATakeRuns)
    ->DenseRange(0, int(std::size(kSources)) - 1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarksInApplication(argc, argv);
}
