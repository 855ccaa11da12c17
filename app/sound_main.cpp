// The sound module's entry: the modes that talk to the sound server without a window.
#include "app/CCommandLine.h"
#include "app/HeadlessTake.h"
#include "app/InputList.h"
#include "app/ProgramModule.h"

extern "C" __attribute__((visibility("default"))) int SonimerModuleMain(const ModuleStart& start) {
    const CCommandLine commandLine(start.argc, start.argv);
    if (commandLine.GetMode() == CCommandLine::Mode::ListInputs) {
        return RunListInputs();
    }
    return RunHeadlessTake(start.argc, start.argv, commandLine);
}
