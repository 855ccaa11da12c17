// The window module's entry: the window on the workbook the command line names.
#include "app/CCommandLine.h"
#include "app/CRecordApp.h"
#include "app/ProgramModule.h"
#include "app/UserLocale.h"

extern "C" __attribute__((visibility("default"))) int SonimerModuleMain(const ModuleStart& start) {
    const NumberFormat numbers = UseUserLocale();
    const CCommandLine commandLine(start.argc, start.argv);
    return CRecordApp::Run(start.argc, start.argv, commandLine, numbers, start.started);
}
