#include "app/CCommandLine.h"
#include "app/Manifest.h"
#include "app/ProgramModule.h"
#include "app/StandardOutput.h"
#include "app/TakeCheck.h"
#include "app/UserLocale.h"
#include "app/WorkbookDump.h"
#include "workbook/EarlyWorkbookImport.h"

#include "Version.h"

#include <QFile>
#include <QFileInfo>
#include <csignal>

#include <cstdio>
#include <memory>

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
    case CCommandLine::Mode::ListInputs:
        return RunModule(kSoundModule, {argc, argv, nullptr});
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

// The window, with the workbook the command line names already being read while the window's
// libraries are loaded and the window is made.
int RunWindow(int argc, char** argv, const CCommandLine& commandLine) {
    std::unique_ptr<EarlyWorkbookImport> started;
    if (!commandLine.Workbook().isEmpty()) {
        started = std::make_unique<EarlyWorkbookImport>(
            QFileInfo(QFile::decodeName(commandLine.Workbook())).absoluteFilePath());
    }
    return RunModule(kWindowModule, {argc, argv, started.get()});
}

} // namespace

int main(int argc, char** argv) {
    // A file-size limit then fails the write like a full disk, which a take survives,
    // instead of killing the program with the take unfinished.
    std::signal(SIGXFSZ, SIG_IGN);
    const NumberFormat numbers = UseUserLocale();
    const CCommandLine commandLine(argc, argv);
    if (commandLine.GetMode() == CCommandLine::Mode::Window) {
        return RunWindow(argc, argv, commandLine);
    }
    return CStandardOutput::Close(RunPrintingMode(argc, argv, commandLine, numbers));
}
