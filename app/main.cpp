#include "app/CRecordApp.h"
#include "app/HeadlessTake.h"
#include "app/WorkbookDump.h"

#include "Version.h"

#include <csignal>
#include <cstdio>
#include <string_view>

namespace {

void PrintUsage() {
    std::fputs("Usage: sonimer [WORKBOOK]\n"
               "       sonimer --record NAME [--seconds S]\n"
               "       sonimer --dump WORKBOOK\n"
               "\n"
               "Records spoken prompts: open an .xls workbook of prompts, choose a prompt and\n"
               "press Enter to record it into a WAV file named after the row's second column.\n"
               "\n"
               "  WORKBOOK            open this workbook at start-up\n"
               "  --record NAME       record the default sound input into NAME.wav and print\n"
               "                      its length, peak and RMS level (a microphone check)\n"
               "  --seconds S         length of that take in seconds (default 5)\n"
               "  --dump WORKBOOK     print every worksheet as the prompt lists show it (UTF-8)\n"
               "  --help              show this help\n"
               "  --version           show the version\n",
               stdout);
}

} // namespace

int main(int argc, char** argv) {
    // A file-size limit then fails the write like a full disk, which a take survives,
    // instead of killing the program with the take unfinished.
    std::signal(SIGXFSZ, SIG_IGN);
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            PrintUsage();
            return 0;
        }
        if (arg == "--version") {
            std::printf("sonimer %s\n", SONIMER_VERSION);
            return 0;
        }
        if (arg == "--record") {
            return RunHeadlessTake(argc, argv);
        }
        if (arg == "--dump") {
            return RunWorkbookDump(argc, argv);
        }
    }
    return CRecordApp::Run(argc, argv);
}
