#!/usr/bin/env bash
# Sets up, builds the program of the release preset and starts it; arguments go to the program.
# Only the program and what it links are built, not the tests and benchmarks (tools/test.sh
# builds everything), so the first window comes as soon as the program is built.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh run
cmake --preset release >/dev/null
cmake --build --preset release --target sonimer
exec build/release/sonimer "$@"
