// The longest the user-interface thread is held while a 1,000,000-row text list is imported
// and its list shown: a timer on that thread ticks every millisecond from the open until the
// list has painted, and the longest gap between two ticks is the longest stall. The reading
// runs on the import's thread; what the window's thread does is adding the sheets, and
// before this that read every row (the take marks, the header-row look, the duplicate names).
// Two lists: take names all different, and every name used by two rows.
#include "bench/BenchDialog.h"
#include "bench/BenchMain.h"
#include "recording/CPromptListCtrl.h"
#include "tests/support/OpenAndWait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

constexpr int kRows = 1000000;

// A CSV of prompts and take names, each name used by `uses` rows one after the other.
QString WriteList(const QTemporaryDir& folder, int uses) {
    const QString path = folder.filePath(QStringLiteral("list%1.csv").arg(uses));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return {};
    }
    QByteArray text;
    for (int row = 0; row < kRows; ++row) {
        text += "Sentence number " + QByteArray::number(row) + ",utt_" +
                QByteArray::number(row / uses).rightJustified(7, '0') + '\n';
    }
    return file.write(text) == text.size() ? path : QString();
}

void ImportStall(benchmark::State& state) {
    const QTemporaryDir folder;
    const QString path = WriteList(folder, int(state.range(0)));
    if (path.isEmpty()) {
        state.SkipWithError("the list cannot be written");
        return;
    }
    double longest = 0;
    for (auto _ : state) {
        std::unique_ptr<CRecordDlg> dialog = ShownDialog();
        QElapsedTimer since;
        qint64 stall = 0;
        QTimer ticks;
        ticks.setInterval(1);
        QObject::connect(&ticks, &QTimer::timeout,
                         [&] { stall = std::max(stall, since.restart()); });
        since.start();
        ticks.start();
        if (!OpenAndWait(*dialog, path) || dialog->m_session.m_sheets.empty()) {
            state.SkipWithError("the list cannot be opened");
            break;
        }
        dialog->m_session.m_sheets[0].list->viewport()->repaint();
        QCoreApplication::processEvents();
        stall = std::max(stall, since.elapsed());
        longest = std::max(longest, double(stall));
        ticks.stop();
        state.PauseTiming();
        dialog.reset();
        state.ResumeTiming();
    }
    state.counters["longest_stall_ms"] = longest;
}

BENCHMARK(ImportStall)
    ->ArgName("uses")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarksInApplication(argc, argv);
}
