// What the data syncs of a take cost per recorded minute on the disk of the build folder: a
// take of 44.1 kHz mono 16-bit sound written as the capture writes it (a buffer of 23 ms at a
// time, in real time, the idle flush between buffers), once with its syncs and once with
// them left out. Prints, per recorded minute, the wall and CPU time of the syncs themselves,
// of all the file's writing, how many syncs there were and the longest one (what a sync adds
// to the time sound waits for the disk). SONIMER_BENCH_SECONDS sets the length of the take
// (default 60); the figures are scaled to a minute.

#include "bench/BenchMain.h"

#include "platform/DiskCalls.h"
#include "wave/CWaveFile.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr DWORD kBufferBytes = 2048; // 1024 frames, about 23 ms
constexpr double kBytesPerSecond = 88200;

bool g_bSyncing = true;

// Wall and CPU time of the calls timed so far, on the calling thread.
struct Spent {
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double longestWall = 0;
    int calls = 0;
};
Spent g_syncs;

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Runs call and adds its time to spent.
template <class Call> auto Timed(Spent& spent, Call call) {
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuSeconds();
    const auto result = call();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    spent.wallSeconds += wall;
    spent.cpuSeconds += ThreadCpuSeconds() - cpuStart;
    spent.longestWall = std::max(spent.longestWall, wall);
    ++spent.calls;
    return result;
}

double Seconds() {
    const char* value = std::getenv("SONIMER_BENCH_SECONDS");
    return value ? std::max(1.0, std::atof(value)) : 60.0;
}

void BM_TakeSyncsPerRecordedMinute(benchmark::State& state) {
    g_bSyncing = state.range(0) != 0;
    const double seconds = Seconds();
    const double perMinute = 60.0 / seconds;
    QTemporaryDir dir(QCoreApplication::applicationDirPath() + "/take-sync-XXXXXX");
    std::vector<char> samples(kBufferBytes, '\x21');
    const CBuffer buffer(samples.data(), kBufferBytes);
    const CWaveFormat format;
    for (auto _ : state) {
        g_syncs = {};
        Spent writing;
        CWaveFile file(dir.filePath("take.wav"), format.GetFormat());
        if (!file.IsOK()) {
            state.SkipWithError("the take file could not be made");
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        const auto buffers = long(seconds * kBytesPerSecond / kBufferBytes);
        for (long i = 0; i < buffers; ++i) {
            const auto due = start + std::chrono::duration<double>(double(i + 1) * kBufferBytes /
                                                                   kBytesPerSecond);
            while (std::chrono::steady_clock::now() < due) {
                Timed(writing, [&] { return file.FlushWhenDue(); });
                std::this_thread::sleep_until(due);
            }
            if (!Timed(writing, [&] { return file.Write(buffer); })) {
                state.SkipWithError("the take could not be written");
                return;
            }
        }
        if (!Timed(writing, [&] { return file.Close(); })) {
            state.SkipWithError("the take could not be completed");
            return;
        }
        state.counters["syncs"] = g_syncs.calls * perMinute;
        state.counters["sync_wall_ms"] = g_syncs.wallSeconds * 1e3 * perMinute;
        state.counters["sync_cpu_ms"] = g_syncs.cpuSeconds * 1e3 * perMinute;
        state.counters["longest_sync_ms"] = g_syncs.longestWall * 1e3;
        state.counters["write_wall_ms"] = writing.wallSeconds * 1e3 * perMinute;
        state.counters["write_cpu_ms"] = writing.cpuSeconds * 1e3 * perMinute;
    }
}

} // namespace

// The chunk file's syncs, timed, and left out when the benchmark runs without them.
int SyncFileToDisk(int fd) {
    return Timed(g_syncs, [fd] { return g_bSyncing ? ::fdatasync(fd) : 0; });
}

int SyncFolderToDisk(int folder) {
    return Timed(g_syncs, [folder] { return g_bSyncing ? ::fsync(folder) : 0; });
}

// Argument 1: with the syncs; 0: without them.
BENCHMARK(BM_TakeSyncsPerRecordedMinute)
    ->ArgName("synced")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}
