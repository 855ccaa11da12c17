#pragma once

// Libraries the program loads the first time one of their functions is called instead of at
// start: the program defines the functions it calls under the library's own names, and each
// definition loads the library once and calls the library's function of that name. A mode
// that never calls into the library then neither loads nor relocates it.

// The library file, loaded for the rest of the process as a library loaded at start would be.
// Ends the program as the dynamic loader does when the library cannot be loaded.
void* LoadOnDemand(const char* file);

// The function name of the library file, loaded on demand; ends the program when it has none.
void* FunctionOnDemand(const char* file, const char* name);

// Defines name, of the type its declaration in the library's header gives it, as a call of the
// library's function of that name, looked up on the first call.
#define SONIMER_CALL_ON_DEMAND(file, name, result, parameters, arguments)                          \
    extern "C" result name parameters {                                                            \
        static const auto real = reinterpret_cast<decltype(&name)>(FunctionOnDemand(file, #name)); \
        return real arguments;                                                                     \
    }
