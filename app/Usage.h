#pragma once

#include <cstdio>

// The command line's help text: on standard output for --help, on standard error after a
// usage error.
void PrintUsage(std::FILE* stream);
