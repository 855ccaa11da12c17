// The take marks on a 20 000-row sheet whose take folder holds a take for every row: opening
// the workbook to the first painted list with its marks, beside the same workbook on an empty
// folder (the ratio is what the marks add); the mark update when a take ends; and the read
// of the whole folder that follows a change made outside the program.
#include "bench/BenchDialog.h"
#include "bench/BenchMain.h"
#include "recording/CPromptListCtrl.h"
#include "recording/CTakeFolderWatch.h"
#include "tests/support/OpenAndWait.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>

namespace {

constexpr int kRows = 20000;

QTemporaryDir* g_pRoot = nullptr;
double g_fEmptyFolderSeconds = 0;

// root/NAME/prompts.xls, written by bench/workbook_make.py, with the take folder beside it
// holding a take file for every row when full.
QString MakeWorkbook(const QString& name, bool full) {
    const QString folder = g_pRoot->filePath(name);
    QDir().mkpath(folder + "/prompts");
    const QString book = folder + "/prompts.xls";
    if (QProcess::execute("/usr/bin/python3", {SONIMER_BENCH_DIR "/workbook_make.py", book,
                                               QString::number(kRows)}) != 0) {
        return {};
    }
    for (int row = 0; full && row < kRows; ++row) {
        QFile take(
            QStringLiteral("%1/prompts/take-%2.wav").arg(folder).arg(row, 5, 10, QChar('0')));
        if (!take.open(QIODevice::WriteOnly)) {
            return {};
        }
    }
    return book;
}

// The workbook on the full or the empty folder, made the first time a benchmark asks for
// it, so that each benchmark also runs alone; empty when it could not be made.
const QString& Workbook(bool full) {
    if (full) {
        static const QString book = MakeWorkbook("full", true);
        return book;
    }
    static const QString book = MakeWorkbook("empty", false);
    return book;
}

constexpr char kCannotMake[] = "cannot write the workbook (python3-xlwt) or its takes";

void BM_OpenToFirstPaintedList(benchmark::State& state) {
    const bool full = state.range(0) != 0;
    const QString& book = Workbook(full);
    if (book.isEmpty()) {
        state.SkipWithError(kCannotMake);
        return;
    }
    double total = 0;
    int done = 0;
    for (auto _ : state) {
        std::unique_ptr<CRecordDlg> dialog = ShownDialog();
        const auto start = std::chrono::steady_clock::now();
        OpenAndWait(*dialog, book);
        dialog->m_session.m_sheets[0].list->viewport()->repaint();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        done = dialog->m_session.m_sheets[0].list->Marks().DoneRows();
        dialog.reset();
    }
    const double mean = total / double(state.iterations());
    state.counters["done_rows"] = done;
    if (!full) {
        g_fEmptyFolderSeconds = mean;
    } else if (g_fEmptyFolderSeconds > 0) {
        state.counters["x_empty_folder"] = mean / g_fEmptyFolderSeconds;
    }
}
BENCHMARK(BM_OpenToFirstPaintedList)
    ->ArgName("folder_full")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// The sheet opened on the full folder, shown as on its tab.
struct OpenSheet {
    std::unique_ptr<CRecordDlg> dialog = ShownDialog();
    CPromptListCtrl* list = nullptr;
    // A workbook that cannot be made or has no sheet fails the benchmark.
    OpenSheet(const QString& book, benchmark::State& state) {
        if (book.isEmpty()) {
            state.SkipWithError(kCannotMake);
            return;
        }
        OpenAndWait(*dialog, book);
        const std::vector<SheetEntry>& sheets = dialog->m_session.m_sheets;
        list = sheets.empty() ? nullptr : sheets[0].list;
        if (!list) {
            state.SkipWithError("no sheet");
        }
    }
};

// A take of row 0 ends: its row turns from recording to done and the row is repainted.
void BM_MarkUpdateWhenATakeEnds(benchmark::State& state) {
    OpenSheet sheet(Workbook(true), state);
    if (!sheet.list) {
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        NoteTakeStarted(*sheet.list, QStringLiteral("take-00000"));
        state.ResumeTiming();
        NoteTakeEnded(*sheet.list);
    }
}
BENCHMARK(BM_MarkUpdateWhenATakeEnds)->Unit(benchmark::kMicrosecond);

// The read of the 20 000-take folder after the watch reported a change.
void BM_FolderReadAfterAChange(benchmark::State& state) {
    OpenSheet sheet(Workbook(true), state);
    if (!sheet.list) {
        return;
    }
    for (auto _ : state) {
        sheet.list->Marks().Watch()->Rescan();
    }
}
BENCHMARK(BM_FolderReadAfterAChange)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    PreferOffscreenPlatform();
    QApplication app(argc, argv);
    QTemporaryDir root;
    g_pRoot = &root;
    return RunBenchmarks(argc, argv);
}
