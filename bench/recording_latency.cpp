// From Enter to the first captured buffer of the take, and the gap of a continuous restart
// (the last buffer of one take to the first buffer of the next), through a prompt list and
// the sound server named by PULSE_SERVER (tools/pulse-server.sh starts a private one).

#include "audio/CMonitorTarget.h"
#include "bench/BenchMain.h"
#include "recording/CPromptListCtrl.h"
#include "recording/RecordingState.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Stands in for the waveform monitor: notes when every captured buffer arrives, and which
// take it belongs to (each take restarts the monitor).
class BufferClock : public CMonitorTarget {
public:
    struct Arrival {
        Clock::time_point time;
        int take;
    };

    void RestartMonitor() override {
        const std::lock_guard lock(m_mutex);
        ++m_nTake;
    }
    void DrawSamples(const short*, unsigned) override {
        const std::lock_guard lock(m_mutex);
        m_arrivals.push_back({Clock::now(), m_nTake});
    }
    std::vector<Arrival> Arrivals() {
        const std::lock_guard lock(m_mutex);
        return m_arrivals;
    }
    int CurrentTake() {
        const std::lock_guard lock(m_mutex);
        return m_nTake;
    }
    void Clear() {
        const std::lock_guard lock(m_mutex);
        m_arrivals.clear();
    }

private:
    std::mutex m_mutex;
    std::vector<Arrival> m_arrivals;
    int m_nTake = 0;
};

BufferClock g_clock;

void Press(QWidget* list, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(list, &press);
}

// Waits until at least count buffers of the take have arrived; false after 5 s.
bool WaitForBuffers(int take, int count) {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < deadline) {
        int seen = 0;
        for (const BufferClock::Arrival& a : g_clock.Arrivals()) {
            seen += a.take == take;
        }
        if (seen >= count) {
            return true;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return false;
}

struct Session {
    Session() {
        g_strTakeFolder = folder.path();
        list.Cells().BeginFill(1000, 2);
        for (int r = 0; r < 1000; ++r) {
            list.Cells().SetCellText(r, 0, QString("prompt %1").arg(r));
            list.Cells().SetCellText(r, 1, QString("take%1").arg(r));
        }
        list.Cells().EndFill();
        list.resize(480, 290);
        list.show();
        list.setCurrentIndex(list.model()->index(0, 0));
        g_bRowClicked = true;
        g_nCurrentRow = 0;
    }
    ~Session() { StopRunningTake(); }

    QTemporaryDir folder;
    CPromptListCtrl list;
};

void BM_EnterToFirstBuffer(benchmark::State& state) {
    Session session;
    for (auto _ : state) {
        g_clock.Clear();
        const Clock::time_point enter = Clock::now();
        Press(&session.list, Qt::Key_Return);
        if (!g_bRecording || !WaitForBuffers(g_clock.CurrentTake(), 1)) {
            state.SkipWithError("the take did not start or captured nothing");
            break;
        }
        const auto first = g_clock.Arrivals().front().time;
        state.SetIterationTime(std::chrono::duration<double>(first - enter).count());
        Press(&session.list, Qt::Key_Return);
    }
}
BENCHMARK(BM_EnterToFirstBuffer)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_ContinuousRestartGap(benchmark::State& state) {
    Session session;
    Press(&session.list, Qt::Key_Return);
    for (auto _ : state) {
        const int take = g_clock.CurrentTake();
        if (!WaitForBuffers(take, 4)) {
            state.SkipWithError("the take captured nothing");
            break;
        }
        Press(&session.list, Qt::Key_Down);
        if (!WaitForBuffers(take + 1, 1)) {
            state.SkipWithError("the next take captured nothing");
            break;
        }
        Clock::time_point last{};
        Clock::time_point next{};
        for (const BufferClock::Arrival& a : g_clock.Arrivals()) {
            if (a.take == take) {
                last = a.time;
            } else if (a.take == take + 1 && next == Clock::time_point{}) {
                next = a.time;
            }
        }
        state.SetIterationTime(std::chrono::duration<double>(next - last).count());
        g_clock.Clear();
    }
}
BENCHMARK(BM_ContinuousRestartGap)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    PreferOffscreenPlatform();
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) {
        std::fprintf(stderr,
                     "set PULSE_SERVER, e.g. eval \"$(tools/pulse-server.sh start DIR)\"\n");
        return 2;
    }
    QApplication app(argc, argv);
    g_pRecordDlg = &g_clock;
    const int result = RunBenchmarks(argc, argv);
    g_pRecordDlg = nullptr;
    return result;
}
