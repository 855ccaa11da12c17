#pragma once

// The start-up the benchmark programs share: the offscreen platform unless the caller chose
// one (so the widget benchmarks run without a display), then Google Benchmark's own run.
#include <QApplication>
#include <benchmark/benchmark.h>

inline void PreferOffscreenPlatform() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

// Runs the benchmarks the command line selects; for programs that make their application
// themselves.
inline int RunBenchmarks(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Runs the benchmarks the command line selects inside a QApplication.
inline int RunBenchmarksInApplication(int argc, char** argv) {
    PreferOffscreenPlatform();
    QApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}
