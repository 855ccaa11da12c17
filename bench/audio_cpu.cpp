// CPU time (user + system) per recorded minute of the headless take, against parecord
// recording the same default source for the same time, side by side in the same run.
// Needs a sound server in PULSE_SERVER (tools/pulse-server.sh starts a private one).
// SONIMER_BENCH_SECONDS sets the length of each recording (default 60).

#include "audio_bench_support.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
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

void BM_CpuPerRecordedMinute(benchmark::State& state) {
    if (!HaveSoundServer(state)) {
        return;
    }
    const double seconds = Seconds();
    QTemporaryDir dir;
    for (auto _ : state) {
        const QByteArray take = (dir.path() + "/take").toLocal8Bit();
        const pid_t ours = Spawn({SonimerPath().toLocal8Bit(), "--record", take, "--seconds",
                                  QByteArray::number(seconds)});
        const pid_t peer = Spawn({"parecord", "--raw", "--format=s16le", "--rate=44100",
                                  "--channels=1", (dir.path() + "/peer.raw").toLocal8Bit()});
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        kill(peer, SIGINT);
        const double ourCpu = CpuSeconds(ours);
        const double peerCpu = CpuSeconds(peer);
        const double minutes = seconds / 60.0;
        state.counters["sonimer_cpu_s_per_min"] = ourCpu / minutes;
        state.counters["parecord_cpu_s_per_min"] = peerCpu / minutes;
        state.counters["ratio_to_parecord"] = peerCpu > 0 ? ourCpu / peerCpu : 0;
        state.counters["sonimer_pct_of_core"] = 100.0 * ourCpu / seconds;
        state.counters["parecord_pct_of_core"] = 100.0 * peerCpu / seconds;
    }
}

} // namespace

BENCHMARK(BM_CpuPerRecordedMinute)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
