// Where the playback says the sound is heard, against the time since the playback started,
// polled at the monitor's pace (every 34 ms) through a whole playback on the sound server's
// default sink: how far ahead a cursor on the wall clock would run (the output's latency),
// how long the place heard stands at the start, and what one read of the place costs the
// thread that asks. Needs a sound server in PULSE_SERVER (tools/pulse-server.sh starts a
// private one). SONIMER_BENCH_SECONDS sets the length of the played file (default 5).

#include "audio_bench_support.h"

#include "audio/CSoundRecorder.h"
#include "tests/support/SyntheticTakes.h"

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds() {
    const char* value = std::getenv("SONIMER_BENCH_SECONDS");
    return value ? std::atof(value) : 5.0;
}

double MillisecondsOf(Clock::duration time) {
    return std::chrono::duration<double, std::milli>(time).count();
}

void BM_HeardAgainstWallClock(benchmark::State& state) {
    if (!HaveSoundServer(state)) {
        return;
    }
    QTemporaryDir dir;
    const QString take = dir.filePath("take.wav");
    synthetic::WriteTake(take, synthetic::Sine(Seconds(), -12));
    for (auto _ : state) {
        CSoundRecorder recorder;
        const Clock::time_point start = Clock::now();
        if (!recorder.PlayFile(take)) {
            state.SkipWithError("the take does not play");
            return;
        }
        double leadSum = 0, leadMax = 0, firstHeard = -1;
        double readSum = 0;
        int leads = 0, reads = 0;
        // The file's last buffers are not waited for: the playback ends once it is read.
        while (recorder.IsPlaying()) {
            const Clock::time_point asked = Clock::now();
            const auto heard = recorder.HeardTime();
            readSum += MillisecondsOf(Clock::now() - asked);
            ++reads;
            const double wall = MillisecondsOf(asked - start);
            if (heard && heard->count() > 0) {
                if (firstHeard < 0) {
                    firstHeard = wall;
                }
                const double lead = wall - double(heard->count()) / 1000.0;
                leadSum += lead;
                leadMax = std::max(leadMax, lead);
                ++leads;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(34));
        }
        recorder.StopPlaying();
        state.counters["first_heard_ms"] = firstHeard;
        state.counters["wall_clock_lead_mean_ms"] = leads ? leadSum / leads : 0;
        state.counters["wall_clock_lead_max_ms"] = leadMax;
        state.counters["read_cost_mean_us"] = reads ? 1000.0 * readSum / reads : 0;
    }
}

} // namespace

BENCHMARK(BM_HeardAgainstWallClock)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    return RunBenchmarksWithQt(argc, argv);
}
