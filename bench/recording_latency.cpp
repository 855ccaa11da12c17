// From Enter to the first captured buffer of the take; the time a Down key of the continuous
// mode holds the user-interface thread (it ends one take and starts the next); and the wall
// time from the last buffer of one take to the first buffer of the next (the samples
// themselves join without a gap: the next take begins at the sample where the last ended),
// through a prompt list and the sound server named by PULSE_SERVER (tools/pulse-server.sh
// starts a private one). And how far each take's boundary lies from its key, through the
// recorder alone: in a continuous run of rows with a tone half a second after every key
// (tests/support/ToneRows.h), the tone's onset in each take less half a second, per input kind,
// with the run's first take opening the input (cold) or a take before it left it open (warm).
// A buffer here is what the monitor is shown at one look: the recorder draws it on the main
// thread at the display's pace (CSoundRecorder::kMonitorPace), so the times above include it.

#include "audio/CMonitorTarget.h"
#include "audio/CSoundRecorder.h"
#include "bench/BenchMain.h"
#include "platform/CStandardErrorMessages.h"
#include "recording/CPromptListCtrl.h"
#include "recording/RecordingState.h"
#include "tests/support/ToneRows.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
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
        state.AddSheet(list, folder.path());
        list.Cells().BeginFill(1000, 2);
        for (int r = 0; r < 1000; ++r) {
            list.Cells().SetCellText(r, 0, QString("prompt %1").arg(r));
            list.Cells().SetCellText(r, 1, QString("take%1").arg(r));
        }
        list.Cells().EndFill();
        list.resize(480, 290);
        list.show();
        list.setCurrentIndex(list.model()->index(0, 0));
        state.m_bRowClicked = true;
        state.m_nCurrentRow = 0;
    }
    ~Session() { StopRunningTake(state); }

    QTemporaryDir folder;
    CStandardErrorMessages messages;
    CRecordingSession state{messages, nullptr, &g_clock};
    CPromptListCtrl list{state};
};

void BM_EnterToFirstBuffer(benchmark::State& state) {
    Session session;
    for (auto _ : state) {
        g_clock.Clear();
        const Clock::time_point enter = Clock::now();
        Press(&session.list, Qt::Key_Return);
        if (!session.state.IsRecording() || !WaitForBuffers(g_clock.CurrentTake(), 1)) {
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

void BM_DownKeyDuringATake(benchmark::State& state) {
    Session session;
    Press(&session.list, Qt::Key_Return);
    if (!WaitForBuffers(g_clock.CurrentTake(), 2)) {
        state.SkipWithError("the take captured nothing");
        return;
    }
    double longest = 0;
    for (auto _ : state) {
        const Clock::time_point before = Clock::now();
        Press(&session.list, Qt::Key_Down);
        const double seconds = std::chrono::duration<double>(Clock::now() - before).count();
        longest = std::max(longest, seconds);
        state.SetIterationTime(seconds);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    state.counters["longest_ms"] = longest * 1000;
}
BENCHMARK(BM_DownKeyDuringATake)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

// 450 quick Down and Up presses queued during a take, then the end of the session: from the
// first press to every take complete.
void BM_QueuedKeysThenEnd(benchmark::State& state) {
    for (auto _ : state) {
        Clock::time_point start;
        {
            Session session;
            Press(&session.list, Qt::Key_Return);
            if (!WaitForBuffers(g_clock.CurrentTake(), 2)) {
                state.SkipWithError("the take captured nothing");
                return;
            }
            start = Clock::now();
            for (int i = 0; i < 450; ++i) {
                const int key = i % 2 == 0 ? Qt::Key_Down : Qt::Key_Up;
                QCoreApplication::postEvent(&session.list,
                                            new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
            }
            QCoreApplication::processEvents();
            state.counters["keys_ms"] =
                std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        } // the session ends: the running take stops and every file is completed
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_QueuedKeysThenEnd)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

std::vector<std::int16_t> TakeSamples(const QString& path) {
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    std::vector<std::int16_t> samples(bytes.size() > 46 ? size_t(bytes.size() - 46) / 2 : 0);
    std::memcpy(samples.data(), bytes.constData() + 46, samples.size() * 2);
    return samples;
}

// Arguments: the input kind (ToneInput::Kind) and whether the run is warm. A take whose tone is
// missing counts in missing_tones and not in the errors.
void BM_KeyToBoundary(benchmark::State& state) {
    const auto kind = ToneInput::Kind(state.range(0));
    state.SetLabel(std::string(ToneInput::Name(kind)) + (state.range(1) ? " warm" : " cold"));
    for (auto _ : state) {
        ToneInput input(kind);
        QTemporaryDir folder;
        if (!input.IsReady()) {
            state.SkipWithError("the tone input did not come up");
            return;
        }
        CSoundRecorder recorder;
        recorder.SetMonitor(&g_clock);
        if (state.range(1)) {
            recorder.StartRecording(folder.filePath("warm-up"));
            QThread::msleep(2000);
            recorder.StopRecording();
        }
        ReadRows(
            input,
            [&](int row) {
                recorder.StartRecording(folder.filePath(QString("row%1").arg(row)), row > 0);
            },
            [&] {
                recorder.EndRecording();
                recorder.StopRecording();
            });
        double sum = 0;
        double worst = 0;
        int found = 0;
        for (int row = 0; row < kToneRows; ++row) {
            const double onset =
                ToneOnset(TakeSamples(folder.filePath(QString("row%1.wav").arg(row))),
                          kRowHz[std::size_t(row)]);
            if (onset >= 0) {
                const double error = (onset - kToneDelay) * 1000;
                sum += error;
                worst = std::abs(error) > std::abs(worst) ? error : worst;
                ++found;
            }
        }
        state.counters["mean_error_ms"] = found > 0 ? sum / found : 0;
        state.counters["worst_error_ms"] = worst;
        state.counters["missing_tones"] = kToneRows - found;
    }
}
BENCHMARK(BM_KeyToBoundary)
    ->ArgsProduct({{int(ToneInput::Kind::Steady), int(ToneInput::Kind::Idle),
                    int(ToneInput::Kind::Blocks)},
                   {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv) {
    PreferOffscreenPlatform();
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) {
        std::fprintf(stderr,
                     "set PULSE_SERVER, e.g. eval \"$(tools/pulse-server.sh start DIR)\"\n");
        return 2;
    }
    QApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}
