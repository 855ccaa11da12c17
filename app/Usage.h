#pragma once

#include <QString>

#include <cstdio>

// The command line's help text: on standard output for --help, on standard error after a
// usage error.
void PrintUsage(std::FILE* stream);

// Says on standard error what is wrong with the command line, then the usage; returns the
// exit status of a usage error, 2.
int ReportUsageError(const QString& what);
