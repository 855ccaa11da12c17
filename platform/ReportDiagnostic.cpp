/*
 * Formats a diagnostic and writes it to standard error if the environment asks for it.
 */
#include "platform/ReportDiagnostic.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool DiagnosticsWanted() {
    // Read once, at the first report; later changes to the environment have no effect.
    static const bool wanted = [] {
        const char* value = std::getenv("SONIMER_DEBUG");
        return value && std::strcmp(value, "1") == 0;
    }();
    return wanted;
}

} // namespace

void ReportDiagnostic(const char* format, ...) {
    if (!DiagnosticsWanted()) {
        return;
    }
    char text[512];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 511 characters.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::fprintf(stderr, "sonimer: %s\n", text);
}
