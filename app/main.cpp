#include "app/CRecordApp.h"
#include "app/HeadlessTake.h"
#include "app/Usage.h"
#include "app/WorkbookDump.h"

#include "Version.h"

#include <cstdio>
#include <string_view>

int main(int argc, char** argv) {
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
        if (arg == "--dump") {
            return RunWorkbookDump(argc, argv);
        }
    }
    return CRecordApp::Run(argc, argv);
}
