// `sonimer --manifest` of a workbook of 10 000 rows with a take each, cold (no verdict cache:
// every take is read and judged) and again with the cache the first run wrote (no take is
// read), against `sonimer --check` of the same take folder in the same run: a tsv list into
// one file, a kaldi dataset folder (five files), and a jsonl dataset folder, whose 10 000
// wavs/ links are made by the first export into it and found in place by the second. The takes last
// 1 s (room noise, a tone, room noise), 0.9 GB in all; every run reads them from the page
// cache, which a first --check fills.

#include "bench/BenchMain.h"

#include "bench/ProcessSeconds.h"
#include "check/CVerdictCache.h"
#include "tests/support/SyntheticTakes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int kTakes = 10000;

void BM_ManifestOfTenThousandTakes(benchmark::State& state) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("prompts");
    QDir().mkdir(folder);
    const synthetic::Samples take = synthetic::Framed(synthetic::Sine(0.4, -6));
    QByteArray csv;
    for (int i = 0; i < kTakes; ++i) {
        const QByteArray name = QByteArray::number(i).rightJustified(5, '0');
        csv += "prompt number " + name + ",t" + name + '\n';
        if (!synthetic::WriteTake(folder + "/t" + name + ".wav", take)) {
            state.SkipWithError("cannot write the takes");
            return;
        }
    }
    QFile workbook(dir.filePath("prompts.csv"));
    workbook.open(QIODevice::WriteOnly);
    workbook.write(csv);
    workbook.close();
    const auto manifest = [&](const char* format, const char* output) {
        return QStringList{"--manifest",    workbook.fileName(), "--format",
                           QString(format), "--output",          dir.filePath(output)};
    };
    SecondsOf(SONIMER_EXECUTABLE, {"--check", folder}); // fills the page cache
    for (auto _ : state) {
        const double check = SecondsOf(SONIMER_EXECUTABLE, {"--check", folder});
        QFile::remove(folder + '/' + CVerdictCache::kCacheFile);
        const double cold = SecondsOf(SONIMER_EXECUTABLE, manifest("tsv", "list.tsv"));
        const double cached = SecondsOf(SONIMER_EXECUTABLE, manifest("tsv", "list.tsv"));
        QFile::remove(folder + '/' + CVerdictCache::kCacheFile);
        const double kaldiCold = SecondsOf(SONIMER_EXECUTABLE, manifest("kaldi", "kaldi"));
        const double kaldiCached = SecondsOf(SONIMER_EXECUTABLE, manifest("kaldi", "kaldi"));
        const double jsonlNewLinks = SecondsOf(SONIMER_EXECUTABLE, manifest("jsonl", "jsonl"));
        const double jsonlAgain = SecondsOf(SONIMER_EXECUTABLE, manifest("jsonl", "jsonl"));
        state.SetIterationTime(cached);
        state.counters["check_s"] = check;
        state.counters["manifest_cold_s"] = cold;
        state.counters["manifest_cached_s"] = cached;
        state.counters["cold_to_check"] = check > 0 ? cold / check : 0;
        state.counters["cached_to_check"] = check > 0 ? cached / check : 0;
        state.counters["kaldi_cold_s"] = kaldiCold;
        state.counters["kaldi_cached_s"] = kaldiCached;
        state.counters["jsonl_new_links_cached_s"] = jsonlNewLinks;
        state.counters["jsonl_again_cached_s"] = jsonlAgain;
    }
    state.counters["takes"] = kTakes;
}

} // namespace

BENCHMARK(BM_ManifestOfTenThousandTakes)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}
