#!/usr/bin/env bash
# Builds the workbook fuzzer and runs it for SECONDS (default 25), seeded with the fixtures.
# New inputs go to build/fuzz/corpus; a crash is kept as fuzz/crashes/crash-* to be renamed
# after what it broke and added to the fixtures.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-25}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
mkdir -p build/fuzz/corpus fuzz/crashes
build/fuzz/fuzz/fuzz_xls_workbook -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -malloc_limit_mb=256 \
    -artifact_prefix=fuzz/crashes/ -print_final_stats=1 build/fuzz/corpus tests/fixtures
