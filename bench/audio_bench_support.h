#pragma once

#include "bench/BenchMain.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>

// The audio benchmarks record from the sound server named by PULSE_SERVER
// (tools/pulse-server.sh starts a private one).
inline bool HaveSoundServer(benchmark::State& state) {
    if (std::getenv("PULSE_SERVER") == nullptr) {
        state.SkipWithError("PULSE_SERVER is not set: start tools/pulse-server.sh first");
        return false;
    }
    return true;
}

// Runs the benchmarks inside a QCoreApplication, as the program's recorders expect.
inline int RunBenchmarksWithQt(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}
