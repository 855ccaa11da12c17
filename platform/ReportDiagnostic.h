#pragma once

// The audio engine's report of internal failures: printf-style. The text is discarded;
// with SONIMER_DEBUG=1 in the environment it goes to standard error.
void ReportDiagnostic(const char* format, ...) __attribute__((format(printf, 1, 2)));
