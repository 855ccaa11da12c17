#!/usr/bin/env bash
# Builds the release preset and runs every benchmark, against a private sound server where
# one is needed; each prints its figures (and its peer's, where one exists). Asserts nothing.
#
#   bench/run.sh            everything (the dropped-buffer take lasts 10 minutes)
#   bench/run.sh quick      shorter takes: 10 s for the CPU figures, 1 minute for the drops
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = quick ]; then
    export SONIMER_BENCH_SECONDS=${SONIMER_BENCH_SECONDS:-10}
    export SONIMER_BENCH_MINUTES=${SONIMER_BENCH_MINUTES:-1}
fi
tools/setup.sh bench
cmake --preset release >/dev/null
cmake --build --preset release

server_dir=build/release/pulse
eval "$(tools/pulse-server.sh start "$server_dir" 440)"
trap 'tools/pulse-server.sh stop "$server_dir"' EXIT
export QT_QPA_PLATFORM=offscreen

for program in build/release/bench/bench_*; do
    case "$(basename "$program")" in
    bench_xls_reader | bench_reader_limits | bench_import_workbook) continue ;; # run by the scripts below
    esac
    echo "== $(basename "$program")"
    "$program"
done
echo "== workbook reader against FreeXL, xlrd, LibreOffice and Gnumeric"
bench/workbook_bench.py build/release
echo "== workbook import against LibreOffice"
bench/import_bench.py build/release
echo "== open to first painted list in every format, against the reader alone"
bench/first_paint_bench.py build/release
