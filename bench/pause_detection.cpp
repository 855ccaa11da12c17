// Hands-free reading, measured: where takes listened to end against where they should (the
// end of each sentence plus the tail), the advances inside a sentence's short pause (false)
// and the sentences no advance followed (missed), on espeak-ng speech read row after row with
// and without steady noise at -55 dBFS; and the CPU the listening costs per recorded minute,
// the detector alone and a whole take with and without it on the private sound server (when
// PULSE_SERVER names one). SONIMER_BENCH_SECONDS sets each take's length (default 20).

#include "audio/CPauseDetector.h"
#include "audio/CSoundRecorder.h"
#include "tests/support/SpokenText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr unsigned kRate = 44100;
constexpr double kRowGap = 1.2;
const PauseSettings kSettings{0.8, 0.3};

// One row's sentence where it lies in the read list, in frames: its first and one after its
// last sample above -60 dBFS.
struct Sentence {
    std::size_t start;
    std::size_t end;
};

struct Reading {
    std::vector<std::int16_t> samples;
    std::vector<Sentence> sentences;
};

std::size_t Frames(double seconds) {
    return std::size_t(std::lround(seconds * kRate));
}

// The rows read one after another with kRowGap between them; inner pauses are shorter than
// the setting.
Reading ReadList(const QString& folder, double noiseDb) {
    const std::vector<std::pair<QStringList, double>> rows{
        {{"Good morning."}, 0},
        {{"The red house stands", "at the end of the road."}, 0.4},
        {{"Seven."}, 0},
        {{"Please read this sentence", "slowly and clearly now."}, 0.6},
        {{"A quiet evening by the sea."}, 0},
        {{"One, two,", "three, four,", "five."}, 0.3},
        {{"Where is the station?"}, 0},
        {{"I would like", "a cup of tea, please."}, 0.7},
    };
    Reading reading;
    reading.samples.resize(Frames(0.5), 0);
    for (const auto& [parts, pause] : rows) {
        const std::vector<std::int16_t> spoken = SpokenParts(parts, pause, folder);
        const auto loud = [](std::int16_t s) { return std::abs(int(s)) >= 33; };
        const auto first = std::find_if(spoken.begin(), spoken.end(), loud);
        const auto last = std::find_if(spoken.rbegin(), spoken.rend(), loud);
        const std::size_t at = reading.samples.size();
        reading.sentences.push_back(
            {at + std::size_t(first - spoken.begin()), at + std::size_t(spoken.rend() - last)});
        reading.samples.insert(reading.samples.end(), spoken.begin(), spoken.end());
        reading.samples.resize(reading.samples.size() + Frames(kRowGap), 0);
    }
    if (noiseDb < 0) {
        std::mt19937 random(3);
        std::normal_distribution<double> normal(0, 32768 * std::pow(10, noiseDb / 20));
        for (std::int16_t& sample : reading.samples) {
            sample = std::int16_t(std::clamp(sample + normal(random), -32768.0, 32767.0));
        }
    }
    return reading;
}

// The ends of the takes of a hands-free run over the reading: each take listened to from
// where the last one ended.
std::vector<std::size_t> TakeEnds(const std::vector<std::int16_t>& samples) {
    std::vector<std::size_t> ends;
    std::size_t from = 0;
    while (from < samples.size()) {
        CPauseDetector detector(kRate, 1, kSettings);
        std::size_t at = from;
        std::optional<std::uint64_t> end;
        for (; at < samples.size() && !end; at += 1024) {
            end = detector.Listen(samples.data() + at,
                                  std::min<std::size_t>(1024, samples.size() - at), at);
        }
        if (!end) {
            break;
        }
        ends.push_back(std::size_t(*end));
        from = std::size_t(*end);
    }
    return ends;
}

