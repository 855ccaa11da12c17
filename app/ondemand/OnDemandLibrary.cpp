#include "app/ondemand/OnDemandLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

void* LoadOnDemand(const char* file) {
    // Loading an object that is loaded already gives it again: no second copy.
    void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "sonimer: cannot load %s: %s\n", file, dlerror());
        std::_Exit(127);
    }
    return library;
}

void* FunctionOnDemand(const char* file, const char* name) {
    void* found = dlsym(LoadOnDemand(file), name);
    if (found == nullptr) {
        std::fprintf(stderr, "sonimer: %s has no %s\n", file, name);
        std::_Exit(127);
    }
    return found;
}
