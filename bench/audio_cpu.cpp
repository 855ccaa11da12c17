// CPU time (user + system) per recorded minute of the headless take, against parecord
// (--latency-msec=23) recording the same source for the same time, side by side in the same
// run; and how far the take's file lags behind the live moment meanwhile: the time since the
// file appeared less the sound it holds, polled every 50 ms. Per source of tools/pulse-server.sh:
// a low-latency one, an idle null sink's monitor, blocks rendered ahead and live sound in
// bursts. Needs that server in PULSE_SERVER. SONIMER_BENCH_SECONDS sets the length of each
// recording (default 60).

#include "audio_bench_support.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

double Seconds() {
    const char* value = std::getenv("SONIMER_BENCH_SECONDS");
    return value ? std::atof(value) : 60.0;
}

QString SonimerPath() {
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath() +
           QStringLiteral("/../sonimer");
}

pid_t Spawn(const std::vector<QByteArray>& arguments) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const QByteArray& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.constData()));
        }
        argv.push_back(nullptr);
        freopen("/dev/null", "w", stdout);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

double CpuSeconds(pid_t pid) {
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec / 1e6;
}

const char* const kSources[] = {"sine.monitor", "null.monitor", "blocks", "bursty"};

struct DiskLag {
    double mean = 0;
    double worst = 0;
};

// Polls the take's file until seconds have passed since start.
DiskLag PollDiskLag(const QString& file, double seconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(seconds));
    Clock::time_point appeared{};
    DiskLag lag;
    int polls = 0;
    while (Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const qint64 size = QFileInfo(file).size();
        if (size <= 0) {
            continue;
        }
        const Clock::time_point now = Clock::now();
        if (appeared == Clock::time_point{}) {
            appeared = now;
        }
        const double behind = std::chrono::duration<double>(now - appeared).count() -
                              double(std::max<qint64>(size - 46, 0)) / 88200;
        lag.mean += behind;
        lag.worst = std::max(lag.worst, behind);
        ++polls;
    }
    lag.mean = polls > 0 ? lag.mean / polls : 0;
    return lag;
}

void BM_CpuPerRecordedMinute(benchmark::State& state) {
    if (!HaveSoundServer(state)) {
        return;
    }
    const char* source = kSources[state.range(0)];
    state.SetLabel(source);
    setenv("PULSE_SOURCE", source, 1);
    const double seconds = Seconds();
    QTemporaryDir dir;
    for (auto _ : state) {
        const QByteArray take = (dir.path() + "/take").toLocal8Bit();
        const pid_t ours = Spawn({SonimerPath().toLocal8Bit(), "--record", take, "--seconds",
                                  QByteArray::number(seconds)});
        const pid_t peer =
            Spawn({"parecord", "--raw", "--format=s16le", "--rate=44100", "--channels=1",
                   "--latency-msec=23", QByteArray("--device=") + source,
                   (dir.path() + "/peer.raw").toLocal8Bit()});
        const DiskLag lag = PollDiskLag(dir.path() + "/take.wav", seconds);
        kill(peer, SIGINT);
        const double ourCpu = CpuSeconds(ours);
        const double peerCpu = CpuSeconds(peer);
        const double minutes = seconds / 60.0;
        state.counters["sonimer_cpu_s_per_min"] = ourCpu / minutes;
        state.counters["parecord_cpu_s_per_min"] = peerCpu / minutes;
        state.counters["ratio_to_parecord"] = peerCpu > 0 ? ourCpu / peerCpu : 0;
        state.counters["sonimer_pct_of_core"] = 100.0 * ourCpu / seconds;
        state.counters["parecord_pct_of_core"] = 100.0 * peerCpu / seconds;
        state.counters["disk_lag_mean_s"] = lag.mean;
        state.counters["disk_lag_worst_s"] = lag.worst;
    }
    unsetenv("PULSE_SOURCE");
}

} // namespace

BENCHMARK(BM_CpuPerRecordedMinute)
    ->DenseRange(0, int(std::size(kSources)) - 1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