void ReportBoundaries(const char* name, const Reading& reading) {
    const std::vector<std::size_t> ends = TakeEnds(reading.samples);
    int falseAdvances = 0;
    int missed = 0;
    double sumError = 0;
    double worstError = 0;
    int matched = 0;
    for (std::size_t i = 0; i < reading.sentences.size(); ++i) {
        const Sentence& s = reading.sentences[i];
        const std::size_t next = i + 1 < reading.sentences.size() ? reading.sentences[i + 1].start
                                                                  : reading.samples.size();
        for (const std::size_t end : ends) {
            if (end > s.start && end < s.end) {
                ++falseAdvances;
                std::printf("  a false advance %.2f s into sentence %zu of %.2f s\n",
                            double(end - s.start) / kRate, i + 1, double(s.end - s.start) / kRate);
            }
        }
        const auto after = std::find_if(
            ends.begin(), ends.end(), [&](std::size_t end) { return end >= s.end && end < next; });
        if (after == ends.end()) {
            ++missed;
            continue;
        }
        const double error =
            (double(*after) - double(s.end) - kSettings.tailSeconds * kRate) / kRate * 1000;
        sumError += std::abs(error);
        worstError = std::max(worstError, std::abs(error));
        ++matched;
    }
    std::printf("%-12s %zu sentences, %zu takes ended: boundary error mean %.1f ms, worst %.1f ms "
                "(against sentence end + %.1f s); %d false advances, %d missed\n",
                name, reading.sentences.size(), ends.size(), matched ? sumError / matched : 0.0,
                worstError, kSettings.tailSeconds, falseAdvances, missed);
}

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The detector alone over a minute of the noisy reading, in the writer's steps of 40 ms.
void ReportDetectorCpu(const Reading& reading) {
    const std::size_t minute = Frames(60);
    const std::size_t step = Frames(0.04);
    CPauseDetector detector(kRate, 1, PauseSettings{3.0, 0.3});
    const double before = ThreadCpuSeconds();
    for (std::size_t at = 0; at < minute; at += step) {
        const std::size_t from = at % (reading.samples.size() - step);
        detector.Listen(reading.samples.data() + from, step, at);
    }
    std::printf("detector alone: %.2f ms CPU per recorded minute\n",
                (ThreadCpuSeconds() - before) * 1000);
}

// CPU of the whole process per recorded minute for one take of seconds, listened to or not.
double TakeCpuPerMinute(const QString& folder, double seconds, bool listen) {
    CSoundRecorder recorder;
    recorder.ListenForPauses(listen ? std::optional<PauseSettings>(PauseSettings{3.0, 0.3})
                                    : std::nullopt);
    QThread::msleep(200);
    const double before = ProcessCpuSeconds();
    if (!recorder.StartRecording(folder + (listen ? "/listened" : "/plain"))) {
        return -1;
    }
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < qint64(seconds * 1000)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    recorder.StopRecording();
    return (ProcessCpuSeconds() - before) * 1000 * 60 / seconds;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const Reading quiet = ReadList(folder.path(), 0);
    if (quiet.sentences.empty() || quiet.samples.size() < Frames(5)) {
        std::printf("espeak-ng and sox are needed (tools/setup.sh test)\n");
        return 1;
    }
    const Reading noisy = ReadList(folder.path(), -55);
    ReportBoundaries("quiet", quiet);
    ReportBoundaries("noise -55 dB", noisy);
    ReportDetectorCpu(noisy);
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) {
        std::printf("no PULSE_SERVER: the takes' CPU is not measured\n");
        return 0;
    }
    const char* value = std::getenv("SONIMER_BENCH_SECONDS");
    const double seconds = value ? std::atof(value) : 20.0;
    const double plain = TakeCpuPerMinute(folder.path(), seconds, false);
    const double listened = TakeCpuPerMinute(folder.path(), seconds, true);
    std::printf(
        "a take of %.0f s: %.1f ms CPU per recorded minute, listened to %.1f ms (%+.1f %%)\n",
        seconds, plain, listened, plain > 0 ? (listened - plain) / plain * 100 : 0.0);
    return 0;
}
