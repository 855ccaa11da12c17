// The longest the user-interface thread is held while a text list of 65,536 or 1,000,000 rows
// is imported and its list shown: a timer on that thread ticks every millisecond from the open
// until the list has painted, and the longest gap between two ticks is the longest stall. The
// reading runs on the import's thread; what the window's thread does is adding the sheets, and
// before this that read every row (the take marks, the header-row look, the duplicate names).
// Two lists of each size: take names all different, and every name used by two rows. The
// time is the whole open, read and all, up to the painted list.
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

// A CSV of prompts and take names, each name used by `uses` rows one after the other.
QString WriteList(const QTemporaryDir& folder, int rows, int uses) {
    const QString path = folder.filePath(QStringLiteral("list%1x%2.csv").arg(rows).arg(uses));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return {};
    }
    QByteArray text;
    for (int row = 0; row < rows; ++row) {
        text += "Sentence number " + QByteArray::number(row) + ",utt_" +
                QByteArray::number(row / uses).rightJustified(7, '0') + '\n';
    }
    return file.write(text) == text.size() ? path : QString();
}

void ImportStall(benchmark::State& state) {
    const QTemporaryDir folder;
    const QString path = WriteList(folder, int(state.range(0)), int(state.range(1)));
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
    ->ArgNames({"rows", "uses"})
    ->ArgsProduct({{65536, 1000000}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarksInApplication(argc, argv);
}
