// CPU time (user + system) per recorded minute of the headless take, against parecord
// (--latency-msec=23) recording the same source for the same time, side by side in the same
// run, in steady state: counted from three seconds in (after both have started up) to the
// end; the context switches per second of each, all their threads together, over the same
// time; and how far the take's file lags behind the live moment meanwhile: the time since its
// first sound reached the disk less the sound it holds, polled every 50 ms, against the poll
// at which it was least. Per source of tools/pulse-server.sh: a low-latency one, a monitor of
// a sink with a steady stream and nothing keeping it short, an idle null sink's monitor,
// blocks rendered ahead and live sound in bursts. Needs that server in PULSE_SERVER.
// SONIMER_BENCH_SECONDS sets the length of each recording (default 60).

#include "audio_bench_support.h"
#include "bench/ProcessCounters.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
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
#include <utility>
#include <vector>

namespace {

QString SonimerPath() {
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath() +
           QStringLiteral("/../sonimer");
}

// How far a take's file lags behind the live moment, polled while the take runs.
class DiskLag {
public:
    explicit DiskLag(QString file) : m_file(std::move(file)) {}

    // Polls the file every 50 ms for seconds.
    void Poll(double seconds) {
        const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                         std::chrono::duration<double>(seconds));
        while (Clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const qint64 size = QFileInfo(m_file).size();
            if (size <= 46) {
                continue; // no sound yet: the input may open well after the key
            }
            const Clock::time_point now = Clock::now();
            if (m_firstSound == Clock::time_point{}) {
                m_firstSound = now;
            }
            m_behind.push_back(std::chrono::duration<double>(now - m_firstSound).count() -
                               double(size - 46) / 88200);
        }
    }
    // Behind the moment when the file was most up to date: a take whose sound reaches the disk
    // as it arrives lags by nothing.
    double Mean() const {
        double total = 0;
        for (const double behind : m_behind) {
            total += behind - Best();
        }
        return m_behind.empty() ? 0 : total / double(m_behind.size());
    }
    double Worst() const {
        return m_behind.empty() ? 0 : *std::max_element(m_behind.begin(), m_behind.end()) - Best();
    }

private:
    using Clock = std::chrono::steady_clock;
    QString m_file;
    double Best() const { return *std::min_element(m_behind.begin(), m_behind.end()); }

    Clock::time_point m_firstSound{};
    std::vector<double> m_behind; // the time since the first sound less the sound held, per poll
};

void BM_CpuPerRecordedMinute(benchmark::State& state) {
    if (!HaveSoundServer(state)) {
        return;
    }
    const char* source = kSources[state.range(0)];
    state.SetLabel(source);
    setenv("PULSE_SOURCE", source, 1);
    const double seconds = BenchSeconds();
    QTemporaryDir dir;
    for (auto _ : state) {
        const QByteArray take = (dir.path() + "/take").toLocal8Bit();
        const pid_t ours = Spawn({SonimerPath().toLocal8Bit(), "--record", take, "--seconds",
                                  QByteArray::number(seconds)});
        const pid_t peer = SpawnParecord(source, dir.path() + "/peer.raw");
        constexpr double kStartUp = 3.0;
        DiskLag lag(dir.path() + "/take.wav");
        lag.Poll(kStartUp);
        const PairCounts counts(ours, peer);
        lag.Poll(seconds - kStartUp - 0.2);
        const auto [ourCpu, peerCpu, ourSwitches, peerSwitches] = counts.SinceStart();
        kill(peer, SIGINT);
        waitpid(ours, nullptr, 0);
        waitpid(peer, nullptr, 0);
        const double minutes = (seconds - kStartUp - 0.2) / 60.0;
        state.counters["sonimer_cpu_s_per_min"] = ourCpu / minutes;
        state.counters["parecord_cpu_s_per_min"] = peerCpu / minutes;
        state.counters["ratio_to_parecord"] = peerCpu > 0 ? ourCpu / peerCpu : 0;
        state.counters["sonimer_pct_of_core"] = 100.0 * ourCpu / (minutes * 60);
        state.counters["parecord_pct_of_core"] = 100.0 * peerCpu / (minutes * 60);
        state.counters["sonimer_switches_per_s"] = ourSwitches / (minutes * 60);
        state.counters["parecord_switches_per_s"] = peerSwitches / (minutes * 60);
        state.counters["disk_lag_mean_s"] = lag.Mean();
        state.counters["disk_lag_worst_s"] = lag.Worst();
    }
    unsetenv("PULSE_SOURCE");
}

} // namespace

BENCHMARK(BM_CpuPerRecordedMinute)
    ->DenseRange(0, int(std::size(kSources)) - 1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
