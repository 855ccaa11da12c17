#pragma once

class EarlyWorkbookImport;

// The modes that need more than Qt Core and the workbook readers live in modules of their own,
// loaded only when such a mode runs: the window (the widget and display libraries and the
// sound server's client library) and the headless take and input list (the sound server's
// client library). The program that prints, dumps, checks and lists then starts like a small
// tool.
struct ModuleStart {
    int argc;
    char** argv;
    // The import of the workbook the window opens, already reading; null when none.
    EarlyWorkbookImport* started;
};

// What every module exports under kModuleEntry: runs the mode its command line asks for and
// returns the exit status.
using ModuleEntry = int (*)(const ModuleStart& start);
inline constexpr char kModuleEntry[] = "SonimerModuleMain";

inline constexpr char kWindowModule[] = "sonimer-window.so";
inline constexpr char kSoundModule[] = "sonimer-sound.so";

// Loads the module file and runs its entry with start. The module is looked for next to the
// program (the build tree) and then in the program's module folder beside it once installed.
// 1, said on standard error, when it cannot be loaded.
int RunModule(const char* file, const ModuleStart& start);
