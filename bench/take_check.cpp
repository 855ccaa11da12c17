// The verdict on a take: how long it takes for a 10-minute take, from its samples in memory
// and from its file; and `sonimer --check` over a folder of 1000 takes of 3 s against sox
// over the same files in the same run: `sox --i` (headers only, one process), `sox FILE -n
// stat` (every sample, one process per file, as a script would run it) and `sox FILES -n
// stat` (every sample, one process). Files are read from the page cache after a first run.

#include "audio_bench_support.h"

#include "bench/ProcessSeconds.h"
#include "check/CTakeAnalyzer.h"
#include "tests/support/SyntheticTakes.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

constexpr int kTakes = 1000;

// A prompt of 1.6 s (room noise, a tone, room noise) again and again for 10 minutes.
const synthetic::Samples& TenMinuteTake() {
    static const synthetic::Samples take = [] {
        const synthetic::Samples prompt = synthetic::Framed(synthetic::Sine(1, -6));
        synthetic::Samples samples;
        while (samples.size() < std::size_t(600 * synthetic::kRate)) {
            samples.insert(samples.end(), prompt.begin(), prompt.end());
        }
        samples.resize(std::size_t(600 * synthetic::kRate));
        return samples;
    }();
    return take;
}

void BM_VerdictOfTenMinutesOfSamples(benchmark::State& state) {
    const synthetic::Samples& take = TenMinuteTake();
    for (auto _ : state) {
        benchmark::DoNotOptimize(CTakeAnalyzer::Judge(take, synthetic::kRate));
    }
    state.counters["take_s"] = double(take.size()) / synthetic::kRate;
}

void BM_VerdictOfATenMinuteFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("long.wav");
    synthetic::WriteTake(path, TenMinuteTake());
    for (auto _ : state) {
        TakeVerdict verdict;
        QString error;
        if (!CTakeAnalyzer::JudgeFile(path, &verdict, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        benchmark::DoNotOptimize(verdict);
    }
}

void BM_CheckAThousandTakes(benchmark::State& state) {
    QTemporaryDir dir;
    const synthetic::Samples take = synthetic::Framed(synthetic::Sine(2.4, -6));
    QStringList files;
    for (int i = 0; i < kTakes; ++i) {
        files << dir.filePath(QStringLiteral("take%1.wav").arg(i, 4, 10, QLatin1Char('0')));
        synthetic::WriteTake(files.back(), take);
    }
    SecondsOf(SONIMER_EXECUTABLE, {"--check", dir.path()}); // fills the page cache
    for (auto _ : state) {
        const double ours = SecondsOf(SONIMER_EXECUTABLE, {"--check", dir.path()});
        const double headers = SecondsOf("sox", QStringList{"--i"} + files);
        double statEach = 0;
        for (const QString& file : files) {
            statEach += SecondsOf("sox", {file, "-n", "stat"});
        }
        const double statAll = SecondsOf("sox", files + QStringList{"-n", "stat"});
        state.SetIterationTime(ours);
        state.counters["sonimer_check_s"] = ours;
        state.counters["sox_info_s"] = headers;
        state.counters["sox_stat_each_s"] = statEach;
        state.counters["sox_stat_all_s"] = statAll;
        state.counters["ratio_to_stat_all"] = statAll > 0 ? ours / statAll : 0;
    }
    state.counters["takes"] = kTakes;
}

} // namespace

BENCHMARK(BM_VerdictOfTenMinutesOfSamples)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VerdictOfATenMinuteFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckAThousandTakes)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    return RunBenchmarksWithQt(argc, argv);
}
