#include "app/CRecordApp.h"
#include "app/HeadlessTake.h"
#include "app/TakeCheck.h"
#include "app/Usage.h"
#include "app/WorkbookDump.h"

#include "Version.h"

#include <csignal>
#include <cstdio>
#include <string_view>

int main(int argc, char** argv) {
    // A file-size limit then fails the write like a full disk, which a take survives,
    // instead of killing the program with the take unfinished.
    std::signal(SIGXFSZ, SIG_IGN);
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            PrintUsage(stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("sonimer %s\n", SONIMER_VERSION);
            return 0;
        }
        if (arg == "--record" || arg == "--seconds") {
            return RunHeadlessTake(argc, argv);
        }
        if (arg == "--check") {
            return RunTakeCheck(argc, argv);
        }
        if (arg == "--dump") {
            return RunWorkbookDump(argc, argv);
        }
    }
    return CRecordApp::Run(argc, argv);
}
