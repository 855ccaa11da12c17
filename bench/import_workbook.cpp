// From a chosen workbook to its first list on screen: the main dialog's OpenWorkbook (take
// folder, reading, one filled prompt list per sheet, layout) and the first paint of the list
// shown, on the offscreen platform. Also the peak memory the first import adds to the
// process. bench/import_bench.py makes the workbook, runs this beside LibreOffice and prints
// the figures; run alone, set SONIMER_BENCH_XLS to a workbook.
#include "bench/BenchDialog.h"
#include "bench/BenchMain.h"
#include "recording/CPromptListCtrl.h"
#include "tests/support/OpenAndWait.h"
#include "workbook/reader/CellText.h"
#include "workbook/reader/XlsWorkbook.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// A figure of /proc/self/status in bytes ("VmRSS" now, "VmHWM" the peak).
double StatusBytes(const char* field) {
    double kilobytes = 0;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const std::size_t length = std::strlen(field);
        while (std::fgets(line, sizeof line, status) != nullptr) {
            if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
                kilobytes = std::atof(line + length + 1);
                break;
            }
        }
        std::fclose(status);
    }
    return kilobytes * 1024.0;
}

// Lets the peak start again from the memory in use now.
void ResetPeak() {
    if (FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
}

// The bytes of the texts the lists store: every cell with a value, as UTF-16.
double CellTextBytes(const char* file) {
    XlsWorkbook workbook;
    if (!workbook.Open(file)) {
        return 0;
    }
    std::u16string text;
    double bytes = 0;
    for (std::size_t i = 0; i < workbook.SheetCount(); ++i) {
        workbook.SheetAt(i)->VisitCells([&](std::uint32_t, std::uint32_t, const Cell& cell) {
            text.clear();
            AppendCellText(text, cell, {});
            bytes += 2.0 * double(text.size());
        });
    }
    return bytes;
}

void ImportToFirstPaint(benchmark::State& state) {
    const char* file = std::getenv("SONIMER_BENCH_XLS");
    if (file == nullptr) {
        state.SkipWithError("set SONIMER_BENCH_XLS to a workbook");
        return;
    }
    const QString path = QString::fromLocal8Bit(file);
    // The first import of the process: later ones reuse the memory that it gave back.
    static double residentBefore = 0;
    static double peakAfter = 0;
    static bool first = true;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CRecordDlg> dialog = ShownDialog();
        if (first) {
            ResetPeak();
            residentBefore = StatusBytes("VmRSS");
        }
        state.ResumeTiming();

        if (!OpenAndWait(*dialog, path) || dialog->m_session.m_sheets.empty()) {
            state.SkipWithError("the workbook cannot be opened");
            break;
        }
        dialog->m_session.m_sheets[0].list->viewport()->repaint();

        state.PauseTiming();
        if (first) {
            peakAfter = StatusBytes("VmHWM");
            first = false;
        }
        dialog.reset();
        state.ResumeTiming();
    }
    state.counters["peak_growth_bytes"] = peakAfter - residentBefore;
    state.counters["cell_text_bytes"] = CellTextBytes(file);
}

BENCHMARK(ImportToFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    return RunBenchmarksInApplication(argc, argv);
}
