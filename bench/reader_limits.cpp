// Each reader against the least work that reading its format can take: a .csv against memchr
// finding every line end in the file's bytes, an .xlsx or .ods against libzip inflating the
// parts the reader reads into expat with handlers that do nothing. bench/workbook_bench.py
// makes the files, runs this and prints the ratios; run alone, set SONIMER_BENCH_CSV,
// SONIMER_BENCH_XLSX and SONIMER_BENCH_ODS to workbooks.
#include "workbook/reader/WorkbookFile.h"

#include <benchmark/benchmark.h>
#include <expat.h>
#include <zip.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* BenchFile(benchmark::State& state, const char* variable) {
    const char* file = std::getenv(variable);
    if (file == nullptr) {
        state.SkipWithError((std::string("set ") + variable + " to a workbook").c_str());
    }
    return file;
}

// Opens the workbook: every cell read and stored, none rendered.
void ReadAll(benchmark::State& state, const char* variable) {
    const char* file = BenchFile(state, variable);
    for (auto _ : state) {
        if (file == nullptr) {
            break;
        }
        const std::unique_ptr<Workbook> workbook = OpenWorkbookFile(file);
        if (workbook->Error() != WorkbookError::None) {
            state.SkipWithError(WorkbookErrorText(workbook->Error()));
            break;
        }
        benchmark::DoNotOptimize(workbook->SheetAt(0));
    }
}

void ReadCsv(benchmark::State& state) {
    ReadAll(state, "SONIMER_BENCH_CSV");
}
void ReadXlsx(benchmark::State& state) {
    ReadAll(state, "SONIMER_BENCH_XLSX");
}
void ReadOds(benchmark::State& state) {
    ReadAll(state, "SONIMER_BENCH_ODS");
}

// Reads the file a megabyte at a time and counts its line ends with memchr.
void MemchrCsv(benchmark::State& state) {
    const char* file = BenchFile(state, "SONIMER_BENCH_CSV");
    std::vector<char> block(1u << 20);
    for (auto _ : state) {
        if (file == nullptr) {
            break;
        }
        const int descriptor = ::open(file, O_RDONLY | O_CLOEXEC);
        std::size_t lines = 0;
        ssize_t got = 0;
        while ((got = ::read(descriptor, block.data(), block.size())) > 0) {
            const char* at = block.data();
            const char* const end = at + got;
            while ((at = static_cast<const char*>(std::memchr(at, '\n', std::size_t(end - at))))) {
                ++lines;
                ++at;
            }
        }
        ::close(descriptor);
        benchmark::DoNotOptimize(lines);
    }
}

void NoStart(void*, const char*, const char**) {}
void NoEnd(void*, const char*) {}
void NoText(void*, const char*, int) {}

// Inflates entry name of archive into expat; false when it is missing or not well formed.
bool WalkEntry(zip_t* archive, const char* name, std::vector<char>& piece) {
    zip_file_t* entry = zip_fopen(archive, name, 0);
    if (entry == nullptr) {
        return false;
    }
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetElementHandler(parser, NoStart, NoEnd);
    XML_SetCharacterDataHandler(parser, NoText);
    bool wellFormed = true;
    zip_int64_t got = 0;
    while (wellFormed && (got = zip_fread(entry, piece.data(), piece.size())) > 0) {
        wellFormed = XML_Parse(parser, piece.data(), int(got), XML_FALSE) == XML_STATUS_OK;
    }
    wellFormed = wellFormed && XML_Parse(parser, nullptr, 0, XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(parser);
    zip_fclose(entry);
    return wellFormed;
}

// The parts that the reader reads: for an .xlsx its workbook, relations, shared strings and
// every worksheet; for an .ods its content.
void WalkArchive(benchmark::State& state, const char* variable, bool ods) {
    const char* file = BenchFile(state, variable);
    std::vector<char> piece(256 * 1024);
    for (auto _ : state) {
        if (file == nullptr) {
            break;
        }
        zip_t* archive = zip_open(file, ZIP_RDONLY, nullptr);
        if (archive == nullptr) {
            state.SkipWithError("libzip cannot open the workbook");
            break;
        }
        bool walked = true;
        for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
            const std::string name = zip_get_name(archive, zip_uint64_t(i), 0);
            const bool read =
                ods ? name == "content.xml"
                    : name == "xl/workbook.xml" || name == "xl/sharedStrings.xml" ||
                          name == "xl/_rels/workbook.xml.rels" ||
                          (name.starts_with("xl/worksheets/") && name.ends_with(".xml"));
            walked = walked && (!read || WalkEntry(archive, name.c_str(), piece));
        }
        zip_discard(archive);
        if (!walked) {
            state.SkipWithError("a part is not well formed");
            break;
        }
    }
}

void WalkXlsx(benchmark::State& state) {
    WalkArchive(state, "SONIMER_BENCH_XLSX", false);
}
void WalkOds(benchmark::State& state) {
    WalkArchive(state, "SONIMER_BENCH_ODS", true);
}

} // namespace

BENCHMARK(ReadCsv)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(MemchrCsv)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(ReadXlsx)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(WalkXlsx)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(ReadOds)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(WalkOds)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK_MAIN();
