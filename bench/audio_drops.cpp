// Dropped buffers of a long take while every core is busy with other work.
// Needs a sound server in PULSE_SERVER (tools/pulse-server.sh starts a private one).
// SONIMER_BENCH_MINUTES sets the length of the take (default 10).

#include "audio_bench_support.h"

#include "audio/CSoundRecorder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// A value of 0.5 makes a take of 30 seconds; atof turns text that is not a number into 0.
double Minutes() {
    const char* value = std::getenv("SONIMER_BENCH_MINUTES");
    return value ? std::atof(value) : 10.0;
}

void BM_DropsWithEveryCoreBusy(benchmark::State& state) {
    if (!HaveSoundServer(state)) {
        return;
    }
    const double seconds = Minutes() * 60.0;
    QTemporaryDir dir;
    for (auto _ : state) {
        std::atomic<bool> busy{true};
        std::vector<std::thread> load;
        // The library may report 0 cores when it cannot tell; no load runs then, and load_threads
        // shows it.
        for (unsigned i = 0; i < std::thread::hardware_concurrency(); ++i) {
            load.emplace_back([&busy] {
                unsigned long spin = 0;
                while (busy.load(std::memory_order_relaxed)) {
                    benchmark::DoNotOptimize(++spin);
                }
            });
        }
        CSoundRecorder recorder;
        const auto start = std::chrono::steady_clock::now();
        recorder.StartRecording(dir.filePath("long"));
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const TakeOutcome outcome = recorder.StopRecording();
        // Taken after StopRecording has returned, so missing_s also holds the time spent opening
        // the input and completing the file, not only lost sound.
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Cleared only now, so the cores stay busy while the take is completed. The joins must
        // come before busy goes out of scope, since the threads read it by reference.
        busy = false;
        for (std::thread& thread : load) {
            thread.join();
        }
        // A file of 88246 bytes counts as 1 second: 46 bytes come off and 88200 make a second.
        const double recorded = (QFileInfo(dir.filePath("long.wav")).size() - 46) / 88200.0;
        state.counters["lost_s"] = outcome.lostSeconds;
        state.counters["recorded_s"] = recorded;
        state.counters["missing_s"] = elapsed - recorded;
        state.counters["load_threads"] = double(load.size());
    }
}

} // namespace

BENCHMARK(BM_DropsWithEveryCoreBusy)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    return RunBenchmarksWithQt(argc, argv);
}
