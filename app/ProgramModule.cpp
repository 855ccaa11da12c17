#include "app/ProgramModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The folder of the running program's file, with a slash at its end; empty when unknown.
std::string ProgramFolder() {
    std::vector<char> path(4096);
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || std::size_t(length) >= path.size()) {
        return {};
    }
    const std::string program(path.data(), std::size_t(length));
    return program.substr(0, program.rfind('/') + 1);
}

// The module loaded from the first of the places it is looked for that holds it; null with
// the loader's reason in *error when none does.
void* LoadModule(const char* file, std::string* error) {
    const std::string folder = ProgramFolder();
    if (folder.empty()) {
        *error = "the program's own file cannot be found";
        return nullptr;
    }
    for (const std::string& path : {folder + file, folder + SONIMER_MODULE_FOLDER + "/" + file}) {
        if (access(path.c_str(), F_OK) != 0) {
            continue;
        }
        // Every symbol now: a module that lacks one fails here, not in the middle of a take.
        if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            return module;
        }
        *error = dlerror();
        return nullptr;
    }
    *error = std::string("no ") + file + " next to " + folder;
    return nullptr;
}

} // namespace

int RunModule(const char* file, const ModuleStart& start) {
    std::string error;
    void* module = LoadModule(file, &error);
    const auto entry =
        module != nullptr ? reinterpret_cast<ModuleEntry>(dlsym(module, kModuleEntry)) : nullptr;
    if (entry == nullptr) {
        if (module != nullptr) {
            error = dlerror();
        }
        std::fprintf(stderr, "sonimer: cannot load %s: %s\n", file, error.c_str());
        return 1;
    }
    // The module stays loaded until the program ends: its objects may outlive this call in
    // static destructors and threads the exit waits for.
    return entry(start);
}
