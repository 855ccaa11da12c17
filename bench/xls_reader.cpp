// Opening the benchmark workbook and rendering every cell's text, through our reader and
// through FreeXL on the same file. bench/workbook_bench.py makes the file, runs this and prints
// the ratios; run alone, set SONIMER_BENCH_XLS to a workbook.
#include "workbook/reader/CellText.h"
#include "workbook/reader/XlsWorkbook.h"

#include <benchmark/benchmark.h>
#if __has_include(<freexl.h>)
#include <freexl.h>
#define SONIMER_HAVE_FREEXL 1
#endif

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char* BenchFile(benchmark::State& state) {
    // After a null the run is already marked as skipped; both benchmarks test for it before they
    // open anything.
    const char* file = std::getenv("SONIMER_BENCH_XLS");
    if (file == nullptr) {
        state.SkipWithError("set SONIMER_BENCH_XLS to a workbook");
    }
    return file;
}

void SonimerOpenAndRender(benchmark::State& state) {
    const char* file = BenchFile(state);
    std::size_t cells = 0;
    std::size_t units = 0;
    for (auto _ : state) {
        if (file == nullptr) {
            break;
        }
        // A new workbook in each pass, so the time covers opening, rendering and freeing it.
        XlsWorkbook workbook;
        if (!workbook.Open(file)) {
            state.SkipWithError(WorkbookErrorText(workbook.Error()));
            break;
        }
        std::u16string text;
        // Counted afresh in each pass, so the counters give one pass over the file and not the sum
        // of all of them.
        cells = 0;
        units = 0;
        for (std::size_t i = 0; i < workbook.SheetCount(); ++i) {
            const Sheet& sheet = *workbook.SheetAt(i);
            for (std::uint32_t row = 0; row < sheet.RowCount(); ++row) {
                // The whole rectangle of the sheet is walked, blank cells too: 3 rows by 4 columns
                // count as 12 cells.
                for (std::uint32_t column = 0; column < sheet.ColumnCount(); ++column) {
                    // One string serves all cells, so its storage can be reused; cleared here, its
                    // size below is that of one cell's text.
                    text.clear();
                    AppendCellText(text, sheet.CellAt(row, column), {});
                    units += text.size();
                    ++cells;
                }
            }
        }
        benchmark::DoNotOptimize(units);
    }
    state.counters["cells"] = static_cast<double>(cells);
    state.counters["text_units"] = static_cast<double>(units);
}

#ifdef SONIMER_HAVE_FREEXL
// The same work through FreeXL: every cell's value formatted as text.
void FreexlOpenAndRender(benchmark::State& state) {
    const char* file = BenchFile(state);
    std::size_t cells = 0;
    for (auto _ : state) {
        if (file == nullptr) {
            break;
        }
        const void* handle = nullptr;
        if (freexl_open(file, &handle) != FREEXL_OK) {
            // freexl_open may have allocated memory even when it fails, so the handle is closed on
            // this path too.
            freexl_close(handle);
            state.SkipWithError("FreeXL cannot open the workbook");
            break;
        }
        unsigned int sheets = 0;
        freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets);
        std::string text;
        // Room for the longest %.6f text: the largest double has 309 digits before the point, so
        // sign, point and six decimals make 317 characters, and the ending null 318.
        char buffer[400];
        cells = 0;
        for (unsigned int i = 0; i < sheets; ++i) {
            unsigned int rows = 0;
            unsigned short columns = 0;
            // The size and the cell values below are those of the active worksheet, so it is
            // selected first.
            freexl_select_active_worksheet(handle, static_cast<unsigned short>(i));
            freexl_worksheet_dimensions(handle, &rows, &columns);
            for (unsigned int row = 0; row < rows; ++row) {
                for (unsigned short column = 0; column < columns; ++column) {
                    FreeXL_CellValue value;
                    // A cell that cannot be read is rendered as an empty one and still counted, so
                    // the count stays rows times columns.
                    if (freexl_get_cell_value(handle, row, column, &value) != FREEXL_OK) {
                        value.type = FREEXL_CELL_NULL;
                    }
                    if (value.type == FREEXL_CELL_INT) {
                        std::snprintf(buffer, sizeof buffer, "%d", value.value.int_value);
                        text = buffer;
                    } else if (value.type == FREEXL_CELL_DOUBLE) {
                        std::snprintf(buffer, sizeof buffer, "%.6f", value.value.double_value);
                        text = buffer;
                    } else if (value.type == FREEXL_CELL_NULL) {
                        text = "          ";
                    } else {
                        text = value.value.text_value;
                    }
                    benchmark::DoNotOptimize(text.data());
                    ++cells;
                }
            }
        }
        freexl_close(handle);
    }
    state.counters["cells"] = static_cast<double>(cells);
}
// Exactly two passes, while the other benchmark repeats for at least two seconds; times are
// reported per pass, so they still compare.
BENCHMARK(FreexlOpenAndRender)->Unit(benchmark::kMillisecond)->Iterations(2);
#endif

} // namespace

BENCHMARK(SonimerOpenAndRender)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
