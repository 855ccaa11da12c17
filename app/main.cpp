#include "app/CCommandLine.h"
#include "app/CRecordApp.h"
#include "app/HeadlessTake.h"
#include "app/InputList.h"
#include "app/Manifest.h"
#include "app/StandardOutput.h"
#include "app/TakeCheck.h"
#include "app/UserLocale.h"
#include "app/WorkbookDump.h"

#include "Version.h"

#include <csignal>
#include <cstdio>

namespace {

// The modes that end once they have written what they print; their exit status.
int RunPrintingMode(int argc, char** argv, const CCommandLine& commandLine,
                    const NumberFormat& numbers) {
    switch (commandLine.GetMode()) {
    case CCommandLine::Mode::Help:
        CCommandLine::PrintHelp();
        return 0;
    case CCommandLine::Mode::Version:
        std::printf("sonimer %s\n", SONIMER_VERSION);
        return 0;
    case CCommandLine::Mode::UsageError:
        return commandLine.ReportUsageError();
    case CCommandLine::Mode::Record:
        return RunHeadlessTake(argc, argv, commandLine);
    case CCommandLine::Mode::ListInputs:
        return RunListInputs();
    case CCommandLine::Mode::Check:
        return RunTakeCheck(commandLine);
    case CCommandLine::Mode::Dump:
        return RunWorkbookDump(commandLine, numbers);
    case CCommandLine::Mode::Manifest:
        return RunManifest(commandLine, numbers);
    case CCommandLine::Mode::Window:
        break;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // A file-size limit then fails the write like a full disk, which a take survives,
    // instead of killing the program with the take unfinished.
    std::signal(SIGXFSZ, SIG_IGN);
    const NumberFormat numbers = UseUserLocale();
    const CCommandLine commandLine(argc, argv);
    if (commandLine.GetMode() == CCommandLine::Mode::Window) {
        return CRecordApp::Run(argc, argv, commandLine, numbers);
    }
    return CStandardOutput::Close(RunPrintingMode(argc, argv, commandLine, numbers));
}
