// The workbooks that expand to far more than their files, each read by `sonimer --dump` (its
// output to /dev/null) and opened by the window until it is idle: the peak memory of each run
// and its time, beside the program's own peak with a one-cell list. Prints figures only.
#include "tests/support/ChildPeakMemory.h"
#include "tests/support/LargeWorkbooks.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct Figures {
    long peakMegabytes;
    double seconds;
};

Figures Run(const std::vector<std::string>& arguments, bool window) {
    const auto start = std::chrono::steady_clock::now();
    // The window runs until it has opened the workbook and gone idle; the idle second is not
    // counted.
    const ChildRun run = RunForPeakMemory(SONIMER_EXECUTABLE, arguments, [window](pid_t pid) {
        if (window) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            WaitUntilIdle(pid);
            ::kill(pid, SIGTERM);
        }
    });
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {run.peakKilobytes >> 10, window ? seconds - 1.0 : seconds};
}

void Print(const LargeWorkbook& book, const std::filesystem::path& folder, bool dump) {
    const std::string path = (folder / book.name).string();
    std::ofstream(path, std::ios::binary) << book.bytes;
    const Figures shown = Run({path}, true);
    std::printf("%-20s %9.1f MB  window %6ld MB %7.1f s", book.name.c_str(),
                double(book.bytes.size()) / 1e6, shown.peakMegabytes, shown.seconds);
    if (dump) {
        const Figures dumped = Run({"--dump", path}, false);
        std::printf("   --dump %6ld MB %7.1f s", dumped.peakMegabytes, dumped.seconds);
    }
    std::printf("\n");
    std::filesystem::remove(path);
}

} // namespace

int main() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("sonimer-large-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // A dump of the repeated 1 MiB texts prints ten gigabytes and more; those rows time the
    // window alone.
    Print({"one.csv", "one\n"}, folder, true);
    Print(OdsRepeatedLongRow(), folder, false);
    Print(XlsxSharedStringInManyCells(), folder, false);
    Print(XlsxFiftyDeepSheets(), folder, true);
    Print(OdsSpaceFlood(), folder, true);
    Print(XlsxNeverClosed(), folder, true);
    Print(CsvOfOneCharacterFields(32u << 20), folder, true);
    Print(CsvOfOneCharacterFields(255u << 20), folder, true);
    std::filesystem::remove_all(folder);
    return 0;
}
