#!/usr/bin/env bash
# Sets up, builds the release preset and starts the program; arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh run
cmake --preset release >/dev/null
cmake --build --preset release
exec build/release/sonimer "$@"
