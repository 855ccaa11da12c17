// From StartRecording to the first delivered buffer, against a bare libpulse client that
// connects, opens a record stream with the same fragment size and waits for its first
// 2000 bytes: the server's own latency for the same request. 20 takes each. Ours is the first
// sound shown on the monitor, which looks at the display's pace.
// Needs a sound server in PULSE_SERVER (tools/pulse-server.sh starts a private one).

#include "audio_bench_support.h"

#include "audio/CMonitorTarget.h"
#include "audio/CSoundRecorder.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTakes = 20;

// Notes the arrival of the first buffer after each restart of the monitor.
class FirstBuffer : public CMonitorTarget {
public:
    // Has to run for each take before WaitForFirstBuffer looks, or the flag of the take before
    // would end that wait at once.
    void RestartMonitor() override { m_bArrived = false; }
    void DrawSamples(const short*, unsigned) override {
        // exchange returns the old value, so only the first buffer after a restart stores a time;
        // later ones leave it alone.
        if (!m_bArrived.exchange(true)) {
            m_arrival = Clock::now().time_since_epoch().count();
        }
    }
    bool Arrived() const { return m_bArrived; }
    Clock::time_point Arrival() const {
        return Clock::time_point(Clock::duration(m_arrival.load()));
    }

private:
    std::atomic<bool> m_bArrived{false};
    // The clock's tick count rather than a time_point, so that it fits an atomic; Arrival turns it
    // back.
    std::atomic<Clock::rep> m_arrival{0};
};

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Takes its own copy to sort and needs at least one time. With 20 takes the median is the element
// at index 10, the upper of the two middle ones.
void Report(benchmark::State& state, const char* name, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    state.counters[std::string(name) + "_median_ms"] = times[times.size() / 2];
    state.counters[std::string(name) + "_max_ms"] = times.back();
}

// The monitor is drawn on this thread at the display's pace, so the first sound it is shown
// is what a user sees first; that pace (CSoundRecorder::kMonitorPace) is part of the figure.
void WaitForFirstBuffer(const FirstBuffer& monitor) {
    while (!monitor.Arrived()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
}

// One connection to the sound server, used for a single Run. The callbacks run on the loop's own
// thread, which adds to bytes while Run polls it from the caller's thread; hence the atomic.
struct BareClient {
    pa_threaded_mainloop* loop = pa_threaded_mainloop_new();
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    std::atomic<size_t> bytes{0};

    static void OnRead(pa_stream* stream, size_t, void* self) {
        const void* data = nullptr;
        size_t size = 0;
        // Each fragment peeked must be dropped, or the next peek would return the same one again.
        // A size of 0 means nothing is buffered, and then there is nothing to drop.
        while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &size) == 0 &&
               size > 0) {
            static_cast<BareClient*>(self)->bytes += size;
            pa_stream_drop(stream);
        }
    }
    static void Signal(pa_context*, void* loop) {
        pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
    }
    static void SignalStream(pa_stream*, void* loop) {
        pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
    }

    // Connects and records until the first 2000 bytes are in.
    void Run() {
        pa_threaded_mainloop_start(loop);
        // The loop's thread is already running, so the calls on the context and the stream are
        // made under its lock. The wait below gives the lock up while it sleeps, and Signal wakes
        // it at each change of state.
        pa_threaded_mainloop_lock(loop);
        context = pa_context_new(pa_threaded_mainloop_get_api(loop), "bench");
        pa_context_set_state_callback(context, &Signal, loop);
        pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
        while (pa_context_get_state(context) != PA_CONTEXT_READY) {
            pa_threaded_mainloop_wait(loop);
        }
        const pa_sample_spec spec{PA_SAMPLE_S16LE, 44100, 1};
        stream = pa_stream_new(context, "bench", &spec, nullptr);
        pa_stream_set_read_callback(stream, &OnRead, this);
        pa_stream_set_state_callback(stream, &SignalStream, loop);
        pa_buffer_attr attr{};
        // The value -1 leaves a setting to the server; only the fragment size is asked for. 2000
        // bytes of 16-bit mono at 44100 Hz are about 22.7 ms of sound.
        attr.maxlength = attr.tlength = attr.prebuf = attr.minreq = std::uint32_t(-1);
        attr.fragsize = 2000;
        pa_stream_connect_record(stream, nullptr, &attr, PA_STREAM_NOFLAGS);
        // The loop's thread needs the lock to run OnRead; if it were still held here, bytes would
        // stay 0 and the polling would not end.
        pa_threaded_mainloop_unlock(loop);
        while (bytes < 2000) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    ~BareClient() {
        // Stopping first ends the loop's thread, so the rest can be released without the lock. The
        // order then runs from the stream to the context it belongs to and last to the loop. Run
        // must have been called, as it creates the stream and the context.
        pa_threaded_mainloop_stop(loop);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
        pa_context_disconnect(context);
        pa_context_unref(context);
        pa_threaded_mainloop_free(loop);
    }
};

void BM_StartToFirstBuffer(benchmark::State& state) {
    if (!HaveSoundServer(state)) {
        return;
    }
    QTemporaryDir dir;
    // Declared ahead of the recorder, which draws on it until it is destroyed.
    FirstBuffer monitor;
    for (auto _ : state) {
        std::vector<double> ours;
        std::vector<double> bare;
        // One recorder serves all 20 takes, so its capture thread starts in the first take only,
        // whereas each BareClient connects anew.
        CSoundRecorder recorder;
        recorder.SetMonitor(&monitor);
        for (int take = 0; take < kTakes; ++take) {
            const auto start = Clock::now();
            recorder.StartRecording(dir.filePath("start"));
            WaitForFirstBuffer(monitor);
            ours.push_back(Milliseconds(monitor.Arrival() - start));
            // Waits for the file to be complete, so this take is over before the bare client is
            // timed.
            recorder.StopRecording();

            const auto bareStart = Clock::now();
            {
                BareClient client;
                client.Run();
                // The time is taken before the client leaves its scope, so its disconnecting is
                // not counted.
                bare.push_back(Milliseconds(Clock::now() - bareStart));
            }
        }
        Report(state, "sonimer", ours);
        Report(state, "bare_client", bare);
    }
}

} // namespace

BENCHMARK(BM_StartToFirstBuffer)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return RunBenchmarksWithQt(argc, argv);
}
