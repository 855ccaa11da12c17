// CPU time (user + system) per played minute of the sound recorder's Play, against paplay
// playing the same file to the same sink, one after the other in the same run: once with
// paplay's own (long) latency and once with the latency of our three queued buffers.
// Needs a sound server in PULSE_SERVER (tools/pulse-server.sh starts a private one).
// SONIMER_BENCH_SECONDS sets the length of the played file (default 60).

#include "audio_bench_support.h"

#include "audio/CSoundRecorder.h"
#include "wave/CWaveFile.h"

#include <QDir>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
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

void WriteTone(const QString& path, double seconds) {
    CWaveFormat format;
    CWaveFile file(path, format.GetFormat());
    std::vector<std::int16_t> block(44100);
    for (size_t i = 0; i < block.size(); ++i) {
        block[i] = std::int16_t(8000 * std::sin(2 * M_PI * 440.0 * double(i) / 44100.0));
    }
    CBuffer buffer(block.data(), DWORD(block.size() * 2));
    for (int second = 0; second < int(seconds); ++second) {
        file.Write(buffer);
    }
}

class EndingRecorder : public CSoundRecorder {
public:
    void OnPlaybackEnd() override { m_bEnded = true; }
    std::atomic<bool> m_bEnded{false};
};

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double OurCpuSeconds() {
    EndingRecorder recorder;
    const double before = ProcessCpuSeconds();
    recorder.Play();
    while (!recorder.m_bEnded) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    recorder.StopPlaying();
    return ProcessCpuSeconds() - before;
}

double PaplayCpuSeconds(const QByteArray& file, const char* latency) {
    const pid_t pid = fork();
    if (pid == 0) {
        execlp("paplay", "paplay", latency, file.constData(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    return double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6 +
           double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6;
}

void BM_CpuPerPlayedMinute(benchmark::State& state) {
    if (!HaveSoundServer(state)) {
        return;
    }
    const double seconds = Seconds();
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path()); // Play takes sound1.wav from the current directory
    WriteTone(QStringLiteral("sound1.wav"), seconds);
    for (auto _ : state) {
        const double ours = OurCpuSeconds();
        const QByteArray file = dir.filePath("sound1.wav").toLocal8Bit();
        const double peer = PaplayCpuSeconds(file, "--latency-msec=2000");
        const double peerShort = PaplayCpuSeconds(file, "--latency-msec=68");
        const double minutes = seconds / 60.0;
        state.counters["sonimer_cpu_s_per_min"] = ours / minutes;
        state.counters["paplay_cpu_s_per_min"] = peer / minutes;
        state.counters["paplay_68ms_cpu_s_per_min"] = peerShort / minutes;
        state.counters["ratio_to_paplay"] = peer > 0 ? ours / peer : 0;
        state.counters["ratio_to_paplay_68ms"] = peerShort > 0 ? ours / peerShort : 0;
        state.counters["sonimer_pct_of_core"] = 100.0 * ours / seconds;
    }
    QDir::setCurrent(previous);
}

} // namespace

BENCHMARK(BM_CpuPerPlayedMinute)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    return RunBenchmarksWithQt(argc, argv);
}
